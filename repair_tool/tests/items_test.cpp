// Item table, row-state messages, version classes and the text rules.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/install_paths.h"
#include "core/item_table.h"
#include "core/windows_version.h"

using namespace fixbrowser;

// Checks every item in the table: exactly the first six start ticked, each base leaves 24 when
// divided by 1000, none equals 8024, and no two share a base, because set::insert reports false in
// .second on a duplicate.
TEST(Items, StartTicksAndBases) {
  const auto& items = Items();
  std::set<unsigned> bases;
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i].checkBox);
    EXPECT_EQ(items[i].tickedAtStart, i < 6);
    EXPECT_EQ(items[i].base % 1000, 24u);
    EXPECT_NE(items[i].base, 8024u);
    EXPECT_TRUE(bases.insert(items[i].base).second);
  }
  // The run order is the skin's row order; pauses exactly where expected.
  const char* pausing[] = {"FixFontCache", "FixWebLogin", "FixImages", "FixPlaySound", "FixDownload"};
  // Names of the only items whose pauses flag must be set; a newly pausing item has to be added
  // here, or the loop below fails for it.
  std::set<std::string> want(std::begin(pausing), std::end(pausing));
  for (const auto& item : items) EXPECT_EQ(item.pauses, want.count(item.checkBox) == 1) << item.checkBox;
}

// Round trip over every item and each of the three row states: the encoded message must decode to
// the same item index and state. Every value in the list after it, including several ending in
// 024, must decode to nothing.
TEST(Items, RowMessagesDecode) {
  const auto& items = Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (RowState st : {RowState::kNotRepaired, RowState::kRepairing, RowState::kRepaired}) {
      const auto m = DecodeRowMessage(RowMessageOf(items[i], st));
      ASSERT_TRUE(m.has_value()) << items[i].checkBox;
      EXPECT_EQ(m->item, i);
      EXPECT_EQ(m->state, st);
    }
  }
  for (unsigned msg : {0u, 1024u, 2023u, 2027u, 8024u, 8025u, 8026u, 13027u, 14024u})
    EXPECT_FALSE(DecodeRowMessage(msg).has_value()) << msg;
}

// Each case compares one button look with its four flags and the two colours as exact 32-bit
// values: idle with and without ticked items, running, and finished.
TEST(Items, ButtonLooks) {
  struct Case {
    const char* name;
    ButtonLook look;
    bool fixEnabled, fixVisible, finishEnabled, finishVisible;
    std::uint32_t hot, disabledText;
  } cases[] = {
      {"idle ticked", IdleButtons(true), true, true, false, false, 0xFF00BB5D, 0xFFFFFFFF},
      {"idle none ticked", IdleButtons(false), false, true, false, false, 0xFFF2F2F2, 0xFFABABAE},
      {"running", RunButtons(RunState::kRunning), false, true, false, false, 0xFFF2F2F2, 0xFFABABAE},
      {"finished", RunButtons(RunState::kFinished), false, false, true, true, 0xFFF2F2F2, 0xFFABABAE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.look.fixEnabled, c.fixEnabled);
    EXPECT_EQ(c.look.fixVisible, c.fixVisible);
    EXPECT_EQ(c.look.finishEnabled, c.finishEnabled);
    EXPECT_EQ(c.look.finishVisible, c.finishVisible);
    EXPECT_EQ(c.look.fixHotBk, c.hot);
    EXPECT_EQ(c.look.fixDisabledText, c.disabledText);
  }
}

TEST(VersionClass, Table) {
  struct Case {
    unsigned major, minor;
    int cls;
  } cases[] = {{4, 10, 0}, {5, 0, 0}, {5, 1, 1}, {5, 2, 2}, {5, 3, 2}, {6, 0, 3}, {6, 1, 4},
               {6, 2, 5},  {6, 3, 6}, {6, 4, 6}, {7, 0, 8}, {8, 1, 8}, {9, 0, 8}, {10, 0, 7},
               {10, 5, 7}, {11, 0, 8}, {12, 0, 8}};
  for (const Case& c : cases)
    EXPECT_EQ(VersionClassOf(c.major, c.minor), c.cls) << c.major << "." << c.minor;
}

// The folder is quoted together with the program path and followed by the switch, and an empty
// folder gives no command line.
TEST(MakeDefaultCommandLine, QuotedAndBounded) {
  EXPECT_EQ(MakeDefaultCommandLine(L"C:\\Program Files\\Zenqo").value_or(L"-"),
            L"\"C:\\Program Files\\Zenqo\\Application\\ZenqoBrowser.exe\" --make-default-browser");
  EXPECT_FALSE(MakeDefaultCommandLine(L"").has_value());
  // The fixed part is 55 characters; the whole must leave room for the NUL.
  const std::size_t fixedPart = std::wstring(L"\"\\Application\\ZenqoBrowser.exe\" --make-default-browser").size();
  // Worked bound: with N = kPathBufferChars, a folder of N - 1 - 55 characters yields exactly N -
  // 1 characters, which fills the buffer with its NUL. One character more yields nullopt.
  const std::wstring fits(kPathBufferChars - 1 - fixedPart, L'a');
  const std::wstring tooLong(kPathBufferChars - fixedPart, L'a');
  EXPECT_EQ(MakeDefaultCommandLine(fits).value_or(L"").size(), kPathBufferChars - 1);
  EXPECT_FALSE(MakeDefaultCommandLine(tooLong).has_value());
}

// The match is case-sensitive, needs the space before the dash, and allows nothing after the
// suffix. A title that is only the suffix matches, and a doubled suffix still ends with it.
TEST(BrowserTitle, Suffix) {
  struct Case {
    const wchar_t* title;
    bool match;
  } cases[] = {{L"新标签页 - Zenqo", true}, {L" - Zenqo", true},     {L"x - Zenqo ", false},
               {L"Zenqo", false},           {L"x - zenqo", false},   {L"x -Zenqo", false},
               {L"", false},                {L"a - Zenqo - Zenqo", true}};
  for (const Case& c : cases) EXPECT_EQ(HasBrowserTitleSuffix(c.title), c.match) << c.match;
}
