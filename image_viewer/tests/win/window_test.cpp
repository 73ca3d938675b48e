// The window's own behaviour under real input: the thumbnail strip's pictures, the
// wheel, dragging a picture larger than its area, the caption's double click
// and the overlay bars hiding when the mouse rests; forged messages.
#include "viewer_harness.h"

namespace viewer_test {
namespace {

int BoxWidth(HWND h) {
  const RECT b = PictureBox(Grab(h));
  return b.right - b.left;
}
void MoveTo(HWND h, POINT client) { zq::test::MoveTo(zq::test::ClientPoint(h, client.x, client.y)); }
void Wheel(HWND h, POINT client, int notches) { zq::test::Wheel(zq::test::ClientPoint(h, client.x, client.y), notches); }
// The strip's background shows at its left edge.
bool StripShown(HWND h) {
  const zq::test::Pixels s = Grab(h);
  return zq::test::Near(s.At(S(2), s.h - S(50) - S(40)), Rgb(0x17, 0x17, 0x17), 4);
}
// "上一张" at the left side: its grey anywhere down the side.
bool SideButtonShown(HWND h) {
  const zq::test::Pixels s = Grab(h);
  for (int y = S(40); y < s.h - S(50); ++y)
    if (zq::test::Near(s.At(S(12), y), Rgb(0x2E, 0x2E, 0x2E), 8)) return true;
  return false;
}
bool ToolbarShown(HWND h) {
  const zq::test::Pixels s = Grab(h);
  return zq::test::Near(s.At(S(5), s.h - S(5)), Rgb(0x28, 0x28, 0x28), 6);
}

TEST_F(Viewer, ThumbnailStripShowsEachPictureAndItsError) {
  Answer("https://strip/red.png", Picture("red.png"));
  Answer("https://strip/blue.png", Picture("blue.png"));
  Answer("https://strip/gone.png", "{\"state\":404,\"message\":\"gone\"}");
  HWND h = Open(List({Pic("https://strip/red.png"), Pic("https://strip/blue.png"), Pic("https://strip/gone.png")}));
  ASSERT_NE(h, nullptr);
  ClickTool(h, PreviewBoxAt(h));
  // Every picture of the list is asked for its thumbnail.
  EXPECT_TRUE(zq::test::WaitUntil([] { return g_host.Requested("https://strip/gone.png"); }));
  const SIZE c = ClientSize(h);
  // Thumbnails of 90 px, 10 apart, after the strip's 40 px button.
  auto thumb = [&](int i) { return POINT{S(40) + S(100) * i + S(45), c.cy - S(50) - S(40)}; };
  MoveTo(h, thumb(1));
  ASSERT_TRUE(zq::test::WaitUntil([&] { return StripShown(h); })) << "the strip did not come back in the bottom band";
  // The second thumbnail shows blue, and a click on it shows its picture.
  // (Thumbnails other than the current one are drawn dimmed.)
  auto blue = [](DWORD c) { return zq::test::Blue(c) > 100 && zq::test::Red(c) < 40 && zq::test::Green(c) < 40; };
  const bool blueThumb = zq::test::WaitUntil([&] { return blue(Grab(h).At(thumb(1).x, thumb(1).y)); });
  if (!blueThumb) SavePng(h, ArtifactFolder() + L"failed_strip.png");
  EXPECT_TRUE(blueThumb);
  // The third one failed: its thumbnail is the error picture, not blue or red.
  const DWORD third = Grab(h).At(thumb(2).x, thumb(2).y);
  EXPECT_FALSE(zq::test::Near(third, Rgb(0, 0, 255), 30) || zq::test::Near(third, Rgb(255, 0, 0), 30)) << std::hex << third;
  // A click on the second thumbnail shows its picture.
  auto red = [](DWORD c) { return zq::test::Red(c) > 200 && zq::test::Blue(c) < 40 && zq::test::Green(c) < 40; };
  EXPECT_TRUE(red(ColourAboveStrip(h))) << std::hex << ColourAboveStrip(h);
  zq::test::Click(zq::test::ClientPoint(h, thumb(1).x, thumb(1).y));
  EXPECT_TRUE(zq::test::WaitUntil([&] { return blue(ColourAboveStrip(h)); }, 5000)) << std::hex << ColourAboveStrip(h);
}

TEST_F(Viewer, TheWheelZoomsAndALargerPictureDragsWithinItsArea) {
  Answer("https://wheel/red.png", Picture("red.png"));
  HWND h = Open(List({Pic("https://wheel/red.png")}));
  ASSERT_NE(h, nullptr);
  // The window may show before the picture has its full size on screen.
  int first = 0;
  ASSERT_TRUE(zq::test::WaitUntil([&] { return (first = BoxWidth(h)) == S(200); })) << first;
  const SIZE c = ClientSize(h);
  const POINT mid{c.cx / 2, c.cy / 2};
  // Up: larger, until it fills its area (the box stops growing).
  int last = 0;
  for (int i = 0; i < 40; ++i) {
    Wheel(h, mid, 1);
    int now = 0;
    zq::test::WaitUntil([&] { return (now = BoxWidth(h)) > last; }, 1500);
    if (now <= last) break;
    last = now;
  }
  ASSERT_GT(last, S(250)) << "the wheel did not zoom in";
  const RECT filled = PictureBox(Grab(h));
  // A drag to the right moves the picture: its left edge comes into view.
  const POINT from = zq::test::ClientPoint(h, mid.x, mid.y);
  zq::test::Drag(from, POINT{from.x + 120, from.y}, 12);
  EXPECT_TRUE(zq::test::WaitUntil([&] { return PictureBox(Grab(h)).left > filled.left + S(30); }))
      << "the drag did not move the picture";
  // Down: smaller again.
  const int wide = BoxWidth(h);
  for (int i = 0; i < 5; ++i) Wheel(h, mid, -1);
  EXPECT_TRUE(zq::test::WaitUntil([&] { return BoxWidth(h) < wide; })) << "the wheel did not zoom out";
}

TEST_F(Viewer, CaptionDoubleClickMaximisesAndRestores) {
  Answer("https://caption/wide.png", Picture("wide.png"));
  HWND h = Open(List({Pic("https://caption/wide.png")}));
  ASSERT_NE(h, nullptr);
  auto doubleClick = [&] {
    // The picture is the caption: a double click on it.
    const SIZE c = ClientSize(h);
    const POINT p = zq::test::ClientPoint(h, c.cx / 2, c.cy / 2 - S(20));
    zq::test::DoubleClick(p);
  };
  doubleClick();
  EXPECT_TRUE(zq::test::WaitUntil([&] { return IsZoomed(h) != FALSE; }, 5000)) << "not maximised";
  doubleClick();
  EXPECT_TRUE(zq::test::WaitUntil([&] { return IsZoomed(h) == FALSE; }, 5000)) << "not restored";
}

TEST_F(Viewer, OverlayBarsHideWhenTheMouseRests) {
  Answer("https://idle/red.png", Picture("red.png"));
  HWND h = Open(List({Pic("https://idle/red.png")}));
  ASSERT_NE(h, nullptr);
  ShowToolbar(h);
  ASSERT_TRUE(ToolbarShown(h));
  // Resting above the bottom band: the toolbar goes after a few idle seconds.
  const SIZE c = ClientSize(h);
  const POINT rest = zq::test::ClientPoint(h, c.cx / 2, c.cy / 2);
  zq::test::MoveTo(POINT{rest.x, rest.y - 1});
  zq::test::MoveTo(rest);
  EXPECT_TRUE(zq::test::WaitUntil([&] { return !ToolbarShown(h); }, 8000)) << "the toolbar stayed";
  // The left third shows "上一张" while the mouse moves there.
  const POINT left = zq::test::ClientPoint(h, S(30), c.cy / 2);
  zq::test::MoveTo(POINT{left.x, left.y - 1});
  zq::test::MoveTo(left);
  EXPECT_TRUE(zq::test::WaitUntil([&] { return SideButtonShown(h); }, 3000)) << "no side button";
  EXPECT_TRUE(zq::test::WaitUntil([&] { return !SideButtonShown(h); }, 8000)) << "the side button stayed";
}

// The browser's window is in the foreground and its thread is busy right after
// it asked for the viewer (no messages handled for seconds): the viewer opens
// and paints its picture meanwhile all the same.
TEST_F(Viewer, AHostWhoseThreadIsBusyNeverHoldsTheViewerBack) {
  HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 40, 40, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(zq::test::Activate(host));
  Answer("https://busy/red.png", Picture("red.png"));
  ASSERT_TRUE(A().open(List({Pic("https://busy/red.png")}).c_str(), ""));
  // Another thread watches the screen (never asking the viewer to paint, so
  // only the viewer's own loop can put the picture there).
  std::atomic<bool> painted{false}, busy{true};
  std::thread watcher([&] {
    while (busy && !painted) {
      HWND h = ViewerWindow();
      if (h) {
        const zq::test::Pixels s = zq::test::GrabClient(h);
        painted = zq::test::Near(s.At(s.w / 2, s.h / 2), Rgb(255, 0, 0), 10);
      }
      Sleep(20);
    }
  });
  // The busy host: this thread handles no message until the viewer showed
  // its picture or the deadline passed.
  const DWORD deadline = zq::test::Deadline(8000), start = GetTickCount();
  while (!painted && GetTickCount() - start < deadline) Sleep(20);
  busy = false;
  watcher.join();
  EXPECT_TRUE(painted) << "the viewer waited for the busy host's thread";
  // And it came to the front over the host's window.
  EXPECT_TRUE(zq::test::WaitUntil([] { return ViewerWindow() && GetForegroundWindow() == ViewerWindow(); }, 3000));
  DestroyWindow(host);
}

// Any process may post to the viewer's window. The messages that bring the
// host's answers and the menu's choices carry ids, not pointers: forged ones
// change nothing and crash nothing.
TEST_F(Viewer, ForgedMessagesChangeNothing) {
  Answer("https://forged/red.png", Picture("red.png"));
  HWND h = Open(List({Pic("https://forged/red.png")}));
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(BoxWidth(h), S(200));
  const UINT messages[] = {WM_USER + 1, WM_USER + 3, WM_USER + 121};  // picture, face answer, menu choice
  const WPARAM values[] = {0, 1, 2, 3, 0xDEADBEEF, ~WPARAM{0}};
  for (UINT m : messages)
    for (WPARAM v : values) PostMessageW(h, m, v, static_cast<LPARAM>(v));
  EXPECT_TRUE(zq::test::Drain(h, 5000)) << "the window stopped answering";
  EXPECT_TRUE(IsWindow(h));
  EXPECT_EQ(BoxWidth(h), S(200));
  const DWORD shown = ColourAboveStrip(h);
  EXPECT_TRUE(zq::test::Red(shown) > 200 && zq::test::Blue(shown) < 40) << std::hex << shown;
  EXPECT_EQ(FindWindowW(L"#32770", L"\u53e6\u5b58\u4e3a"), nullptr) << "a forged menu choice opened the save dialog";
}

}  // namespace
}  // namespace viewer_test
