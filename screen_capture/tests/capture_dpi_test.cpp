// ZenqoCapture at 192 DPI with InitScreenCapture's high-DPI flag (run on a
// private display and prefix by tests/wine-layout.sh dpi192): every capture
// size doubles, and the output is still exactly the selected pixels.
#include <gtest/gtest.h>

#include "capture_host.h"

#include <vector>

#include "common/testing/win/msaa.h"
#include "common/win/text_win.h"

using namespace zct;
using namespace zq::test;
using zq::msaa::AccObject;

namespace {

constexpr uint32_t kPanel = 0x565759;  // the magnifier's bottom panel (86,87,89)

uint32_t ScreenPixel(int x, int y) {
  Pixels p = GrabScreen(RECT{x, y, x + 1, y + 1});
  return p.w ? p.At(0, 0) : 0xFFFFFFFF;
}

TEST(CaptureHighDpi, SizesDoubleAndOutputStaysExact) {
  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(dpi, 192) << "the layout wrapper sets 192 DPI";
  const Api& api = LoadApi();
  ASSERT_NE(api.init, nullptr);
  Backdrop backdrop;
  NotifyWindow();
  EXPECT_EQ(api.init(RGB(255, 0, 0), 0, 0, 6, true), 0);
  EXPECT_EQ(api.init(RGB(255, 0, 0), 0, 0, 6, true), 0);  // asking twice keeps s = 2

  ASSERT_EQ(Start("", DoneCallback, NotifyWindow(), kNotifyMessage), 0);
  ASSERT_TRUE(WaitCaptureReady());
  // Without a selection the magnifier's frame sits at the pointer + (5s, 25 + 5s).
  POINT p{300, 200};
  MoveTo(p);
  RECT f{p.x + 10, p.y + 35, p.x + 10 + 236, p.y + 35 + 296};
  bool placed = WaitUntil([&] { return ScreenPixel(f.left + 59, f.top) == kPanel; }, 3000);
  SaveScreenArtifact(L"dpi192_magnifier");
  ASSERT_TRUE(placed) << "no magnifier frame at the expected place";
  int row = f.top + 296 - 88;  // a row of the panel above the text lines
  EXPECT_EQ(ScreenPixel(f.left, row), kPanel);
  EXPECT_NE(ScreenPixel(f.left - 1, row), kPanel);
  EXPECT_EQ(ScreenPixel(f.right - 1, row), kPanel);
  EXPECT_NE(ScreenPixel(f.right, row), kPanel);
  EXPECT_EQ(ScreenPixel(f.left + 59, f.bottom - 1), kPanel);
  EXPECT_NE(ScreenPixel(f.left + 59, f.bottom), kPanel);
  EXPECT_NE(ScreenPixel(f.left + 59, f.top - 1), kPanel);

  Drag(POINT{200, 150}, POINT{1100, 500});
  ASSERT_TRUE(WaitUntil(ToolbarVisible, 5000));
  RECT tb = WindowRectOf(FindToolbar());
  EXPECT_EQ(tb.right - tb.left, 904);
  EXPECT_EQ(tb.bottom - tb.top, 88);
  EXPECT_EQ(tb.right, 1100);
  EXPECT_EQ(tb.top, 500 + 10);
  SaveScreenArtifact(L"dpi192_toolbar_collapsed");
  // A screen reader finds the doubled buttons where they are painted, in
  // physical pixels, and no option row yet.
  zq::msaa::ComApartment com;
  AccObject client = AccObject::FromWindow(FindToolbar());
  ASSERT_TRUE(client);
  std::vector<AccObject> buttons = client.Children();
  ASSERT_EQ(buttons.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    const RECT r = buttons[i].Location();
    const POINT centre = ToolbarButton(i, 2);
    EXPECT_EQ(r.right - r.left, 88) << i;
    EXPECT_EQ((r.left + r.right) / 2, centre.x) << i;
    EXPECT_EQ((r.top + r.bottom) / 2, centre.y) << i;
  }
  // A tool expands it to two rows of 88; the option row is then listed.
  POINT rect = ToolbarButton(0, 2);
  Click(rect);
  ASSERT_TRUE(WaitUntil([] { RECT r = WindowRectOf(FindToolbar()); return r.bottom - r.top == 176; }, 3000));
  PumpFor(200);
  SaveScreenArtifact(L"dpi192_toolbar_rectangle");
  EXPECT_TRUE(WaitUntil([&] { return client.Children().size() > 10; }, 3000)) << "no option row listed";
  const RECT big = client.Find(zq::Utf8ToWide("大号画笔")).Location();
  EXPECT_EQ(big.right - big.left, 48) << "a 24-pixel size option at scale 2";
  EXPECT_GE(big.top, tb.top + 88) << "in the second row";
  // Picking the tool back off is not possible; finish with Enter.
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitCaptureGone());
  ASSERT_TRUE(WaitUntil([] { return Log().callbacks > 0; }, 5000));
  Pixels clip = ReadClipboardBitmap();
  ASSERT_EQ(clip.w, 899);
  ASSERT_EQ(clip.h, 349);
  EXPECT_EQ(CountPatternMismatches(clip, RECT{201, 151, 1100, 500}), 0);
}

}  // namespace
