// Large pictures decode off the viewer thread: the window shows the spinner
// meanwhile, shows the picture when it is ready, and a newer picture or a
// close cancels the older work (never painted, nothing left behind).
#include "viewer_harness.h"

#include "common/win/image_encoder.h"

namespace viewer_test {
namespace {

// A noisy JPEG (so that it stays large), with a solid disc of `colour` in the
// middle, made with GDI+.
std::string MakeBigJpeg(int w, int h, Gdiplus::Color colour) {
  Gdiplus::Bitmap bmp(w, h, PixelFormat24bppRGB);
  Gdiplus::BitmapData data{};
  Gdiplus::Rect all(0, 0, w, h);
  if (bmp.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat24bppRGB, &data) != Gdiplus::Ok) return {};
  unsigned seed = 12345;
  for (int y = 0; y < h; ++y) {
    BYTE* row = static_cast<BYTE*>(data.Scan0) + y * data.Stride;
    for (int x = 0; x < w * 3; ++x) {
      seed = seed * 1103515245u + 12345u;
      row[x] = static_cast<BYTE>(64 + ((seed >> 16) & 0x7F));
    }
  }
  bmp.UnlockBits(&data);
  {
    Gdiplus::Graphics g(&bmp);
    Gdiplus::SolidBrush brush(colour);
    g.FillEllipse(&brush, w / 2 - h / 4, h / 4, h / 2, h / 2);
  }
  CLSID jpeg;
  if (!zq::FindImageEncoder(L"image/jpeg", &jpeg)) return {};
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return {};
  std::string out;
  if (bmp.Save(stream, &jpeg, nullptr) == Gdiplus::Ok) {
    STATSTG st{};
    stream->Stat(&st, STATFLAG_NONAME);
    out.resize(static_cast<size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    stream->Read(out.data(), static_cast<ULONG>(out.size()), &got);
    out.resize(got);
  }
  stream->Release();
  return out;
}


const std::string& BigGreen() {
  static const std::string bytes = MakeBigJpeg(3000, 2000, Gdiplus::Color(0, 200, 0));
  return bytes;
}

TEST_F(Viewer, ALargePictureShowsOnceDecodedAndFitsTheWindow) {
  ASSERT_GT(BigGreen().size(), 1024u * 1024u) << "the picture is too small to decode away";
  Answer("https://big/green.jpg", BigGreen());
  HWND h = Open(List({Pic("https://big/green.jpg", "\"can_send\":true")}), false);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(zq::test::WaitUntil([&] { return zq::test::Near(Centre(h), Rgb(0, 200, 0), 30); }, 30000)) << "the picture never showed";
  // Fitted: the picture's sides within the window, its middle the disc.
  const RECT box = PictureBox(Grab(h));
  const SIZE c = ClientSize(h);
  EXPECT_GT(box.right - box.left, c.cx / 2);
  EXPECT_LE(box.right - box.left, c.cx);
  // The actions work on it: forwarding reports the real size.
  ClickTool(h, ToolButtonAt(h, kSend));
  ASSERT_TRUE(zq::test::WaitUntil([] {
    std::lock_guard<std::mutex> lock(g_host.m);
    return !g_host.sent.empty();
  }));
  std::lock_guard<std::mutex> lock(g_host.m);
  EXPECT_NE(g_host.sent[0].find("\"width\":3000"), std::string::npos) << g_host.sent[0];
  EXPECT_NE(g_host.sent[0].find("\"height\":2000"), std::string::npos) << g_host.sent[0];
}

TEST_F(Viewer, ANewerPictureWinsOverALargeOneStillDecoding) {
  Answer("https://big/green.jpg", BigGreen());
  Answer("https://big/red.png", Picture("red.png"));
  HWND h = Open(List({Pic("https://big/green.jpg"), Pic("https://big/red.png")}), false);
  ASSERT_NE(h, nullptr);
  // At once to the next picture, while the large one decodes.
  zq::test::Activate(h);
  zq::test::PressKey(VK_RIGHT);
  ASSERT_TRUE(zq::test::WaitUntil([&] { return zq::test::Near(Centre(h), Rgb(255, 0, 0), 10); }, 15000));
  // Long enough for the large picture's decode to have ended: it never shows.
  EXPECT_FALSE(zq::test::WaitUntil([&] { return zq::test::Near(Centre(h), Rgb(0, 200, 0), 30); }, 4000)) << "a stale picture was painted";
  // Back to it: it decodes again and shows.
  zq::test::Activate(h);
  zq::test::PressKey(VK_LEFT);
  EXPECT_TRUE(zq::test::WaitUntil([&] { return zq::test::Near(Centre(h), Rgb(0, 200, 0), 30); }, 30000));
}

TEST_F(Viewer, AThumbnailOfALargePictureShowsItsPicture) {
  Answer("https://bigstrip/red.png", Picture("red.png"));
  Answer("https://bigstrip/green.jpg", BigGreen());
  HWND h = Open(List({Pic("https://bigstrip/red.png"), Pic("https://bigstrip/green.jpg")}));
  ASSERT_NE(h, nullptr);
  ClickTool(h, PreviewBoxAt(h));
  EXPECT_TRUE(zq::test::WaitUntil([] { return g_host.Requested("https://bigstrip/green.jpg"); }));
  // The second thumbnail (90 px wide, after the strip's 40 px button) shows
  // the middle of the picture: the green disc (dimmed while not current).
  const SIZE c = ClientSize(h);
  const POINT thumb{S(40) + S(100) + S(45), c.cy - S(50) - S(40)};
  zq::test::MoveTo(zq::test::ClientPoint(h, thumb.x, thumb.y));
  auto green = [](uint32_t p) { return zq::test::Green(p) > 70 && zq::test::Red(p) < 40 && zq::test::Blue(p) < 40; };
  const bool shown = zq::test::WaitUntil([&] { return green(Grab(h).At(thumb.x, thumb.y)); }, 30000);
  if (!shown) SavePng(h, ArtifactFolder() + L"failed_big_thumbnail.png");
  EXPECT_TRUE(shown) << std::hex << Grab(h).At(thumb.x, thumb.y);
  // The current picture stayed as it was.
  EXPECT_TRUE(zq::test::Near(ColourAboveStrip(h), Rgb(255, 0, 0), 10)) << std::hex << ColourAboveStrip(h);
}

TEST_F(Viewer, ClosingWhileALargePictureDecodesLeavesNothingBehind) {
  Answer("https://big/green.jpg", BigGreen());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    HWND h = Open(List({Pic("https://big/green.jpg")}), false);
    ASSERT_NE(h, nullptr);
    A().close();
    EXPECT_TRUE(zq::test::WaitUntil([] { return CountViewers() == 0; }, 15000));
  }
  // The viewer still opens and shows pictures afterwards.
  Answer("https://big/red.png", Picture("red.png"));
  HWND h = Open(List({Pic("https://big/red.png")}));
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(zq::test::WaitUntil([&] { return zq::test::Near(Centre(h), Rgb(255, 0, 0), 10); }));
}

}  // namespace
}  // namespace viewer_test
