#pragma once
// The host side of the Pictoscope tests: this program loads Pictoscope.dll by
// its file name, installs the four callbacks, answers the viewer's requests
// with pictures from files, and drives the real window with real input
// (SendInput) and its messages. What the tests check they read back from the
// system: windows, screen pixels, the clipboard, files, processes started.
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/testing/win/clipboard.h"
#include "common/testing/win/input.h"
#include "common/testing/win/screen.h"
#include "common/testing/win/wait.h"
#include "include/pictoscope.h"

namespace viewer_test {

// ---- The library, bound by name -------------------------------------------------

struct Api {
  HMODULE dll = nullptr;
  openPictoscope_t open = nullptr;
  closePictoscope_t close = nullptr;
  setGetPicDataFun_t setGetPicData = nullptr;
  onGetPicData_t onGetPicData = nullptr;
  setAddFaceFun_t setAddFace = nullptr;
  onAddFace_t onAddFace = nullptr;
  setSendImageFun_t setSendImage = nullptr;
  onSendImageCallback_t onSendResult = nullptr;
  SetNotifyUpdateCustomFaceFun_t setNotify = nullptr;
  ShowMainDlg_t show = nullptr;
  HideMainDlg_t hide = nullptr;
  IsMainDlgShow_t isShown = nullptr;
  GetHandleVerifier_t verifier = nullptr;
};

template <class T>
void Bind(HMODULE dll, const char* name, T& slot) {
  slot = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

inline Api& A() {
  static Api api = [] {
    Api a;
    a.dll = LoadLibraryW(L"Pictoscope.dll");
    if (!a.dll) return a;
    Bind(a.dll, "openPictoscope", a.open);
    Bind(a.dll, "closePictoscope", a.close);
    Bind(a.dll, "setGetPicDataFun", a.setGetPicData);
    Bind(a.dll, "onGetPicData", a.onGetPicData);
    Bind(a.dll, "setAddFaceFun", a.setAddFace);
    Bind(a.dll, "onAddFace", a.onAddFace);
    Bind(a.dll, "setSendImageFun", a.setSendImage);
    Bind(a.dll, "onSendImageCallback", a.onSendResult);
    Bind(a.dll, "SetNotifyUpdateCustomFaceFun", a.setNotify);
    Bind(a.dll, "ShowMainDlg", a.show);
    Bind(a.dll, "HideMainDlg", a.hide);
    Bind(a.dll, "IsMainDlgShow", a.isShown);
    Bind(a.dll, "GetHandleVerifier", a.verifier);
    return a;
  }();
  return api;
}

// ---- The host's side: what the viewer asked, and the answers it gets ------------

struct Host {
  std::mutex m;
  std::vector<std::pair<int, std::string>> requests;
  std::map<std::string, std::string> answers;  // URL -> bytes, answered inside the callback
  std::vector<std::tuple<int, int, std::string>> faces;
  std::vector<std::string> sent;
  std::atomic<int> notifies{0};

  void Reset() {
    std::lock_guard<std::mutex> lock(m);
    requests.clear();
    answers.clear();
    faces.clear();
    sent.clear();
    notifies = 0;
  }
  std::vector<std::pair<int, std::string>> Requests() {
    std::lock_guard<std::mutex> lock(m);
    return requests;
  }
  bool Requested(const std::string& url) {
    std::lock_guard<std::mutex> lock(m);
    for (auto& r : requests)
      if (r.second == url) return true;
    return false;
  }
  size_t CountRequests(const std::string& url) {
    std::lock_guard<std::mutex> lock(m);
    return std::count_if(requests.begin(), requests.end(), [&](auto& r) { return r.second == url; });
  }
};
inline Host g_host;

inline int PICTOSCOPE_CALL HostGetPicData(int index, const char* url) {
  std::string bytes;
  bool answer = false;
  {
    std::lock_guard<std::mutex> lock(g_host.m);
    g_host.requests.emplace_back(index, url);
    auto it = g_host.answers.find(url);
    if (it != g_host.answers.end()) {
      bytes = it->second;
      answer = true;
    }
  }
  if (answer) A().onGetPicData(index, url, bytes.data(), static_cast<int>(bytes.size()));
  return 0;
}

inline int PICTOSCOPE_CALL HostAddFace(int index, int type, const char* sha) {
  std::lock_guard<std::mutex> lock(g_host.m);
  g_host.faces.emplace_back(index, type, sha);
  return 0;
}

inline void PICTOSCOPE_CALL HostNotify() { ++g_host.notifies; }

inline void PICTOSCOPE_CALL HostSend(const char* json) {
  std::lock_guard<std::mutex> lock(g_host.m);
  g_host.sent.emplace_back(json);
}

// ---- Files -------------------------------------------------------------------------

inline std::wstring ModuleFolder() {
  wchar_t buf[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p = buf;
  return p.substr(0, p.find_last_of(L'\\'));
}

inline std::string ReadFileBytes(const std::wstring& path) {
  std::string out;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return out;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
  CloseHandle(h);
  return out;
}

inline std::string Picture(const char* name) {
  wchar_t wname[64];
  swprintf(wname, 64, L"%hs", name);
  std::string bytes = ReadFileBytes(ModuleFolder() + L"\\pictoscope_pictures\\" + wname);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

inline std::wstring TempFolder() {
  wchar_t buf[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, buf);
  return buf;
}

inline std::vector<std::wstring> ListFolder(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW fd;
  HANDLE f = FindFirstFileW((folder + L"*").c_str(), &fd);
  if (f == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
  } while (FindNextFileW(f, &fd));
  FindClose(f);
  std::sort(names.begin(), names.end());
  return names;
}

// ---- Waiting, windows, input ----------------------------------------------------------

inline HWND ViewerWindow() {
  HWND h = FindWindowW(L"PictoscopeMainDlg", nullptr);
  return h && IsWindowVisible(h) ? h : nullptr;
}

inline int CountViewers() {
  int n = 0;
  EnumWindows(
      [](HWND h, LPARAM p) CALLBACK -> BOOL {
        wchar_t cls[64] = {};
        GetClassNameW(h, cls, 64);
        if (wcscmp(cls, L"PictoscopeMainDlg") == 0) ++*reinterpret_cast<int*>(p);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

// A length of the layout (at 100 %) on this screen.
inline int S(int v) { return static_cast<int>(v * zq::test::DpiScale()); }

inline void ParkMouse() { zq::test::MoveTo(POINT{2, 2}); }

inline SIZE ClientSize(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  return SIZE{r.right, r.bottom};
}

// ---- Screen pixels ------------------------------------------------------------------------

// The client area as the screen shows it once the window painted what is invalid.
inline zq::test::Pixels Grab(HWND hwnd) {
  zq::test::Repaint(hwnd);
  return zq::test::GrabClient(hwnd);
}

inline constexpr uint32_t Rgb(int r, int g, int b) {
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}
inline bool Bright(uint32_t c) { return zq::test::Red(c) + zq::test::Green(c) + zq::test::Blue(c) > 150; }

// Bounding box of the bright pixels between the title strip and the bottom band.
inline RECT PictureBox(const zq::test::Pixels& s) {
  RECT box{s.w, s.h, -1, -1};
  for (int y = S(40); y < s.h - S(4); ++y)
    for (int x = S(4); x < s.w - S(4); ++x)
      if (Bright(s.At(x, y))) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  if (box.right < 0) box = RECT{0, 0, 0, 0};
  return box;
}

// The colour in the middle of the picture's area that the open strip leaves
// uncovered (between the title strip and the strip's top).
inline uint32_t ColourAboveStrip(HWND h) {
  const zq::test::Pixels s = Grab(h);
  return s.At(s.w / 2, (S(50) + s.h - S(130)) / 2);
}

// Colours at the centres of the four quadrants of a box: tl, tr, bl, br.
inline std::vector<DWORD> Quadrants(const zq::test::Pixels& s, RECT b) {
  const int w = b.right - b.left, h = b.bottom - b.top;
  return {s.At(b.left + w / 4, b.top + h / 4), s.At(b.left + 3 * w / 4, b.top + h / 4),
          s.At(b.left + w / 4, b.top + 3 * h / 4), s.At(b.left + 3 * w / 4, b.top + 3 * h / 4)};
}

// The colour in the middle of the client area.
inline DWORD Centre(HWND h) {
  const zq::test::Pixels s = Grab(h);
  return s.At(s.w / 2, s.h / 2);
}

// Waits until the screen shows the 90 x 60 quarters picture (red, green,
// blue, white) at its natural size (and `ready` holds), then checks each
// quarter's colour.
template <class Ready>
void ExpectQuartersShown(HWND h, Ready ready) {
  zq::test::Pixels shot;
  RECT box{};
  EXPECT_TRUE(zq::test::WaitUntil([&] {
    shot = Grab(h);
    box = PictureBox(shot);
    return ready() && box.right - box.left == S(90) && box.bottom - box.top == S(60);
  })) << box.right - box.left << "x" << box.bottom - box.top;
  const auto q = Quadrants(shot, box);
  EXPECT_TRUE(zq::test::Near(q[0], Rgb(255, 0, 0), 60)) << std::hex << q[0];
  EXPECT_TRUE(zq::test::Near(q[1], Rgb(0, 255, 0), 60)) << std::hex << q[1];
  EXPECT_TRUE(zq::test::Near(q[2], Rgb(0, 0, 255), 60)) << std::hex << q[2];
  EXPECT_TRUE(zq::test::Near(q[3], Rgb(255, 255, 255), 60)) << std::hex << q[3];
}

// The tip icon's colour, near the top of the icon's disc (the icon sits in
// the upper half of the centred tip box; its mark leaves that spot alone).
inline DWORD TipIconColour(HWND h) {
  const zq::test::Pixels s = Grab(h);
  return s.At(s.w / 2, s.h / 2 - S(42));
}
inline bool TipGone(HWND h) {
  return zq::test::WaitUntil([&] {
    const DWORD c = TipIconColour(h);
    return !zq::test::Near(c, Rgb(0x2E, 0xC2, 0x6A), 40) && !zq::test::Near(c, Rgb(0xFF, 0xA7, 0x26), 40) && !zq::test::Near(c, Rgb(0xF0, 0x4B, 0x4B), 40);
  }, 5000);
}
inline bool SavePng(HWND wnd, const std::wstring& path);
inline std::wstring ArtifactFolder();
inline bool TipShows(HWND h, int r, int g, int b) {
  const bool shown = zq::test::WaitUntil([&] { return zq::test::Near(TipIconColour(h), Rgb(r, g, b), 40); }, 3000);
  if (!shown) {
    static int n = 0;
    SavePng(h, ArtifactFolder() + L"failed_tip_" + std::to_wstring(++n) + L".png");
  }
  return shown;
}
const int kOk[3] = {0x2E, 0xC2, 0x6A}, kWarn[3] = {0xFF, 0xA7, 0x26}, kErr[3] = {0xF0, 0x4B, 0x4B};

// ---- The toolbar: where its buttons are (the layout's numbers at 100 %) ----------

enum ToolButton { kRotateLeft, kRotateRight, kEnlarge, kMakeSmall, kDownload, kSend };

inline void ShowToolbar(HWND h) {
  const SIZE c = ClientSize(h);
  const POINT p = zq::test::ClientPoint(h, c.cx / 2, c.cy - S(20));
  zq::test::MoveTo(POINT{p.x, p.y - 3});
  zq::test::MoveTo(p);
  zq::test::WaitUntil([&] { return zq::test::Near(Grab(h).At(S(5), c.cy - S(5)), Rgb(0x28, 0x28, 0x28), 6); }, 3000);
}

inline POINT ToolButtonAt(HWND h, int button) {
  const SIZE c = ClientSize(h);
  const int spacer = (c.cx - S(420)) / 2;
  return POINT{S(90) + spacer + S(40) * button + S(20), c.cy - S(25)};
}
inline POINT OriginButtonAt(HWND h) {
  const SIZE c = ClientSize(h);
  return POINT{c.cx - S(10) - S(34) - S(23), c.cy - S(25)};
}
inline POINT PlayButtonAt(HWND h) { return POINT{S(70), ClientSize(h).cy - S(25)}; }
inline POINT PreviewBoxAt(HWND h) { return POINT{S(30), ClientSize(h).cy - S(25)}; }
inline POINT MaxButtonAt(HWND h) { return POINT{ClientSize(h).cx - S(54), S(20)}; }

inline void ClickTool(HWND h, POINT at) {
  ShowToolbar(h);
  zq::test::Click(zq::test::ClientPoint(h, at.x, at.y));
  // Off the bottom band: the toolbar hides and leaves the picture alone on screen.
  const POINT off = zq::test::ClientPoint(h, ClientSize(h).cx / 2, S(20));
  zq::test::MoveTo(off);
  zq::test::WaitUntil([&] { return !zq::test::Near(Grab(h).At(S(5), ClientSize(h).cy - S(5)), Rgb(0x28, 0x28, 0x28), 6); }, 3000);
}

// ---- Descriptions ------------------------------------------------------------------------

inline std::string Pic(const std::string& large, const std::string& extra = "") {
  return "{\"l_url\":\"" + large + "\",\"o_url\":\"" + large + "?full\"" + (extra.empty() ? "" : "," + extra) + "}";
}
inline std::string List(const std::vector<std::string>& pics, int current = 0) {
  std::string s = "{\"c_index\":" + std::to_string(current) + ",\"pics\":[";
  for (size_t i = 0; i < pics.size(); ++i) s += (i ? "," : "") + pics[i];
  return s + "]}";
}

class Viewer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gdiplus::GdiplusStartupInput in;
    Gdiplus::GdiplusStartup(&gdiplus_, &in, nullptr);
  }
  static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(gdiplus_); }

  void SetUp() override {
    ASSERT_NE(A().dll, nullptr) << "Pictoscope.dll did not load";
    g_host.Reset();
    A().setGetPicData(HostGetPicData);
    A().setAddFace(HostAddFace);
    A().setNotify(HostNotify);
    A().setSendImage(HostSend);
    ParkMouse();
  }
  void TearDown() override {
    A().close();
    EXPECT_TRUE(zq::test::WaitUntil([] { return CountViewers() == 0; })) << "a viewer window stayed";
  }

  void Answer(const std::string& url, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(g_host.m);
    g_host.answers[url] = bytes;
  }
  // Opens a list and waits for its window (and, when given, the picture).
  HWND Open(const std::string& json, bool waitPicture = true) {
    EXPECT_TRUE(A().open(json.c_str(), ""));
    HWND h = nullptr;
    EXPECT_TRUE(zq::test::WaitUntil([&] { return (h = ViewerWindow()) != nullptr; })) << json;
    if (h && waitPicture) {
      EXPECT_TRUE(zq::test::WaitUntil([&] { return PictureBox(Grab(h)).right > 0; }));
    }
    if (h) zq::test::Activate(h);
    return h;
  }

  static inline ULONG_PTR gdiplus_ = 0;
};


inline bool SavePng(HWND wnd, const std::wstring& path) {
  return zq::test::SavePng(zq::test::GrabScreen(zq::test::AreaAround(wnd)), path);
}

inline std::wstring ArtifactFolder() {
  const std::wstring build = ModuleFolder().substr(0, ModuleFolder().find_last_of(L'\\'));
  const std::wstring dir = build + L"\\artifacts\\image_viewer\\";
  SHCreateDirectoryExW(nullptr, dir.c_str(), nullptr);
  return dir;
}

// Answers the save dialog with `path` and waits for it to close.
inline bool ConfirmSaveDialog(const std::wstring& path) {
  HWND dlg = nullptr;
  if (!zq::test::WaitUntil([&] { return (dlg = FindWindowW(L"#32770", L"\u53e6\u5b58\u4e3a")) != nullptr; })) return false;
  // Ready once its thread answers: the modal loop runs, the initial name is in
  // (the shell dialog is slow to open on a slow machine, the i686 build under
  // emulation).
  if (zq::test::Drain(dlg, 10000)) {
    // The file-name box of the Explorer-style dialog (a combo box, or an edit on older styles).
    if (!SetDlgItemTextW(dlg, 0x47c, path.c_str())) SetDlgItemTextW(dlg, 0x480, path.c_str());
    PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    if (zq::test::WaitUntil([&] { return !IsWindow(dlg); })) return true;
  }
  // Not confirmed: cancel it, so the next test does not start under a modal dialog.
  PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  zq::test::WaitUntil([&] { return !IsWindow(dlg); });
  return false;
}

}  // namespace viewer_test
