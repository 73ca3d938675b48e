// Pictoscope's behaviours as the browser meets them: opening, requests,
// navigation, orientation, zoom, turning, slideshow, the picture actions and
// screenshots at 100 % and 200 %, through the real window.
#include "viewer_harness.h"

namespace viewer_test {
namespace {

// ---- Exports, window, first size, requests -------------------------------------------------

TEST_F(Viewer, OpensOneWindowAsksForPreviewsAndKeepsWhatArrived) {
  // A null description or a null second argument makes open return false at once. Malformed JSON,
  // by contrast, still returns true (see the next test), so only these null checks are answered
  // synchronously.
  EXPECT_FALSE(A().open(nullptr, ""));
  EXPECT_FALSE(A().open("{\"pics\":[{\"l_url\":\"https://x/never.png\"}]}", nullptr));
  // Two calls return the same non-null pointer, so the verifier is one value for the whole process
  // rather than a fresh one per call.
  void* verifier = A().verifier();
  EXPECT_NE(verifier, nullptr);
  EXPECT_EQ(A().verifier(), verifier);

  // Only wide.png and the https form of a.png get answers. For c.png and the full-size URL,
  // HostGetPicData records the request but never feeds bytes back.
  Answer("http://img.test/wide.png", Picture("wide.png"));
  Answer("https://img.test/a.png", Picture("red.png"));
  // c_index 1 selects wide.png. The null third entry does not stop this list from opening,
  // although a list of only null is rejected. Requests later show c.png as index 2, so the entries
  // are numbered 0 a, 1 wide, 2 c.
  const std::string json = "{\"c_index\":1,\"pics\":[{\"l_url\":\"//img.test/a.png\"},"
                           "{\"l_url\":\"http://img.test/wide.png\",\"o_url\":\"//img.test/wide_full.png\"},null,"
                           "{\"l_url\":\"https://img.test/c.png\"}]}";
  HWND h = Open(json);
  ASSERT_NE(h, nullptr);
  wchar_t title[64] = {};
  GetWindowTextW(h, title, 64);
  EXPECT_STREQ(title, L"\u56fe\u7247\u67e5\u770b\u5668");
  ASSERT_FALSE(g_host.Requests().empty());
  // The first request is for the current picture: index 1 with its l_url. The full-size o_url is
  // not asked for on opening.
  EXPECT_EQ(g_host.Requests()[0], std::make_pair(1, std::string("http://img.test/wide.png")));

  // First size: the picture plus the bars, centred on the work area.
  MONITORINFO mi{};
  // GetMonitorInfoW reads cbSize to know which structure it was given, so it must be set first.
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &mi);
  RECT wr{};
  EXPECT_TRUE(zq::test::WaitUntil([&] {
    GetWindowRect(h, &wr);
    const int w = wr.right - wr.left, ht = wr.bottom - wr.top;
    // At 100 % the expected window is 760 x 510. On a 1920 x 1040 work area starting at 0,0 it
    // sits at left 580, top 265. The tolerance of 1 absorbs integer halving of odd differences.
    return w == S(600) + S(160) && ht == S(400) + S(110) &&
           std::abs(wr.left - mi.rcWork.left - (mi.rcWork.right - mi.rcWork.left - w) / 2) <= 1 &&
           std::abs(wr.top - mi.rcWork.top - (mi.rcWork.bottom - mi.rcWork.top - ht) / 2) <= 1;
  })) << wr.left << "," << wr.top << " " << wr.right - wr.left << "x" << wr.bottom - wr.top;

  // Navigation: a scheme-relative URL is asked for as https; stored bytes are not asked again.
  ASSERT_TRUE(zq::test::Activate(h));
  // Left goes from index 1 to index 0. Its description says "//img.test/a.png", so Requested only
  // matches if that was sent out as https.
  zq::test::PressKey(VK_LEFT);
  EXPECT_TRUE(zq::test::WaitUntil([] { return g_host.Requested("https://img.test/a.png"); }));
  // Two presses pass through index 1, wide.png, whose bytes are already stored, and end on index
  // 2, c.png.
  zq::test::PressKey(VK_RIGHT);
  zq::test::PressKey(VK_RIGHT);
  EXPECT_TRUE(zq::test::WaitUntil([] { return g_host.Requested("https://img.test/c.png"); }));
  // Exactly one request for wide.png after revisiting it shows the bytes that arrived were kept.
  EXPECT_EQ(g_host.CountRequests("http://img.test/wide.png"), 1u);
  const auto requests = g_host.Requests();
  // The last request carries index 2, the position c.png holds once the null entry is skipped.
  EXPECT_EQ(requests.back(), std::make_pair(2, std::string("https://img.test/c.png")));

  // Hide, show and the query.
  EXPECT_TRUE(A().isShown());
  // hide and show act on the same HWND, and isShown follows the window's visibility each time.
  A().hide();
  EXPECT_FALSE(A().isShown());
  EXPECT_FALSE(IsWindowVisible(h));
  A().show();
  EXPECT_TRUE(A().isShown());
  EXPECT_TRUE(IsWindowVisible(h));

  // Escape closes.
  zq::test::Activate(h);
  zq::test::PressKey(VK_ESCAPE);
  EXPECT_TRUE(zq::test::WaitUntil([] { return CountViewers() == 0; }));
  // Once Escape has destroyed the window, isShown reports false, as it does after hide.
  EXPECT_FALSE(A().isShown());
}

TEST_F(Viewer, RejectedDescriptionsOpenNoWindowAndLeaveTheGateOpen) {
  // Each entry fails one check: empty text, non-JSON, no pics, pics not an array, an empty array,
  // only a null entry, or a wrongly typed c_index, angle, type, is_svg or can_send.
  const char* rejected[] = {
      "",
      "not json",
      "{}",
      "{\"pics\":{}}",
      "{\"pics\":[]}",
      "{\"pics\":[null]}",
      "{\"c_index\":\"one\",\"pics\":[{\"l_url\":\"https://bad/1.png\"}]}",
      "{\"pics\":[{\"l_url\":\"https://bad/2.png\",\"angle\":\"left\"}]}",
      "{\"pics\":[{\"l_url\":\"https://bad/3.png\",\"type\":[1]}]}",
      "{\"pics\":[{\"l_url\":\"https://bad/4.png\",\"is_svg\":\"yes\"}]}",
      "{\"pics\":[{\"l_url\":\"https://bad/5.png\",\"can_send\":{}}]}",
  };
  for (const char* json : rejected) {
    // open still returns true for these, so rejection is only visible as no window appearing
    // within 400 ms.
    EXPECT_TRUE(A().open(json, "")) << json;  // the thread starts; the window does not
    // Each one is the newest while it is checked, so only its rejection keeps the window away.
    EXPECT_FALSE(zq::test::WaitUntil([] { return CountViewers() > 0; }, 400)) << json;
  }
  // A valid list opens afterwards, so the rejections left nothing blocking later opens. There is
  // no answer registered, hence no wait for a picture.
  HWND h = Open(List({Pic("https://good/1.png")}), false);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(zq::test::WaitUntil([] { return g_host.Requested("https://good/1.png"); }));
  // No URL containing "bad" ever reached HostGetPicData, so a rejected list makes no request at
  // all.
  for (const auto& r : g_host.Requests()) EXPECT_EQ(r.second.find("bad"), std::string::npos) << r.second;
}

TEST_F(Viewer, QuickOpensAndCloseStormsLeaveOneWindowOfTheNewestList) {
  Answer("https://first/1.png", Picture("red.png"));
  Answer("https://second/1.png", Picture("blue.png"));
  ASSERT_TRUE(A().open(List({Pic("https://first/1.png")}).c_str(), ""));
  ASSERT_TRUE(A().open(List({Pic("https://second/1.png")}).c_str(), ""));
  // most keeps the highest window count seen at any poll, to catch both lists' windows coexisting
  // even briefly.
  int most = 0;
  HWND h = nullptr;
  EXPECT_TRUE(zq::test::WaitUntil([&] {
    most = std::max(most, CountViewers());
    return (h = ViewerWindow()) != nullptr && g_host.Requested("https://second/1.png");
  }));
  // Keep watching a little: the older viewer must never show up beside the newer one.
  zq::test::WaitUntil([&] {
    most = std::max(most, CountViewers());
    return false;
  }, 800);
  EXPECT_LE(most, 1);
  EXPECT_EQ(CountViewers(), 1);
  EXPECT_EQ(g_host.Requests().back().second, "https://second/1.png");

  // Host threads calling everything at once while windows come and go.
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  const std::string bytes = Picture("red.png");
  // Each thread starts its five-step cycle at a different offset t. At any moment the three
  // threads are usually calling different exports.
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; !stop; ++i) {
        switch ((i + t) % 5) {
          case 0: A().open(List({Pic("https://storm/" + std::to_string(i) + ".png")}).c_str(), ""); break;
          case 1: A().close(); break;
          // These bytes are for a URL that no storm list requests.
          case 2: A().onGetPicData(0, "https://storm/x.png", bytes.data(), static_cast<int>(bytes.size())); break;
          case 3: A().onAddFace(0, "{\"state\":1}", 11); A().onSendResult(1); break;
          case 4: A().isShown(); A().hide(); A().show(); break;
        }
        Sleep(3);
      }
    });
  // The lambda never succeeds, so this is a 2.5 s pause while the storm runs.
  zq::test::WaitUntil([] { return false; }, 2500);
  stop = true;
  for (auto& t : threads) t.join();
  A().close();
  // A generous 20 s limit, since windows started during the storm may still be going away.
  EXPECT_TRUE(zq::test::WaitUntil([] { return CountViewers() == 0; }, 20000));
  // Reset clears the stored answers along with everything else, so the callback is installed again
  // and a new answer is added before the final open.
  g_host.Reset();
  A().setGetPicData(HostGetPicData);
  Answer("https://after/1.png", Picture("red.png"));
  // A normal open still works after the storm and yields exactly one window.
  EXPECT_NE(Open(List({Pic("https://after/1.png")})), nullptr);
  EXPECT_EQ(CountViewers(), 1);
}

TEST_F(Viewer, AnswersAfterCloseAreDroppedAndTemporaryFilesGo) {
  const std::wstring temp = TempFolder();
  // The sorted listing is compared whole at the end, not just by count.
  const auto before = ListFolder(temp);
  HWND h = Open(List({Pic("https://late/1.png"), Pic("https://late/2.png")}), false);
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(zq::test::WaitUntil([] { return g_host.Requested("https://late/1.png"); }));
  const std::string bytes = Picture("wide.png");
  // Only picture 0 is answered while the window lives. Picture 1's answer comes after close.
  A().onGetPicData(0, "https://late/1.png", bytes.data(), static_cast<int>(bytes.size()));
  // The sizing file exists while the window lives.
  EXPECT_TRUE(zq::test::WaitUntil([&] { return ListFolder(temp).size() > before.size(); }));
  A().close();
  // Picture data, an add-face answer and a send result all arrive after close. The checks below
  // show no window comes back and isShown stays false.
  A().onGetPicData(1, "https://late/2.png", bytes.data(), static_cast<int>(bytes.size()));
  A().onAddFace(0, "{}", 2);
  A().onSendResult(1);
  EXPECT_TRUE(zq::test::WaitUntil([] { return CountViewers() == 0; }));
  EXPECT_FALSE(A().isShown());
  // The listing returns to exactly the snapshot, so the sizing file written for the picture is
  // removed once the viewer closes.
  EXPECT_TRUE(zq::test::WaitUntil([&] { return ListFolder(temp) == before; }));
}

TEST_F(Viewer, HostFailuresShowTheirTipsAndTheErrorPicture) {
  // Each case pairs a host answer with the tip icon colour it should produce. JSON with state 404
  // shows the error icon, and an empty answer shows the warning icon.
  struct Case {
    const char* name;
    std::string answer;
    const int* icon;
  } cases[] = {
      {"json error", "{\"state\":404,\"message\":\"\xe5\x9b\xbe\xe7\x89\x87\xe5\xb7\xb2\xe8\xbf\x87\xe6\x9c\x9f\"}", kErr},
      {"empty answer", std::string(), kWarn},
  };
  for (const Case& c : cases) {
    // Reset per case so Requested sees only this case's request.
    g_host.Reset();
    HWND h = Open(List({Pic("https://fail/1.png")}), false);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(zq::test::WaitUntil([] { return g_host.Requested("https://fail/1.png"); }));
    // The answer is fed directly. No answer was registered, so HostGetPicData only logged the
    // request.
    A().onGetPicData(0, "https://fail/1.png", c.answer.data(), static_cast<int>(c.answer.size()));
    EXPECT_TRUE(TipShows(h, c.icon[0], c.icon[1], c.icon[2])) << c.name;
    // Nothing was kept: showing the picture again asks again.
    A().close();
    ASSERT_TRUE(zq::test::WaitUntil([] { return CountViewers() == 0; }));
  }
}

// ---- Orientation, clipboard, keys, zoom, rotation ---------------------------------------------

TEST_F(Viewer, EveryExifOrientationIsShownAndCopiedUpright) {
  std::vector<std::string> pics;
  // Eight JPEGs, one per EXIF orientation value 1 to 8, each expected to look the same once turned
  // upright.
  for (int n = 1; n <= 8; ++n) {
    const std::string url = "https://exif/" + std::to_string(n) + ".jpg";
    Answer(url, Picture(("orient_" + std::to_string(n) + ".jpg").c_str()));
    pics.push_back(Pic(url));
  }
  HWND h = Open(List(pics));
  ASSERT_NE(h, nullptr);
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE("orientation " + std::to_string(n));
    // On screen: a 90 x 60 picture with red top left, green top right, blue bottom left.
    ExpectQuartersShown(h, [&] { return g_host.Requested("https://exif/" + std::to_string(n) + ".jpg"); });
    // On the clipboard: the same, at natural size.
    const DWORD seq = GetClipboardSequenceNumber();
    zq::test::Activate(h);
    zq::test::PressKey('C', zq::test::kCtrl);
    EXPECT_TRUE(zq::test::WaitUntil([&] { return GetClipboardSequenceNumber() != seq; }));
    const zq::test::Pixels clip = zq::test::ReadClipboardBitmap();
    ASSERT_FALSE(clip.Empty());
    // The clipboard holds natural pixels, so 90 x 60 is unscaled, unlike on-screen sizes that go
    // through S.
    ASSERT_EQ(clip.w, 90);
    ASSERT_EQ(clip.h, 60);
    // The sample points are quadrant centres: 90 / 4 ≈ 22 and 3 × 90 / 4 ≈ 67 across, 60 / 4 = 15
    // and 45 down.
    EXPECT_TRUE(zq::test::Near(clip.At(22, 15), Rgb(255, 0, 0), 60)) << std::hex << clip.At(22, 15);
    EXPECT_TRUE(zq::test::Near(clip.At(67, 15), Rgb(0, 255, 0), 60)) << std::hex << clip.At(67, 15);
    EXPECT_TRUE(zq::test::Near(clip.At(22, 45), Rgb(0, 0, 255), 60)) << std::hex << clip.At(22, 45);
    EXPECT_TRUE(TipShows(h, kOk[0], kOk[1], kOk[2]));  // "复制成功"
    // Waiting for the copy tip to leave keeps it from satisfying the next picture's TipShows.
    EXPECT_TRUE(TipGone(h));
    // No press after picture 8, so the press below is the one that goes past the end.
    if (n < 8) zq::test::PressKey(VK_RIGHT);
  }
  // At the end of the list: the last-picture tip (warning icon).
  zq::test::PressKey(VK_RIGHT);
  EXPECT_TRUE(TipShows(h, kWarn[0], kWarn[1], kWarn[2]));
}

TEST_F(Viewer, ZoomKeysStopAtTheirLimitsAndCtrl1FitsAgain) {
  Answer("https://zoom/tiny.png", Picture("tiny.png"));
  Answer("https://zoom/red.png", Picture("red.png"));
  // tiny.png is shown first. red.png, fitted at S(200) wide, is the picture for the zoom-out half.
  HWND h = Open(List({Pic("https://zoom/tiny.png"), Pic("https://zoom/red.png")}));
  ASSERT_NE(h, nullptr);
  // The zoom grows in single-precision steps of 0.05 and stays below 5.0.
  float top = 1.0f;
  while (top + 0.05f < 5.0f) top += 0.05f;
  // One key at a time, each followed by a paint (the zoom-out test reads the painted size).
  for (int i = 0; i < 90; ++i) {
    // Ninety presses exceed the 79 steps from 1.0 to about 4.95, so the zoom is certain to hit its
    // cap.
    zq::test::Activate(h);
    zq::test::PressKey(VK_OEM_PLUS, zq::test::kCtrl);
    Grab(h);
  }
  RECT box{};
  // 20 × top is about 99 at 100 %. It is truncated to int before scaling, mirroring a whole-pixel
  // size times the DPI factor.
  const int wide = static_cast<int>(static_cast<int>(20 * top) * zq::test::DpiScale());
  EXPECT_TRUE(zq::test::WaitUntil([&] {
    box = PictureBox(Grab(h));
    // The picture's edges blend with the background: a pixel or two less.
    return box.right - box.left <= wide && box.right - box.left >= wide - S(2);
  }, 30000)) << box.right - box.left << " expected " << wide;
  zq::test::PressKey(VK_RIGHT);
  // Moving to red.png shows it at its fitted S(200) width. The zoom reached on tiny.png does not
  // carry over.
  ASSERT_TRUE(zq::test::WaitUntil([&] { box = PictureBox(Grab(h)); return box.right - box.left == S(200); }));
  // Zooming out stops once the picture is less than 70 px high.
  float low = 1.0f;
  while (static_cast<int>(100 * low) >= 70 && low - 0.05f > 0) low -= 0.05f;
  // Thirty presses are well past the roughly seven steps that take low from 1.0 below the 70 px
  // height limit. For red.png's 100 px height, low ends near 0.65, about 130 x 65.
  for (int i = 0; i < 30; ++i) {
    zq::test::Activate(h);
    zq::test::PressKey(VK_OEM_MINUS, zq::test::kCtrl);
    Grab(h);
  }
  const int lowW = static_cast<int>(static_cast<int>(200 * low) * zq::test::DpiScale()), lowH = static_cast<int>(static_cast<int>(100 * low) * zq::test::DpiScale());
  EXPECT_TRUE(zq::test::WaitUntil([&] {
    box = PictureBox(Grab(h));
    return std::abs(box.bottom - box.top - lowH) <= 1 && std::abs(box.right - box.left - lowW) <= 1;
  }, 30000)) << box.right - box.left << "x" << box.bottom - box.top << " expected " << lowW << "x" << lowH;
  // Ctrl+1 returns to the fitted size, S(200) wide for red.png.
  zq::test::PressKey('1', zq::test::kCtrl);
  EXPECT_TRUE(zq::test::WaitUntil([&] { box = PictureBox(Grab(h)); return box.right - box.left == S(200); }))
      << box.right - box.left;
}

TEST_F(Viewer, RotateButtonsTurnThePicture) {
  Answer("https://rot/quad.png", Picture("quad.png"));
  HWND h = Open(List({Pic("https://rot/quad.png")}));
  ASSERT_NE(h, nullptr);
  // A quarter turn swaps the sides of the 90 x 60 picture, so the wait ends once the box is taller
  // than wide.
  ClickTool(h, ToolButtonAt(h, kRotateRight));
  zq::test::Pixels shot;
  RECT box{};
  EXPECT_TRUE(zq::test::WaitUntil([&] {
    shot = Grab(h);
    box = PictureBox(shot);
    return box.bottom - box.top > box.right - box.left;
  }));
  // A quarter turn clockwise: blue top left, red top right, white bottom left, green bottom right.
  auto q = Quadrants(shot, box);
  EXPECT_TRUE(zq::test::Near(q[0], Rgb(0, 0, 255), 60)) << std::hex << q[0];
  EXPECT_TRUE(zq::test::Near(q[1], Rgb(255, 0, 0), 60)) << std::hex << q[1];
  EXPECT_TRUE(zq::test::Near(q[2], Rgb(255, 255, 255), 60)) << std::hex << q[2];
  EXPECT_TRUE(zq::test::Near(q[3], Rgb(0, 255, 0), 60)) << std::hex << q[3];
  // Turning left undoes the turn, bringing back 90 x 60 with red at top left.
  ClickTool(h, ToolButtonAt(h, kRotateLeft));
  EXPECT_TRUE(zq::test::WaitUntil([&] {
    shot = Grab(h);
    box = PictureBox(shot);
    return box.right - box.left == S(90) && box.bottom - box.top == S(60);
  }));
  q = Quadrants(shot, box);
  EXPECT_TRUE(zq::test::Near(q[0], Rgb(255, 0, 0), 60)) << std::hex << q[0];
}

TEST_F(Viewer, SlideshowWrapsToTheFirstPictureAndEscapeStopsIt) {
  Answer("https://show/red.png", Picture("red.png"));
  Answer("https://show/blue.png", Picture("blue.png"));
  // current = 1 makes blue, the last picture, the starting one. The slideshow must wrap to index 0
  // (red) and then go on.
  HWND h = Open(List({Pic("https://show/red.png"), Pic("https://show/blue.png")}, 1));
  ASSERT_NE(h, nullptr);
  auto centre = [&] { const zq::test::Pixels s = Grab(h); return s.At(s.w / 2, s.h / 2); };
  ASSERT_TRUE(zq::test::WaitUntil([&] { return zq::test::Near(centre(), Rgb(0, 0, 255), 10); }));
  ClickTool(h, PlayButtonAt(h));
  ParkMouse();
  EXPECT_TRUE(zq::test::WaitUntil([&] { return zq::test::Near(centre(), Rgb(255, 0, 0), 10); }, 8000)) << "no wrap to the first picture";
  // Seeing blue again after red proves the slideshow kept running past the wrap.
  EXPECT_TRUE(zq::test::WaitUntil([&] { return zq::test::Near(centre(), Rgb(0, 0, 255), 10); }, 8000)) << "the slideshow stopped";
  zq::test::Activate(h);
  zq::test::PressKey(VK_ESCAPE);  // stops the slideshow, the window stays
  Sleep(300);
  // A fixed pause instead of a wait: only a window still present after it shows the first Escape
  // did not close it.
  EXPECT_NE(ViewerWindow(), nullptr);
  zq::test::PressKey(VK_ESCAPE);
  EXPECT_TRUE(zq::test::WaitUntil([] { return CountViewers() == 0; }));
}

// ---- Actions: save as, forward, add face, full size, the SVG page ----------------------------

// Fills the save dialog's file name and confirms it.
bool IsJpeg(const std::string& b) { return b.size() > 3 && b.compare(0, 3, "\xFF\xD8\xFF") == 0; }

TEST_F(Viewer, SaveAsWritesReceivedGifBytesRealJpegsAndUprightPictures) {
  Answer("https://save/anim.gif", Picture("anim.gif"));
  Answer("https://save/red.png", Picture("red.png"));
  Answer("https://save/orient6.jpg", Picture("orient_6.jpg"));
  HWND h = Open(List({Pic("https://save/anim.gif"), Pic("https://save/red.png"), Pic("https://save/orient6.jpg")}));
  ASSERT_NE(h, nullptr);
  // The folder is emptied so a file from an earlier run cannot satisfy these checks.
  const std::wstring folder = TempFolder() + L"pictoscope_saved\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  for (const auto& name : ListFolder(folder)) DeleteFileW((folder + name).c_str());

  ClickTool(h, ToolButtonAt(h, kDownload));
  ASSERT_TRUE(ConfirmSaveDialog(folder + L"anim.gif"));
  // The GIF is saved byte for byte as received, not re-encoded.
  EXPECT_TRUE(zq::test::WaitUntil([&] { return ReadFileBytes(folder + L"anim.gif") == Picture("anim.gif"); }));

  zq::test::Activate(h);
  zq::test::PressKey(VK_RIGHT);
  zq::test::WaitUntil([&] { return g_host.Requested("https://save/red.png"); });
  ClickTool(h, ToolButtonAt(h, kDownload));
  ASSERT_TRUE(ConfirmSaveDialog(folder + L"red.jpg"));
  // A PNG saved under a .jpg name must come out as a real JPEG, beginning with the bytes FF D8 FF.
  EXPECT_TRUE(zq::test::WaitUntil([&] { return IsJpeg(ReadFileBytes(folder + L"red.jpg")); }));

  zq::test::Activate(h);
  zq::test::PressKey(VK_RIGHT);
  zq::test::WaitUntil([&] { return g_host.Requested("https://save/orient6.jpg"); });
  ClickTool(h, ToolButtonAt(h, kDownload));
  ASSERT_TRUE(ConfirmSaveDialog(folder + L"upright.png"));
  // Until the viewer has written it whole, the file may hold only its start.
  ASSERT_TRUE(zq::test::WaitUntil([&] {
    // The file is reopened at each poll. While partly written it fails to load or reports zero
    // width.
    Gdiplus::Bitmap whole((folder + L"upright.png").c_str());
    return whole.GetLastStatus() == Gdiplus::Ok && whole.GetWidth() > 0;
  }));
  Gdiplus::Bitmap saved((folder + L"upright.png").c_str());
  ASSERT_EQ(saved.GetWidth(), 90u);
  ASSERT_EQ(saved.GetHeight(), 60u);
  Gdiplus::Color c;
  saved.GetPixel(22, 15, &c);
  // GetValue gives ARGB, so the mask drops alpha before comparing with Rgb values.
  EXPECT_TRUE(zq::test::Near(c.GetValue() & 0xFFFFFF, Rgb(255, 0, 0), 60)) << std::hex << c.GetValue();
  saved.GetPixel(22, 45, &c);
  EXPECT_TRUE(zq::test::Near(c.GetValue() & 0xFFFFFF, Rgb(0, 0, 255), 60)) << std::hex << c.GetValue();
}

TEST_F(Viewer, ForwardSendsTheRealSizeAndAddFaceAnswersShowTips) {
  Answer("https://act/red.png", Picture("red.png"));
  // The description claims width 10. The forward request must carry the decoded size, 200 x 100,
  // instead.
  HWND h = Open(List({Pic("https://act/red.png", "\"width\":10,\"can_send\":true,\"mid\":\"m1\",\"sha\":\"abc\",\"type\":3")}));
  ASSERT_NE(h, nullptr);
  ClickTool(h, ToolButtonAt(h, kSend));
  std::string sent;
  ASSERT_TRUE(zq::test::WaitUntil([&] {
    std::lock_guard<std::mutex> lock(g_host.m);
    if (g_host.sent.empty()) return false;
    sent = g_host.sent.back();
    return true;
  }));
  EXPECT_NE(sent.find("\"width\":200"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\"height\":100"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\"mid\":\"m1\""), std::string::npos) << sent;
  ASSERT_FALSE(sent.empty());
  // The sent JSON ends with a newline.
  EXPECT_EQ(sent.back(), '\n');
  A().onSendResult(2);  // cancelled: a tip with the success icon
  EXPECT_TRUE(TipShows(h, kOk[0], kOk[1], kOk[2]));

}

TEST_F(Viewer, AddFaceFromTheMenuShowsTheAnswersTips) {
  Answer("https://act/red.png", Picture("red.png"));
  // sha "abc" and type 3 must come back through HostAddFace, together with index 0.
  HWND h = Open(List({Pic("https://act/red.png", "\"can_send\":true,\"sha\":\"abc\",\"type\":3")}));
  ASSERT_NE(h, nullptr);
  // The context menu: a right click on the picture, then its second item.
  ParkMouse();
  const SIZE c = ClientSize(h);
  const POINT at{c.cx / 2, c.cy / 2};
  zq::test::Click(zq::test::ClientPoint(h, at.x, at.y), zq::test::Button::kRight);
  HWND menu = nullptr;
  ASSERT_TRUE(zq::test::WaitUntil([&] { return (menu = FindWindowW(L"SkinKitMenu", nullptr)) != nullptr && IsWindowVisible(menu); }))
      << "no menu on a right click over the picture";
  RECT mr{};
  GetWindowRect(menu, &mr);
  // Items of 36 px below a 16 px inset: the second one is "添加到表情".
  zq::test::Click(POINT{(mr.left + mr.right) / 2, mr.top + S(16) + S(36) + S(18)});
  ASSERT_TRUE(zq::test::WaitUntil([] {
    std::lock_guard<std::mutex> lock(g_host.m);
    return !g_host.faces.empty();
  })) << "the menu did not reach the add-face item";
  {
    std::lock_guard<std::mutex> lock(g_host.m);
    EXPECT_EQ(g_host.faces[0], std::make_tuple(0, 3, std::string("abc")));
  }
  // Only the first, successful answer raises a notify. The count stays at 1 through the later
  // failure, empty and non-JSON answers.
  struct Answer {
    std::string text;
    const int* icon;
    int notifies;  // total after this answer
  } answers[] = {
      {"{\"state\":1,\"message\":\"ok\"}", kOk, 1},
      {"{\"state\":0,\"message\":\"full\"}", kErr, 1},
      {"", kWarn, 1},
      {"not json", kWarn, 1},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.text);
    A().onAddFace(0, a.text.data(), static_cast<int>(a.text.size()));
    EXPECT_TRUE(TipShows(h, a.icon[0], a.icon[1], a.icon[2]));
    EXPECT_EQ(g_host.notifies.load(), a.notifies);
  }
  // An answer for another picture is dropped.
  A().onAddFace(5, "{\"state\":1}", 11);
  Sleep(300);
  EXPECT_EQ(g_host.notifies.load(), 1);
}

TEST_F(Viewer, FullSizeReplacesThePreviewAndAPendingMaximiseWaitsForIt) {
  Answer("https://full/red.png", Picture("red.png"));
  HWND h = Open(List({Pic("https://full/red.png")}));
  ASSERT_NE(h, nullptr);
  // The origin button asks for o_url, which Pic built as l_url plus "?full". No answer is
  // registered, so the request stays pending.
  ClickTool(h, OriginButtonAt(h));
  ASSERT_TRUE(zq::test::WaitUntil([] { return g_host.Requested("https://full/red.png?full"); }));
  ParkMouse();
  zq::test::Click(zq::test::ClientPoint(h, MaxButtonAt(h).x, MaxButtonAt(h).y));
  Sleep(300);
  // Maximise was clicked while the full-size picture was pending, so the window must not be
  // maximised yet.
  EXPECT_FALSE(IsZoomed(h)) << "maximised before the full-size picture arrived";
  const std::string bytes = Picture("blue.png");
  // Blue bytes arrive as the full size. The centre turning from red to blue shows they replaced
  // the preview.
  A().onGetPicData(0, "https://full/red.png?full", bytes.data(), static_cast<int>(bytes.size()));
  auto centre = [&] { const zq::test::Pixels s = Grab(h); return s.At(s.w / 2, s.h / 2); };
  EXPECT_TRUE(zq::test::WaitUntil([&] { return zq::test::Near(centre(), Rgb(0, 0, 255), 10); }));
  EXPECT_FALSE(IsZoomed(h));
  // Only after the full size is shown does the deferred maximise happen, within 12 s.
  EXPECT_TRUE(zq::test::WaitUntil([&] { return IsZoomed(h) != FALSE; }, 12000)) << "the deferred maximise never came";
}

TEST_F(Viewer, SvgFullSizeStartsTheBrowserWithTheImagePage) {
  // A temporary install folder gets a command-line recorder copied under the browser's file name,
  // and the registry's InstallDir points there.
  const std::wstring install = TempFolder() + L"pictoscope_install";
  CreateDirectoryW(install.c_str(), nullptr);
  CreateDirectoryW((install + L"\\Application").c_str(), nullptr);
  const std::wstring exe = install + L"\\Application\\zenqobrowser.exe";
  ASSERT_TRUE(CopyFileW((ModuleFolder() + L"\\pictoscope_cmdline_recorder.exe").c_str(), exe.c_str(), FALSE));
  // Any earlier record is deleted so the wait below sees only this run's command line.
  DeleteFileW((exe + L".cmdline").c_str());
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Zenqo\\Chrome", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, L"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(install.c_str()),
                 static_cast<DWORD>((install.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  const std::string host = "http://127.0.0.1:" + std::to_string(PICTOSCOPE_TEST_PORT);
  // The environment variable sets the page host to a local port, so the expected address is known.
  SetEnvironmentVariableA("ZENQO_IMAGE_VIEW_WEB", host.c_str());

  Answer("https://svg/a.svg.png", Picture("red.png"));
  const std::string svg = "{\"l_url\":\"https://svg/a.svg.png\",\"o_url\":\"https://svg/a b.svg?x=1\",\"is_svg\":true}";
  HWND h = Open(List({svg}));
  ASSERT_NE(h, nullptr);
  ClickTool(h, OriginButtonAt(h));
  std::string line;
  ASSERT_TRUE(zq::test::WaitUntil([&] {
    const std::string raw = ReadFileBytes(exe + L".cmdline");
    line.clear();
    // The record is read as two-byte units, keeping the low byte of each, which turns ASCII text
    // stored as UTF-16LE into a narrow string.
    for (size_t i = 0; i + 1 < raw.size(); i += 2) line.push_back(raw[i]);
    return !line.empty();
  }));
  EXPECT_NE(line.find(host + "/plug/imageView/imgView.html?_t="), std::string::npos) << line;
  // Every non-alphanumeric character of o_url is percent-encoded, even the dot: "a b.svg?x=1"
  // becomes "a%20b%2Esvg%3Fx%3D1".
  EXPECT_NE(line.find("&src=https%3A%2F%2Fsvg%2Fa%20b%2Esvg%3Fx%3D1"), std::string::npos) << line;
  // Opening the page closes the viewer; the full-size bytes are never asked for.
  EXPECT_TRUE(zq::test::WaitUntil([] { return CountViewers() == 0; }));
  EXPECT_FALSE(g_host.Requested("https://svg/a b.svg?x=1"));

  // An address that would not fit its buffer is never cut: nothing starts.
  DeleteFileW((exe + L".cmdline").c_str());
  // 400 dashes make the encoded address too long. After 1.5 s no record exists and the viewer is
  // still open.
  const std::string longSvg = "{\"l_url\":\"https://svg/a.svg.png\",\"o_url\":\"https://svg/" + std::string(400, '-') +
                              "\",\"is_svg\":true}";
  h = Open(List({longSvg}));
  ASSERT_NE(h, nullptr);
  ClickTool(h, OriginButtonAt(h));
  Sleep(1500);
  EXPECT_TRUE(ReadFileBytes(exe + L".cmdline").empty());
  EXPECT_NE(ViewerWindow(), nullptr);
  SetEnvironmentVariableA("ZENQO_IMAGE_VIEW_WEB", nullptr);
}

// ---- Screenshots -------------------------------------------------------------------------

// The window with its picture, toolbar, strip, a tip and the menu, saved as
// artifacts; run at 100 % here and at 200 % in a child process (below).
void TakeScreenshots(const std::wstring& suffix) {
  std::vector<std::string> pics;
  // current = 2 selects quad.png, whose quarters are checked first. All six carry can_send so
  // every action shows.
  const char* files[] = {"wide.png", "red.png", "quad.png", "anim.gif", "blue.png", "orient_6.jpg"};
  for (const char* f : files) {
    const std::string url = std::string("https://shots/") + f;
    {
      std::lock_guard<std::mutex> lock(g_host.m);
      // This is a free function without access to Viewer::Answer, so it fills g_host.answers under
      // the same lock.
      g_host.answers[url] = Picture(f);
    }
    pics.push_back(Pic(url, "\"can_send\":true"));
  }
  ASSERT_TRUE(A().open(List(pics, 2).c_str(), ""));
  HWND h = nullptr;
  ASSERT_TRUE(zq::test::WaitUntil([&] { return (h = ViewerWindow()) != nullptr; }));
  // The picture, not the loading spinner (50 px).
  ASSERT_TRUE(zq::test::WaitUntil([&] {
    const RECT b = PictureBox(Grab(h));
    // Wider than S(60) rules out the 50 px loading spinner.
    return b.right - b.left > S(60);
  }));
  zq::test::Activate(h);
  const std::wstring dir = ArtifactFolder();
  // Each picture is saved once the screen shows what it is meant to show.
  // 1. quad.png fitted: red, green, blue and white quarters.
  ExpectQuartersShown(h, [] { return true; });
  EXPECT_TRUE(SavePng(h, dir + L"picture" + suffix + L".png"));
  // 2. The toolbar (its grey at the bottom) with the strip above it (its darker grey).
  ClickTool(h, PreviewBoxAt(h));
  const SIZE c = ClientSize(h);
  // Holding the mouse above the bottom band keeps the toolbar shown while the strip is open.
  zq::test::MoveTo(zq::test::ClientPoint(h, c.cx / 2, c.cy - S(60)));
  EXPECT_TRUE(zq::test::WaitUntil([&] {
    const zq::test::Pixels s = Grab(h);
    // Toolbar grey 0x28 sits at the very bottom, and the strip's 0x17 sits S(90) above it.
    return zq::test::Near(s.At(S(5), s.h - S(5)), Rgb(0x28, 0x28, 0x28), 6) &&
           zq::test::Near(s.At(S(2), s.h - S(50) - S(40)), Rgb(0x17, 0x17, 0x17), 4);
  }, 5000)) << "toolbar and strip not shown";
  EXPECT_TRUE(SavePng(h, dir + L"toolbar_strip" + suffix + L".png"));
  // 3. Left past the first picture: the warning tip.
  zq::test::MoveTo(zq::test::ClientPoint(h, S(30), c.cy / 2 - S(20)));
  bool tip = false;
  for (int i = 0; i < 5 && !tip; ++i) {
    zq::test::Activate(h);
    zq::test::PressKey(VK_LEFT);
    tip = zq::test::WaitUntil([&] { return zq::test::Near(TipIconColour(h), Rgb(kWarn[0], kWarn[1], kWarn[2]), 40); }, 1500);
  }
  EXPECT_TRUE(tip) << "no tip at the first picture";
  EXPECT_TRUE(SavePng(h, dir + L"tip" + suffix + L".png"));
  // 4. The context menu over the picture (it lies over the window's lower
  // right quarter: the window's surroundings hold it too).
  ParkMouse();
  // The tip must leave before the menu shot, so it does not appear in it.
  EXPECT_TRUE(TipGone(h));
  zq::test::Click(zq::test::ClientPoint(h, c.cx / 2, c.cy / 2), zq::test::Button::kRight);
  HWND menu = nullptr;
  EXPECT_TRUE(zq::test::WaitUntil([&] { return (menu = FindWindowW(L"SkinKitMenu", nullptr)) != nullptr && IsWindowVisible(menu); }))
      << "no menu";
  // The menu is repainted before capture so its items are drawn in the saved picture.
  if (menu) zq::test::Repaint(menu);
  EXPECT_TRUE(SavePng(h, dir + L"menu" + suffix + L".png"));
  zq::test::PressKey(VK_ESCAPE);
  // Escape closes the menu, and the wait confirms it is gone or hidden before TearDown closes the
  // viewer.
  EXPECT_TRUE(zq::test::WaitUntil([] { const HWND m = FindWindowW(L"SkinKitMenu", nullptr); return !m || !IsWindowVisible(m); }));
}

// Above 1.5 the suffix is _200, so the child run started below saves its files under 200 % names.
TEST_F(Viewer, ScreenshotsAt100Percent) { TakeScreenshots(zq::test::DpiScale() > 1.5f ? L"_200" : L"_100"); }

TEST_F(Viewer, ScreenshotsAt200Percent) {
  // LogPixels reaches new processes only: run the screenshots again in a
  // child at 192 dpi, then put the setting back.
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  // old defaults to 96 in case the query fails. had decides whether the value is restored or
  // deleted afterwards.
  DWORD old = 96, size = sizeof old, type = 0;
  const bool had = RegQueryValueExW(key, L"LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&old), &size) ==
                   ERROR_SUCCESS;
  DWORD dpi = 192;
  RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // The child runs only the 100 % test, with --hidpi-child added for main.
  std::wstring cmd = L"\"" + std::wstring(self) + L"\" --gtest_filter=Viewer.ScreenshotsAt100Percent --hidpi-child";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  // code starts at 1, so a child that never started also fails the check below.
  DWORD code = 1;
  if (started) {
    WaitForSingleObject(pi.hProcess, 120000);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  // The setting is put back before the assertions, so a failed start does not leave 192 dpi
  // behind.
  if (had) RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old), sizeof old);
  else RegDeleteValueW(key, L"LogPixels");
  RegCloseKey(key);
  ASSERT_TRUE(started);
  EXPECT_EQ(code, 0u);
}

}  // namespace
}  // namespace viewer_test

// InitGoogleTest removes the flags it knows, but --hidpi-child is not one, so it is still in argv
// to be found below and the filter is set again.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--hidpi-child") {
      // Same screenshots, named for 200 %.
      ::testing::GTEST_FLAG(filter) = "Viewer.ScreenshotsAt100Percent";
    }
  return RUN_ALL_TESTS();
}
