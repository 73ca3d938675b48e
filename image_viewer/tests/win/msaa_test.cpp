// The viewer as a screen reader sees it, read through MSAA from this (the
// host's) thread while the window runs on the viewer's own thread: every
// control named where it is painted, its state, the thumbnails a list with
// the current one selected, and the strip operated by default actions alone.
#include "viewer_harness.h"

#include "common/testing/win/msaa.h"
#include "common/win/text_win.h"

namespace viewer_test {
namespace {

using zq::msaa::AccObject;

bool IsRed(uint32_t c) { return zq::test::Red(c) > 200 && zq::test::Green(c) < 40 && zq::test::Blue(c) < 40; }
bool IsBlue(uint32_t c) { return zq::test::Blue(c) > 200 && zq::test::Red(c) < 40 && zq::test::Green(c) < 40; }

bool Covers(const AccObject& o, POINT screen) {
  const RECT r = o.Location();
  return PtInRect(&r, screen) != FALSE;
}

TEST_F(Viewer, EveryControlIsNamedWhereItIsPaintedAndTellsItsState) {
  zq::msaa::ComApartment com;
  ASSERT_TRUE(com.ok());
  Answer("https://acc/red.png", Picture("red.png"));
  Answer("https://acc/blue.png", Picture("blue.png"));
  HWND h = Open(List({Pic("https://acc/red.png", "\"can_send\":false"), Pic("https://acc/blue.png", "\"can_send\":true")}));
  ASSERT_NE(h, nullptr);
  const AccObject client = AccObject::FromWindow(h);
  ASSERT_TRUE(client);
  EXPECT_EQ(client.Name(), L"\u56fe\u7247\u67e5\u770b\u5668");  // 图片查看器
  EXPECT_EQ(client.Window(), h);

  // The picture: a graphic object where the picture is painted.
  const AccObject picture = client.Find(L"\u56fe\u7247", ROLE_SYSTEM_GRAPHIC);  // 图片
  ASSERT_TRUE(picture) << "no picture object";
  const RECT box = PictureBox(Grab(h));
  EXPECT_TRUE(Covers(picture, zq::test::ClientPoint(h, (box.left + box.right) / 2, (box.top + box.bottom) / 2)))
      << picture.Describe();

  // The title buttons.
  for (const wchar_t* name : {L"\u6700\u5c0f\u5316", L"\u6700\u5927\u5316", L"\u5173\u95ed"}) {  // 最小化 最大化 关闭
    const AccObject b = client.Find(name, ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_TRUE(b) << zq::WideToUtf8(name);
  }
  EXPECT_TRUE(Covers(client.Find(L"\u6700\u5927\u5316", ROLE_SYSTEM_PUSHBUTTON), zq::test::ClientPoint(h, MaxButtonAt(h).x, MaxButtonAt(h).y)));

  // The toolbar hides until the mouse comes to the bottom: hidden, it is not listed.
  EXPECT_FALSE(client.Find(L"\u653e\u5927", ROLE_SYSTEM_PUSHBUTTON)) << "a hidden button is listed";  // 放大
  ShowToolbar(h);
  struct Tool {
    const wchar_t* name;
    long role;
    POINT at;        // where the layout paints it (client)
    bool available;  // for the first picture (its record may not be forwarded)
  };
  const Tool tools[] = {
      {L"\u9884\u89c8", ROLE_SYSTEM_CHECKBUTTON, PreviewBoxAt(h), true},                        // 预览
      {L"\u5e7b\u706f\u7247\u64ad\u653e", ROLE_SYSTEM_PUSHBUTTON, PlayButtonAt(h), true},         // 幻灯片播放
      {L"\u5411\u5de6\u65cb\u8f6c", ROLE_SYSTEM_PUSHBUTTON, ToolButtonAt(h, kRotateLeft), true},   // 向左旋转
      {L"\u5411\u53f3\u65cb\u8f6c", ROLE_SYSTEM_PUSHBUTTON, ToolButtonAt(h, kRotateRight), true},  // 向右旋转
      {L"\u653e\u5927", ROLE_SYSTEM_PUSHBUTTON, ToolButtonAt(h, kEnlarge), true},                  // 放大
      {L"\u7f29\u5c0f", ROLE_SYSTEM_PUSHBUTTON, ToolButtonAt(h, kMakeSmall), true},                // 缩小
      {L"\u4fdd\u5b58", ROLE_SYSTEM_PUSHBUTTON, ToolButtonAt(h, kDownload), true},                 // 保存
      {L"\u8f6c\u53d1", ROLE_SYSTEM_PUSHBUTTON, ToolButtonAt(h, kSend), false},                    // 转发
      {L"\u67e5\u770b\u539f\u56fe", ROLE_SYSTEM_PUSHBUTTON, OriginButtonAt(h), true},             // 查看原图
  };
  for (const Tool& t : tools) {
    const std::string what = zq::WideToUtf8(t.name);
    const AccObject b = client.Find(t.name, t.role);
    ASSERT_TRUE(b) << what << " is not listed";
    EXPECT_EQ(!b.Has(STATE_SYSTEM_UNAVAILABLE), t.available) << b.Describe();
    EXPECT_FALSE(b.Has(STATE_SYSTEM_INVISIBLE)) << b.Describe();
    EXPECT_TRUE(Covers(b, zq::test::ClientPoint(h, t.at.x, t.at.y))) << b.Describe() << " is not where it is painted";
  }
  // The next picture may be forwarded: "转发" says so.
  bool blue = false;
  for (int i = 0; i < 5 && !blue; ++i) {
    zq::test::Activate(h);
    zq::test::PressKey(VK_RIGHT);
    blue = zq::test::WaitUntil([&] { return IsBlue(ColourAboveStrip(h)); }, 2000);
  }
  ASSERT_TRUE(blue) << "the next picture did not show";
  EXPECT_TRUE(zq::test::WaitUntil([&] {
    const AccObject send = client.Find(L"\u8f6c\u53d1", ROLE_SYSTEM_PUSHBUTTON);
    return send && !send.Has(STATE_SYSTEM_UNAVAILABLE);
  })) << client.Find(L"\u8f6c\u53d1", ROLE_SYSTEM_PUSHBUTTON).Describe();
}

TEST_F(Viewer, TheStripIsAListOperatedByDefaultActionsAlone) {
  zq::msaa::ComApartment com;
  ASSERT_TRUE(com.ok());
  Answer("https://accstrip/red.png", Picture("red.png"));
  Answer("https://accstrip/blue.png", Picture("blue.png"));
  HWND h = Open(List({Pic("https://accstrip/red.png"), Pic("https://accstrip/blue.png")}));
  ASSERT_NE(h, nullptr);
  const AccObject client = AccObject::FromWindow(h);
  ASSERT_TRUE(client);
  // The bars show while the mouse rests at the bottom; everything else goes through MSAA.
  ShowToolbar(h);
  const AccObject preview = client.Find(L"\u9884\u89c8", ROLE_SYSTEM_CHECKBUTTON);  // 预览
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview.DefaultAction(), L"Check");
  ASSERT_EQ(preview.DoDefaultAction(), S_OK);
  AccObject strip;
  ASSERT_TRUE(zq::test::WaitUntil([&] { return bool(strip = client.Find(L"\u7f29\u7565\u56fe", ROLE_SYSTEM_LIST)); }))
      << "no thumbnail list";  // 缩略图
  EXPECT_TRUE(preview.Has(STATE_SYSTEM_CHECKED)) << preview.Describe();

  std::vector<AccObject> items;
  ASSERT_TRUE(zq::test::WaitUntil([&] { return (items = strip.Children()).size() == 2; })) << items.size();
  const wchar_t* names[] = {L"\u7b2c1\u5f20", L"\u7b2c2\u5f20"};  // 第1张 第2张
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(items[i].Name(), names[i]);
    EXPECT_EQ(items[i].Role(), ROLE_SYSTEM_LISTITEM) << items[i].Describe();
    EXPECT_TRUE(items[i].Has(STATE_SYSTEM_SELECTABLE)) << items[i].Describe();
    EXPECT_EQ(items[i].Has(STATE_SYSTEM_SELECTED), i == 0) << items[i].Describe();
  }
  std::vector<AccObject> selection = strip.Selection();
  ASSERT_EQ(selection.size(), 1u);
  EXPECT_EQ(selection[0].Name(), names[0]);
  // Each item is where its thumbnail is painted: the second one's picture is blue (dimmed).
  const RECT second = items[1].Location();
  const uint32_t thumb = zq::test::PixelAt(POINT{(second.left + second.right) / 2, (second.top + second.bottom) / 2});
  EXPECT_TRUE(zq::test::Blue(thumb) > 100 && zq::test::Red(thumb) < 40) << std::hex << thumb;
  EXPECT_TRUE(IsRed(ColourAboveStrip(h))) << std::hex << ColourAboveStrip(h);

  // "下一张" of the strip, by its default action alone: the blue picture shows
  // and its thumbnail is the selected item (a selection event says so).
  zq::msaa::WinEventRecorder events;
  ASSERT_TRUE(events.ok());
  const AccObject next = client.Find(L"\u4e0b\u4e00\u5f20", ROLE_SYSTEM_PUSHBUTTON);  // 下一张
  ASSERT_TRUE(next);
  EXPECT_EQ(next.DefaultAction(), L"Press");
  ASSERT_EQ(next.DoDefaultAction(), S_OK);
  EXPECT_TRUE(zq::test::WaitUntil([&] { return IsBlue(ColourAboveStrip(h)); })) << std::hex << ColourAboveStrip(h);
  EXPECT_TRUE(zq::test::WaitUntil([&] { return items[1].Has(STATE_SYSTEM_SELECTED) && !items[0].Has(STATE_SYSTEM_SELECTED); }))
      << items[0].Describe() << " / " << items[1].Describe();
  const zq::msaa::WinEvent selected = events.WaitFor(EVENT_OBJECT_SELECTION, h);
  ASSERT_EQ(selected.event, static_cast<DWORD>(EVENT_OBJECT_SELECTION));
  EXPECT_EQ(AccObject::FromEvent(selected.hwnd, selected.objectId, selected.childId).Name(), names[1]);

  // A thumbnail's default action is its click: the first picture again.
  EXPECT_EQ(items[0].DefaultAction(), L"Click");
  ASSERT_EQ(items[0].DoDefaultAction(), S_OK);
  EXPECT_TRUE(zq::test::WaitUntil([&] { return IsRed(ColourAboveStrip(h)); })) << std::hex << ColourAboveStrip(h);
  EXPECT_TRUE(zq::test::WaitUntil([&] { return items[0].Has(STATE_SYSTEM_SELECTED); })) << items[0].Describe();
}

}  // namespace
}  // namespace viewer_test
