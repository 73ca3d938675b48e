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

#include "common/win/screen_png.h"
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

template <class F>
bool WaitFor(F done, DWORD ms = 10000) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    if (GetTickCount() - start > ms) return done();
    Sleep(20);
  }
}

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

// The screen's DPI factor (fixed for the life of a process).
inline float Scale() {
  static const float s = [] {
    HDC dc = GetDC(nullptr);
    const float v = GetDeviceCaps(dc, LOGPIXELSX) / 96.0f;
    ReleaseDC(nullptr, dc);
    return v;
  }();
  return s;
}
inline int S(int v) { return static_cast<int>(v * Scale()); }

inline void MouseAt(int x, int y, DWORD flags = 0) {
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = ((x - vx) * 65536 + 32768) / vw;
  in.mi.dy = ((y - vy) * 65536 + 32768) / vh;
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | flags;
  SendInput(1, &in, sizeof in);
  Sleep(30);
}

inline POINT ClientToScreenPt(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  return p;
}

inline void ClickClient(HWND h, int x, int y, bool right = false) {
  const POINT p = ClientToScreenPt(h, x, y);
  MouseAt(p.x, p.y);
  MouseAt(p.x, p.y, right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
  MouseAt(p.x, p.y, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
}

inline void ParkMouse() { MouseAt(2, 2); }

// Makes h the foreground window, so typed keys reach it.
inline bool Focus(HWND h) {
  return WaitFor([&] {
    if (GetForegroundWindow() != h) SetForegroundWindow(h);
    return GetForegroundWindow() == h;
  }, 3000);
}

inline void Key(WORD vk, bool ctrl = false) {
  std::vector<INPUT> in;
  auto add = [&](WORD k, bool up) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    in.push_back(i);
  };
  if (ctrl) add(VK_CONTROL, false);
  add(vk, false);
  add(vk, true);
  if (ctrl) add(VK_CONTROL, true);
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
  Sleep(40);
}

inline SIZE ClientSize(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  return SIZE{r.right, r.bottom};
}

// ---- Screen pixels ------------------------------------------------------------------------

struct Shot {
  int w = 0, h = 0;
  std::vector<DWORD> px;  // 0x00RRGGBB
  DWORD At(int x, int y) const { return (x >= 0 && y >= 0 && x < w && y < h) ? px[y * w + x] & 0xFFFFFF : 0; }
};

inline Shot Grab(HWND hwnd) {
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Shot s;
  RECT rc;
  GetClientRect(hwnd, &rc);
  POINT o{0, 0};
  ClientToScreen(hwnd, &o);
  s.w = rc.right;
  s.h = rc.bottom;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, s.w, s.h);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, s.w, s.h, screen, o.x, o.y, SRCCOPY);
  SelectObject(mem, old);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = s.w;
  bi.bmiHeader.biHeight = -s.h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  s.px.resize(static_cast<size_t>(s.w) * s.h);
  GetDIBits(mem, bmp, 0, s.h, s.px.data(), &bi, DIB_RGB_COLORS);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return s;
}

inline int R(DWORD c) { return (c >> 16) & 0xFF; }
inline int G(DWORD c) { return (c >> 8) & 0xFF; }
inline int B(DWORD c) { return c & 0xFF; }
inline bool Near(DWORD c, int r, int g, int b, int tol = 60) {
  return std::abs(R(c) - r) <= tol && std::abs(G(c) - g) <= tol && std::abs(B(c) - b) <= tol;
}
inline bool Bright(DWORD c) { return R(c) + G(c) + B(c) > 150; }

// Bounding box of the bright pixels between the title strip and the bottom band.
inline RECT PictureBox(const Shot& s) {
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

// Colours at the centres of the four quadrants of a box: tl, tr, bl, br.
inline std::vector<DWORD> Quadrants(const Shot& s, RECT b) {
  const int w = b.right - b.left, h = b.bottom - b.top;
  return {s.At(b.left + w / 4, b.top + h / 4), s.At(b.left + 3 * w / 4, b.top + h / 4),
          s.At(b.left + w / 4, b.top + 3 * h / 4), s.At(b.left + 3 * w / 4, b.top + 3 * h / 4)};
}

// The tip icon's colour, near the top of the icon's disc (the icon sits in
// the upper half of the centred tip box; its mark leaves that spot alone).
inline DWORD TipIconColour(HWND h) {
  const Shot s = Grab(h);
  return s.At(s.w / 2, s.h / 2 - S(42));
}
inline bool TipGone(HWND h) {
  return WaitFor([&] {
    const DWORD c = TipIconColour(h);
    return !Near(c, 0x2E, 0xC2, 0x6A, 40) && !Near(c, 0xFF, 0xA7, 0x26, 40) && !Near(c, 0xF0, 0x4B, 0x4B, 40);
  }, 5000);
}
inline bool SavePng(HWND wnd, const std::wstring& path);
inline std::wstring ArtifactFolder();
inline bool TipShows(HWND h, int r, int g, int b) {
  const bool shown = WaitFor([&] { return Near(TipIconColour(h), r, g, b, 40); }, 3000);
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
  const POINT p = ClientToScreenPt(h, c.cx / 2, c.cy - S(20));
  MouseAt(p.x, p.y - 3);
  MouseAt(p.x, p.y);
  WaitFor([&] { return Near(Grab(h).At(S(5), c.cy - S(5)), 0x28, 0x28, 0x28, 6); }, 3000);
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
  ClickClient(h, at.x, at.y);
  // Off the bottom band: the toolbar hides and leaves the picture alone on screen.
  const POINT off = ClientToScreenPt(h, ClientSize(h).cx / 2, S(20));
  MouseAt(off.x, off.y);
  WaitFor([&] { return !Near(Grab(h).At(S(5), ClientSize(h).cy - S(5)), 0x28, 0x28, 0x28, 6); }, 3000);
}

// ---- The clipboard -------------------------------------------------------------------

struct ClipPicture {
  int w = 0, h = 0;
  std::vector<DWORD> px;
  DWORD At(int x, int y) const { return px[y * w + x] & 0xFFFFFF; }
};

inline bool ReadClipboardBitmap(ClipPicture& out) {
  // The viewer may still hold the clipboard for a moment.
  if (!WaitFor([] { return OpenClipboard(nullptr) != FALSE; }, 3000)) return false;
  bool ok = false;
  if (HBITMAP bmp = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))) {
    BITMAP bm{};
    GetObjectW(bmp, sizeof bm, &bm);
    out.w = bm.bmWidth;
    out.h = bm.bmHeight;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = out.w;
    bi.bmiHeader.biHeight = -out.h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    out.px.resize(static_cast<size_t>(out.w) * out.h);
    HDC dc = GetDC(nullptr);
    ok = GetDIBits(dc, bmp, 0, out.h, out.px.data(), &bi, DIB_RGB_COLORS) == out.h;
    ReleaseDC(nullptr, dc);
  }
  CloseClipboard();
  return ok;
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
    EXPECT_TRUE(WaitFor([] { return CountViewers() == 0; })) << "a viewer window stayed";
  }

  void Answer(const std::string& url, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(g_host.m);
    g_host.answers[url] = bytes;
  }
  // Opens a list and waits for its window (and, when given, the picture).
  HWND Open(const std::string& json, bool waitPicture = true) {
    EXPECT_TRUE(A().open(json.c_str(), ""));
    HWND h = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (h = ViewerWindow()) != nullptr; })) << json;
    if (h && waitPicture) {
      EXPECT_TRUE(WaitFor([&] { return PictureBox(Grab(h)).right > 0; }));
    }
    if (h) Focus(h);
    return h;
  }

  static inline ULONG_PTR gdiplus_ = 0;
};


inline bool SavePng(HWND wnd, const std::wstring& path) {
  return zq::SaveScreenAreaPng(zq::ScreenAreaAround(wnd), path);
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
  if (!WaitFor([&] { return (dlg = FindWindowW(L"#32770", L"\u53e6\u5b58\u4e3a")) != nullptr; })) return false;
  Sleep(300);
  // The file-name box of the Explorer-style dialog (a combo box, or an edit on older styles).
  if (!SetDlgItemTextW(dlg, 0x47c, path.c_str())) SetDlgItemTextW(dlg, 0x480, path.c_str());
  PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return WaitFor([&] { return !IsWindow(dlg); });
}

}  // namespace viewer_test
