// Buttons and tips that tell the truth: each action offered does what it
// says for the picture shown, and each tip reports what really happened.
#include "viewer_harness.h"

namespace viewer_test {
namespace {

bool CentreIs(HWND h, int r, int g, int b) {
  return zq::test::WaitUntil([&] { return zq::test::Near(Centre(h), Rgb(r, g, b), 10); });
}
// No tip of that colour appears within ms (the limit a user would wait for it).
bool NoTipFor(HWND h, const int* icon, DWORD ms) {
  return !zq::test::WaitUntil([&] { return zq::test::Near(TipIconColour(h), Rgb(icon[0], icon[1], icon[2]), 40); }, ms);
}
// Width of the picture in a colour: its widest row of that colour.
int PictureWidth(HWND h, int r, int g, int b) {
  const zq::test::Pixels s = Grab(h);
  int widest = 0;
  for (int y = 0; y < s.h; ++y) {
    int n = 0;
    for (int x = 0; x < s.w; ++x) n += zq::test::Near(s.At(x, y), Rgb(r, g, b), 10) ? 1 : 0;
    widest = std::max(widest, n);
  }
  return widest;
}
// In folder mode "转发" and "查看原图" are hidden: the spacers around the
// toolbar's buttons share their 86 px.
POINT FolderToolButtonAt(HWND h, int button) {
  const SIZE c = ClientSize(h);
  return POINT{S(90) + (c.cx - S(420 - 86)) / 2 + S(40) * button + S(20), c.cy - S(25)};
}
size_t SentCount() {
  std::lock_guard<std::mutex> lock(g_host.m);
  return g_host.sent.size();
}

// Presses a key on the viewer until `done` holds (a key sent while the window
// is still becoming the foreground one can go astray); the key must be one
// that repeats harmlessly (a step at the end of the list only shows a tip).
template <class F>
bool PressUntil(HWND h, WORD vk, F done, bool ctrl = false) {
  for (int i = 0; i < 5; ++i) {
    zq::test::Activate(h);
    zq::test::PressKey(vk, ctrl ? zq::test::kCtrl : zq::test::kNoModifier);
    if (zq::test::WaitUntil(done, 2000)) return true;
  }
  return false;
}

// An HDROP made in this process (the viewer's), as the shell hands one over.
void DropFiles(HWND h, const std::vector<std::wstring>& paths) {
  size_t chars = 1;
  for (const auto& p : paths) chars += p.size() + 1;
  HGLOBAL mem = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  ASSERT_NE(mem, nullptr);
  auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
  df->pFiles = sizeof(DROPFILES);
  df->fWide = TRUE;
  auto* out = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(df) + sizeof(DROPFILES));
  for (const auto& p : paths) {
    std::copy(p.begin(), p.end(), out);
    out += p.size() + 1;
  }
  GlobalUnlock(mem);
  ASSERT_TRUE(PostMessageW(h, WM_DROPFILES, reinterpret_cast<WPARAM>(mem), 0));
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  const bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) && n == bytes.size();
  CloseHandle(f);
  return ok;
}

// A pressed and held left button at a client point, released after `ms`
// or when `until` holds, whichever comes first; returns `until`'s value.
template <class F>
bool HoldAt(HWND h, POINT at, DWORD ms, F until) {
  const POINT p = zq::test::ClientPoint(h, at.x, at.y);
  zq::test::MoveTo(p);
  zq::test::ButtonDown();
  const bool met = zq::test::WaitUntil(until, ms);
  zq::test::ButtonUp();
  return met;
}

TEST_F(Viewer, ForwardIsOfferedForEachPictureShownEvenWhenRevisited) {
  Answer("https://send/red.png", Picture("red.png"));
  Answer("https://send/blue.png", Picture("blue.png"));
  HWND h = Open(List({Pic("https://send/red.png", "\"can_send\":true"),
                      Pic("https://send/blue.png", "\"can_send\":false")}));
  ASSERT_NE(h, nullptr);
  // Both pictures stored, then each shown again from what is stored.
  for (WORD key : {VK_RIGHT, VK_LEFT, VK_RIGHT}) {
    const bool blue = key == VK_RIGHT;
    ASSERT_TRUE(PressUntil(h, key, [&] { return zq::test::Near(Centre(h), Rgb(blue ? 0 : 255, 0, blue ? 255 : 0), 10); }));
  }
  // The blue picture may not be forwarded: its button does nothing.
  ClickTool(h, ToolButtonAt(h, kSend));
  ASSERT_TRUE(PressUntil(h, VK_LEFT, [&] { return zq::test::Near(Centre(h), Rgb(255, 0, 0), 10); }));
  ClickTool(h, ToolButtonAt(h, kSend));
  ASSERT_TRUE(zq::test::WaitUntil([] { return SentCount() > 0; })) << "the red picture may be forwarded";
  std::lock_guard<std::mutex> lock(g_host.m);
  ASSERT_EQ(g_host.sent.size(), 1u) << "the blue picture was forwarded: " << g_host.sent[0];
  EXPECT_NE(g_host.sent[0].find("https://send/red.png"), std::string::npos) << g_host.sent[0];
}

TEST_F(Viewer, FullSizeWithoutAnAddressNeverSpinsAndNeverHoldsBackMaximise) {
  Answer("https://nofull/red.png", Picture("red.png"));
  HWND h = Open(List({"{\"l_url\":\"https://nofull/red.png\"}"}));
  ASSERT_NE(h, nullptr);
  ClickTool(h, OriginButtonAt(h));
  ParkMouse();
  zq::test::Click(zq::test::ClientPoint(h, MaxButtonAt(h).x, MaxButtonAt(h).y));
  EXPECT_TRUE(zq::test::WaitUntil([&] { return IsZoomed(h) != FALSE; }, 3000)) << "the maximise waits for an answer that never comes";
  // The picture, wherever the maximised layout puts it, and not the spinner.
  EXPECT_TRUE(zq::test::WaitUntil([&] {
    const zq::test::Pixels shot = Grab(h);
    const RECT b = PictureBox(shot);
    return b.right - b.left >= S(200) && zq::test::Near(shot.At((b.left + b.right) / 2, (b.top + b.bottom) / 2), Rgb(255, 0, 0), 10);
  })) << "the picture gave way to the spinner";
  EXPECT_EQ(g_host.Requests().size(), 1u) << "only the preview was asked for";
}

TEST_F(Viewer, AFailedFullSizeAnswerStillRunsTheDeferredMaximise) {
  Answer("https://fail/red.png", Picture("red.png"));
  HWND h = Open(List({Pic("https://fail/red.png")}));
  ASSERT_NE(h, nullptr);
  ClickTool(h, OriginButtonAt(h));
  ASSERT_TRUE(zq::test::WaitUntil([] { return g_host.Requested("https://fail/red.png?full"); }));
  ParkMouse();
  zq::test::Click(zq::test::ClientPoint(h, MaxButtonAt(h).x, MaxButtonAt(h).y));
  Sleep(300);
  EXPECT_FALSE(IsZoomed(h)) << "maximised before the full-size answer";
  const std::string failure = "{\"state\":404,\"message\":\"gone\"}";
  A().onGetPicData(0, "https://fail/red.png?full", failure.data(), static_cast<int>(failure.size()));
  EXPECT_TRUE(TipShows(h, kErr[0], kErr[1], kErr[2]));
  EXPECT_TRUE(zq::test::WaitUntil([&] { return IsZoomed(h) != FALSE; }, 12000)) << "the deferred maximise never came";
}

TEST_F(Viewer, CopyReportsSuccessOnlyWhenTheClipboardTookThePicture) {
  Answer("https://copy/red.png", Picture("red.png"));
  HWND h = Open(List({Pic("https://copy/red.png")}));
  ASSERT_NE(h, nullptr);
  // Another program holds the clipboard open: the copy cannot happen.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  ASSERT_TRUE(zq::test::Activate(h));
  zq::test::PressKey('C', zq::test::kCtrl);
  EXPECT_TRUE(NoTipFor(h, kOk, 1500)) << "success reported for a copy that could not happen";
  CloseClipboard();
  EXPECT_TRUE(TipGone(h));
  EXPECT_TRUE(PressUntil(h, 'C', [&] { return zq::test::Near(TipIconColour(h), Rgb(kOk[0], kOk[1], kOk[2]), 40); }, true));
  const zq::test::Pixels clip = zq::test::ReadClipboardBitmap();
  ASSERT_FALSE(clip.Empty());
  ASSERT_EQ(clip.w, 200);
  EXPECT_TRUE(zq::test::Near(clip.At(100, 50), Rgb(255, 0, 0), 10));
}

TEST_F(Viewer, HoldingAZoomButtonActsOnlyWhileItIsEnabledAndStopsAtTheLimit) {
  Answer("https://hold/tiny.png", Picture("tiny.png"));
  HWND h = Open(List({Pic("https://hold/tiny.png"), Pic("https://hold/never.png")}));
  ASSERT_NE(h, nullptr);
  // The next picture never arrives: its spinner leaves the zoom buttons disabled.
  ASSERT_TRUE(PressUntil(h, VK_RIGHT, [] { return g_host.Requested("https://hold/never.png"); }));
  ShowToolbar(h);
  // Long enough for a held button to reach its limit (80 steps of 60 ms).
  EXPECT_FALSE(HoldAt(h, ToolButtonAt(h, kEnlarge), 6500,
                      [&] { return zq::test::Near(TipIconColour(h), Rgb(kWarn[0], kWarn[1], kWarn[2]), 40); }))
      << "a disabled zoom button zoomed the spinner up to its limit";
  const bool back = PressUntil(h, VK_LEFT, [&] { return PictureWidth(h, 255, 200, 0) == S(20); });
  if (!back) SavePng(h, ArtifactFolder() + L"failed_hold.png");
  ASSERT_TRUE(back) << PictureWidth(h, 255, 200, 0);
  ShowToolbar(h);
  EXPECT_TRUE(HoldAt(h, ToolButtonAt(h, kEnlarge), 15000,
                     [&] { return zq::test::Near(TipIconColour(h), Rgb(kWarn[0], kWarn[1], kWarn[2]), 40); }))
      << "holding the enlarge button never reached the limit tip";
  EXPECT_TRUE(TipGone(h));
  EXPECT_GT(PictureWidth(h, 255, 200, 0), S(90)) << "the picture did not grow while held";
}

TEST_F(Viewer, DroppedFilesBrowseTheirFolderWhateverTheLetterCase) {
  const std::wstring folder = TempFolder() + L"pictoscope_drop\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  for (const auto& name : ListFolder(folder)) DeleteFileW((folder + name).c_str());
  ASSERT_TRUE(WriteFileBytes(folder + L"a.png", Picture("red.png")));
  ASSERT_TRUE(WriteFileBytes(folder + L"B.png", Picture("blue.png")));
  Answer("https://drop/wide.png", Picture("wide.png"));
  HWND h = Open(List({Pic("https://drop/wide.png", "\"can_send\":true")}));
  ASSERT_NE(h, nullptr);

  // A picture that cannot be listed leaves the window as it was.
  DropFiles(h, {TempFolder() + L"pictoscope_no_such_folder\\x.png"});
  Sleep(500);
  EXPECT_TRUE(CentreIs(h, 0x40, 0x80, 0xC0));
  ClickTool(h, ToolButtonAt(h, kSend));
  EXPECT_TRUE(zq::test::WaitUntil([] { return SentCount() == 1; })) << "the old picture's buttons died";

  // The folder lists "B.png": a drop of "b.png" is that file.
  DropFiles(h, {folder + L"b.png"});
  EXPECT_TRUE(CentreIs(h, 0, 0, 255)) << "the dropped picture is not the one shown";
  EXPECT_TRUE(PressUntil(h, VK_LEFT, [&] { return zq::test::Near(Centre(h), Rgb(255, 0, 0), 10); })) << "the folder's other picture";
  ASSERT_TRUE(PressUntil(h, VK_RIGHT, [&] { return zq::test::Near(Centre(h), Rgb(0, 0, 255), 10); }));

  // Saving a folder picture writes it; a picture whose file went meanwhile
  // says there is nothing to save and opens no dialog.
  const std::wstring saved = TempFolder() + L"pictoscope_drop_saved.png";
  DeleteFileW(saved.c_str());
  ClickTool(h, FolderToolButtonAt(h, kDownload));
  ASSERT_TRUE(ConfirmSaveDialog(saved));
  // Read back once the file is whole.
  DWORD colour = 0;
  EXPECT_TRUE(zq::test::WaitUntil([&] {
    Gdiplus::Bitmap back(saved.c_str());
    Gdiplus::Color c;
    if (back.GetLastStatus() != Gdiplus::Ok || back.GetWidth() != 200 || back.GetPixel(100, 50, &c) != Gdiplus::Ok)
      return false;
    colour = c.GetValue() & 0xFFFFFF;
    return true;
  }));
  EXPECT_TRUE(zq::test::Near(colour, Rgb(0, 0, 255), 10)) << std::hex << colour;
  ASSERT_TRUE(DeleteFileW((folder + L"B.png").c_str()));
  ClickTool(h, FolderToolButtonAt(h, kDownload));
  EXPECT_TRUE(TipShows(h, kWarn[0], kWarn[1], kWarn[2]));
  EXPECT_EQ(FindWindowW(L"#32770", L"\u53e6\u5b58\u4e3a"), nullptr) << "a save dialog for nothing";
  DeleteFileW(saved.c_str());
}

}  // namespace
}  // namespace viewer_test
