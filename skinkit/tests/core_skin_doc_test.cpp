/*
 * Tests ParseSkinDocument. A Window root gives window attributes, font and default declarations,
 * and the control tree under roots. A root of any other tag is kept as a single template root.
 * Malformed input fails with a message and leaves the output as it was. Nesting depth and font
 * sizes are bounded.
 */
#include <gtest/gtest.h>

#include "skinkit/core/skin_doc.h"

using namespace skinkit::core;

// Window attributes keep their document order, so index 2 is caption after size and mininfo.
TEST(SkinDoc, WindowFontsDefaultsAndTree) {
  const char* xml = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,515" mininfo="400,515" caption="0,0,0,-1">
  <Font name="微软雅黑" size="13" default="true"/>
  <Font id="1" name="微软雅黑" size="18" bold="true"/>
  <Default name="CheckBox" value="textpadding=&quot;24,0,0,0&quot; align=&quot;left&quot;"/>
  <VerticalLayout bkimage="bg.png">
    <Label name="fix_top_label" height="125" font="1"/>
    <HorizontalLayout><Button name="b"/><MyGifAnim name="g"/></HorizontalLayout>
  </VerticalLayout>
</Window>)";
  SkinDocument d;
  std::string err;
  ASSERT_TRUE(ParseSkinDocument(xml, d, &err)) << err;
  EXPECT_TRUE(d.hasWindow);
  ASSERT_EQ(d.windowAttrs.size(), 3u);
  EXPECT_EQ(d.windowAttrs[2].second, "0,0,0,-1");
  ASSERT_EQ(d.fonts.size(), 2u);
  EXPECT_EQ(d.fonts[0].name, "微软雅黑");
  // A Font without an id attribute gets id -1.
  EXPECT_EQ(d.fonts[0].id, -1);
  EXPECT_TRUE(d.fonts[0].isDefault);
  EXPECT_EQ(d.fonts[1].id, 1);
  EXPECT_EQ(d.fonts[1].size, 18);
  EXPECT_TRUE(d.fonts[1].bold);
  ASSERT_EQ(d.defaults.size(), 1u);
  EXPECT_EQ(d.defaults[0].controlClass, "CheckBox");
  // The &quot; entities in the Default value come back as plain quotes.
  EXPECT_EQ(d.defaults[0].value, "textpadding=\"24,0,0,0\" align=\"left\"");
  ASSERT_EQ(d.roots.size(), 1u);
  const XmlElement& root = d.roots[0];
  EXPECT_EQ(root.tag, "VerticalLayout");
  // Find matches attribute names without regard to case.
  ASSERT_NE(root.Find("BKIMAGE"), nullptr);
  EXPECT_EQ(*root.Find("bkimage"), "bg.png");
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[1].children[1].tag, "MyGifAnim");
}

TEST(SkinDoc, TemplateAndErrors) {
  SkinDocument d;
  ASSERT_TRUE(ParseSkinDocument("<MemberListContainerElement height=\"35\"><Label name=\"n\"/></MemberListContainerElement>", d));
  EXPECT_FALSE(d.hasWindow);
  ASSERT_EQ(d.roots.size(), 1u);
  EXPECT_EQ(d.roots[0].tag, "MemberListContainerElement");

  struct Case {
    const char* name;
    const char* xml;
  } bad[] = {{"unclosed", "<Window><Label></Window>"}, {"empty", ""}, {"text only", "hello"}};
  for (const Case& c : bad) {
    std::string err;
    SkinDocument keep;
    keep.hasWindow = true;
    EXPECT_FALSE(ParseSkinDocument(c.xml, keep, &err)) << c.name;
    EXPECT_FALSE(err.empty()) << c.name;
    EXPECT_TRUE(keep.hasWindow) << c.name << ": a failed parse leaves the output alone";
  }
}

// Hostile documents: very deep nesting must not exhaust the stack (elements
// below the depth limit are dropped), and absurd font sizes are cut.
TEST(SkinDoc, DeepNestingAndAbsurdValues) {
  // 200000 levels is far past kMaxElementDepth. The depth is counted by following the first child
  // down from the root, which starts at 1.
  const int levels = 200000;
  std::string xml = "<Window>";
  for (int i = 0; i < levels; ++i) xml += "<VerticalLayout>";
  for (int i = 0; i < levels; ++i) xml += "</VerticalLayout>";
  xml += "<Font name=\"x\" size=\"2000000000\"/><Font name=\"y\" size=\"-4\"/></Window>";
  SkinDocument d;
  ASSERT_TRUE(ParseSkinDocument(xml, d));
  ASSERT_EQ(d.roots.size(), 1u);
  int depth = 1;
  for (const XmlElement* e = &d.roots[0]; !e->children.empty(); e = &e->children[0]) ++depth;
  EXPECT_EQ(depth, kMaxElementDepth);
  ASSERT_EQ(d.fonts.size(), 2u);
  EXPECT_EQ(d.fonts[0].size, kMaxFontSize);
  EXPECT_EQ(d.fonts[1].size, 12) << "a non-positive size keeps the default";

  // A template (no <Window>) is bounded the same way.
  std::string tpl;
  // Even at 1000 levels, a template without a Window is cut to the same depth.
  for (int i = 0; i < 1000; ++i) tpl += "<HorizontalLayout a=\"1\">";
  for (int i = 0; i < 1000; ++i) tpl += "</HorizontalLayout>";
  SkinDocument t;
  ASSERT_TRUE(ParseSkinDocument(tpl, t));
  depth = 1;
  for (const XmlElement* e = &t.roots[0]; !e->children.empty(); e = &e->children[0]) ++depth;
  EXPECT_EQ(depth, kMaxElementDepth);
}
