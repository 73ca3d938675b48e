#include "capture_host.h"

#include <memory>

#include "common/win/dib.h"
#include "common/win/scoped.h"

namespace zct {

namespace {
template <class T>
T Bind(HMODULE dll, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}
}  // namespace

const Api& LoadApi() {
  static Api api;
  static bool loaded = false;
  if (loaded) return api;
  loaded = true;
  api.dll = LoadLibraryW(L"ZenqoCapture.dll");
  if (!api.dll) return api;
  api.init = Bind<InitScreenCaptureFn>(api.dll, "InitScreenCapture");
  api.autoSave = Bind<SetCaptureAutoSaveFn>(api.dll, "SetCaptureAutoSave");
  api.autoSavePath = Bind<SetCaptureAutoSavePathFn>(api.dll, "SetCaptureAutoSavePath");
  api.start = Bind<StartScreenCaptureFn>(api.dll, "StartScreenCapture");
  api.fn = Bind<int (*)()>(api.dll, "fnScreenCaptureWrapper");
  api.n = Bind<int*>(api.dll, "nScreenCaptureWrapper");
  return api;
}

// ---- windows -------------------------------------------------------------------------

HWND FindCaptureWindow() {
  HWND w = FindWindowW(L"OttelCapture", L"OttelCapture");
  return (w && IsWindowVisible(w)) ? w : nullptr;
}

HWND FindToolbar() {
  HWND capture = FindWindowW(L"OttelCapture", L"OttelCapture");
  if (!capture) return nullptr;
  HWND found = nullptr;
  for (HWND w = FindWindowW(L"KelvraGUI", nullptr); w; w = FindWindowExW(nullptr, w, L"KelvraGUI", nullptr)) {
    if (GetWindow(w, GW_OWNER) == capture) found = w;
  }
  return found;
}

bool ToolbarVisible() {
  HWND t = FindToolbar();
  return t && IsWindowVisible(t);
}

RECT WindowRectOf(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

namespace {
// The thread of the capture last seen ready, until it has ended.
HANDLE g_captureThread = nullptr;
DWORD g_captureThreadId = 0;

void RememberCaptureThread(HWND w) {
  const DWORD id = GetWindowThreadProcessId(w, nullptr);
  if (!id || id == g_captureThreadId) return;
  if (g_captureThread) CloseHandle(g_captureThread);
  g_captureThread = OpenThread(SYNCHRONIZE, FALSE, id);
  g_captureThreadId = g_captureThread ? id : 0;
}
}  // namespace

bool WaitCaptureReady(int timeoutMs) {
  bool ok = zq::test::WaitUntil([] { HWND w = FindCaptureWindow(); return w && GetForegroundWindow() == w; }, timeoutMs);
  if (!ok) return false;
  RememberCaptureThread(FindCaptureWindow());
  // The window clicks itself once when it starts (a press and release it
  // ignores); our own input must come after that. Each round trip below
  // returns only after the capture thread went back to its message queue, so
  // a few of them see the start message handled and its input sent.
  HWND w = FindCaptureWindow();
  for (int i = 0; i < 6 && w; ++i) {
    DWORD_PTR r = 0;
    SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &r);
    zq::test::PumpFor(20);
  }
  zq::test::PumpFor(100);
  return FindCaptureWindow() != nullptr;
}

bool WaitCaptureGone(int timeoutMs) {
  if (!zq::test::WaitUntil([] { return FindWindowW(L"OttelCapture", L"OttelCapture") == nullptr; }, timeoutMs))
    return false;
  // The window goes first; its thread then hands out the output, calls back
  // and leaves its COM apartment. Accessible objects of the toolbar that a
  // test still holds are released only after that: wine loses a call into an
  // apartment whose thread is winding down, and the caller would wait forever.
  if (g_captureThread) {
    const bool ended =
        zq::test::WaitUntil([] { return WaitForSingleObject(g_captureThread, 0) == WAIT_OBJECT_0; }, timeoutMs);
    if (!ended) return false;
    CloseHandle(g_captureThread);
    g_captureThread = nullptr;
    g_captureThreadId = 0;
  }
  return true;
}

POINT ToolbarButton(int index, int scale) {
  RECT r = WindowRectOf(FindToolbar());
  return POINT{r.left + (6 + 44 * index + 22) * scale, r.top + 22 * scale};
}

// ---- pictures --------------------------------------------------------------------------

uint32_t PatternAt(int x, int y) {
  unsigned r = static_cast<unsigned>(x * 7 + y * 3) & 0xFF;
  unsigned g = static_cast<unsigned>((x ^ (y * 5)) + 40) & 0xFF;
  unsigned b = static_cast<unsigned>(x / 3 + y * 11) & 0xFF;
  return (r << 16) | (g << 8) | b;
}

namespace {

std::wstring ArtifactDir() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  p = p.substr(0, p.find_last_of(L"\\/"));
  p = p.substr(0, p.find_last_of(L"\\/"));
  p += L"\\artifacts";
  CreateDirectoryW(p.c_str(), nullptr);
  p += L"\\screen_capture";
  CreateDirectoryW(p.c_str(), nullptr);
  return p;
}

// GDI+ for the life of the test program (decoding files, saving
// artifacts); never shut down while the capture's threads may still draw.
void EnsureGdiplus() { static const auto* on = new zq::ScopedGdiplus; (void)on; }

}  // namespace

zq::test::Pixels ReadImageFile(const std::string& ansiPath) {
  EnsureGdiplus();
  zq::test::Pixels p;
  int n = MultiByteToWideChar(CP_ACP, 0, ansiPath.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansiPath.c_str(), -1, wide.data(), n);
  std::unique_ptr<Gdiplus::Bitmap> bmp(Gdiplus::Bitmap::FromFile(wide.c_str()));
  if (!bmp || bmp->GetLastStatus() != Gdiplus::Ok) return p;
  p.w = static_cast<int>(bmp->GetWidth());
  p.h = static_cast<int>(bmp->GetHeight());
  p.px.resize(static_cast<size_t>(p.w) * p.h);
  Gdiplus::Rect all(0, 0, p.w, p.h);
  Gdiplus::BitmapData data{};
  if (bmp->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &data) != Gdiplus::Ok) return zq::test::Pixels{};
  for (int y = 0; y < p.h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
    for (int x = 0; x < p.w; ++x) p.px[static_cast<size_t>(y) * p.w + x] = row[x] & 0xFFFFFF;
  }
  bmp->UnlockBits(&data);
  return p;
}

void SaveArtifact(const zq::test::Pixels& p, const std::wstring& name) {
  EnsureGdiplus();
  zq::test::SavePng(p, ArtifactDir() + L"\\" + name + L".png");
}

void SaveScreenArtifact(const std::wstring& name) { SaveArtifact(zq::test::GrabScreen(zq::test::VirtualScreen()), name); }

int CountPatternMismatches(const zq::test::Pixels& p, const RECT& r, const std::function<bool(int, int)>& skip) {
  int bad = 0;
  if (p.w != r.right - r.left || p.h != r.bottom - r.top) return -1;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      int vx = r.left + x, vy = r.top + y;
      if (skip && skip(vx, vy)) continue;
      if (p.At(x, y) != PatternAt(vx, vy)) ++bad;
    }
  return bad;
}

// ---- backdrop ----------------------------------------------------------------------------

namespace {

LRESULT CALLBACK BackdropProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    const RECT v = zq::test::VirtualScreen();
    int ox = wr.left - v.left, oy = wr.top - v.top;  // the pattern is fixed to the virtual screen
    int w = ps.rcPaint.right - ps.rcPaint.left, h = ps.rcPaint.bottom - ps.rcPaint.top;
    if (w > 0 && h > 0) {
      std::vector<uint32_t> px(static_cast<size_t>(w) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          px[static_cast<size_t>(y) * w + x] = PatternAt(ox + ps.rcPaint.left + x, oy + ps.rcPaint.top + y);
      const BITMAPINFO bi = zq::TopDownBitmapInfo(w, h);
      SetDIBitsToDevice(dc, ps.rcPaint.left, ps.rcPaint.top, w, h, 0, 0, 0, h, px.data(), &bi, DIB_RGB_COLORS);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterBackdrop() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSW wc{};
  wc.lpfnWndProc = BackdropProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"ZqCaptureBackdrop";
  RegisterClassW(&wc);
}

}  // namespace

Backdrop::Backdrop() {
  RegisterBackdrop();
  const RECT v = zq::test::VirtualScreen();
  HINSTANCE inst = GetModuleHandleW(nullptr);
  hwnd_ = CreateWindowExW(0, L"ZqCaptureBackdrop", L"backdrop", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, v.left,
                          v.top, v.right - v.left, v.bottom - v.top, nullptr, nullptr, inst, nullptr);
  // A child control at a fixed place, drawn with the pattern as well.
  child_ = CreateWindowExW(0, L"ZqCaptureBackdrop", L"child", WS_CHILD | WS_VISIBLE, 600, 200, 160, 60, hwnd_,
                           nullptr, inst, nullptr);
  // A smaller top-level window above the backdrop (kept above it: there is
  // no window manager to keep an owned window over its owner).
  top_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"ZqCaptureBackdrop", L"top", WS_POPUP | WS_VISIBLE,
                         v.left + 820, v.top + 420, 200, 150, nullptr, nullptr, inst, nullptr);
  SetForegroundWindow(hwnd_);
  UpdateWindow(hwnd_);
  UpdateWindow(child_);
  UpdateWindow(top_);
  // Wait until the pattern is really on the screen.
  zq::test::WaitUntil(
      [v] {
        zq::test::Pixels p = zq::test::GrabScreen(RECT{v.left + 10, v.top + 10, v.left + 14, v.top + 14});
        return p.w == 4 && p.At(1, 2) == PatternAt(11, 12);
      },
      5000);
}

Backdrop::~Backdrop() {
  if (top_) DestroyWindow(top_);
  if (hwnd_) DestroyWindow(hwnd_);
  zq::test::PumpFor(50);
}

// ---- host ---------------------------------------------------------------------------------

namespace {
HostLog g_log;
constexpr UINT kProbeMessage = WM_APP + 78;

LRESULT CALLBACK NotifyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kNotifyMessage) {
    if (wParam == 1 && lParam == 1) ++g_log.notifications;
    return 0;
  }
  if (msg == kProbeMessage) {
    // Sent by the callback: was the notification posted before it?
    MSG m;
    bool queued = PeekMessageW(&m, hwnd, kNotifyMessage, kNotifyMessage, PM_NOREMOVE) != FALSE;
    return (g_log.notifications > 0 || queued) ? 1 : 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}
}  // namespace

HostLog& Log() { return g_log; }
void ResetLog() {
  g_log = HostLog{};
  g_otherCalls = 0;
}

int g_otherCalls = 0;

HWND NotifyWindow() {
  static HWND w = nullptr;
  if (w) return w;
  WNDCLASSW wc{};
  wc.lpfnWndProc = NotifyProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZqCaptureHostNotify";
  RegisterClassW(&wc);
  w = CreateWindowExW(0, L"ZqCaptureHostNotify", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  return w;
}

void DoneCallback(std::string path) {
  DWORD_PTR answer = 0;
  if (HWND w = NotifyWindow())
    SendMessageTimeoutW(w, kProbeMessage, 0, 0, SMTO_NORMAL, 5000, &answer);
  g_log.notifiedBeforeCallback = g_log.callbacks == 0 && answer == 1;
  g_log.path = path;
  ++g_log.callbacks;
}

void OtherCallback(std::string path) {
  ++g_otherCalls;
  g_log.path = path;
}

int Start(const char* output, CaptureDoneCallback done, HWND notify, UINT message) {
  const Api& api = LoadApi();
  if (!api.start) return -100;
  return api.start(ZENQO_CAPTURE_ACCESS, output, done, notify, message);
}

std::string MakeTempFolder(const char* name) {
  char tmp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, tmp);
  std::string base = std::string(tmp) + "zq_capture_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(base.c_str(), nullptr);
  std::string dir = base + "\\" + name;
  CreateDirectoryA(dir.c_str(), nullptr);
  // Empty it: a folder of an earlier run may hold files.
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((dir + "\\" + fd.cFileName).c_str());
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  return dir;
}

}  // namespace zct
