#include <gtest/gtest.h>

#include "skinkit/core/markup.h"

using namespace skinkit::core;

namespace {
// Compact description of runs: text|font|colour|flags per run.
std::wstring Describe(const std::vector<TextRun>& runs) {
  std::wstring out;
  for (const TextRun& r : runs) {
    if (!out.empty()) out += L";";
    if (r.lineBreak) {
      out += L"<BR>";
      continue;
    }
    out += r.text + L"|" + std::to_wstring(r.font) + L"|";
    if (r.hasColor) {
      wchar_t buf[16];
      swprintf(buf, 16, L"%08X", r.color);
      out += buf;
    }
    if (r.bold) out += L"|b";
    if (r.italic) out += L"|i";
    if (r.underline) out += L"|u";
    if (r.link) out += L"|a";
  }
  return out;
}
}  // namespace

TEST(Markup, Runs) {
  struct Case {
    const wchar_t* text;
    const wchar_t* want;
  } cases[] = {
      {L"plain", L"plain|-1|"},
      {L"<f 2>张三</f>", L"张三|2|"},
      {L"ab<c #FFFF8C00>cd</c>ef", L"ab|-1|;cd|-1|FFFF8C00;ef|-1|"},
      {L"<f 1>a<c #FF112233>b</c>c</f>", L"a|1|;b|1|FF112233;c|1|"},
      {L"<c #112233>x</c>", L"x|-1|FF112233"},
      {L"<b>bold</b> <i>it</i>", L"bold|-1||b; |-1|;it|-1||i"},
      {L"line1<n>line2", L"line1|-1|;<BR>;line2|-1|"},
      {L"a < b > c", L"a < b > c|-1|"},          // not tags: kept
      {L"<x>y</x>", L"<x>y</x>|-1|"},            // unknown tag: kept as text
      {L"<c #zz>q</c>", L"<c #zz>q</c>|-1|"},    // bad colour: kept as text
      {L"<f 1>open", L"open|1|"},                // unclosed tag runs to the end
      {L"a</f>b", L"a</f>b|-1|"},                // stray close tag is text
      {L"<f 3>x<", L"x<|3|"},                    // '<' at the end
      {L"<b><i>x</b>y</i>", L"x|-1||b|i;y</i>|-1|"},  // crossed tags: closing b ends i too
      {L"<f 12345678>x</f>", L"<f 12345678>x</f>|-1|"},  // absurd font index: text
      {L"<c #FF112233 junk>x</c>", L"<c #FF112233 junk>x</c>|-1|"},
      {L"</c></f></b><n", L"</c></f></b><n|-1|"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(ParseMarkup(c.text)), c.want) << c.text;
  }
}

TEST(Markup, Strip) {
  EXPECT_EQ(StripMarkup(L"<f 2>王<c #FFFF8C00>小</c>明</f><n>x"), L"王小明\nx");
}

// Thousands of unclosed tags (a hostile or broken caption) give one run with
// the innermost style and stay linear.
TEST(Markup, DeepNesting) {
  std::wstring text;
  for (int i = 0; i < 20000; ++i) text += (i % 2) ? L"<b>" : L"<c #FF010203>";
  text += L"end";
  auto runs = ParseMarkup(text);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, L"end");
  EXPECT_TRUE(runs[0].bold);
  EXPECT_EQ(runs[0].color, 0xFF010203u);
}
