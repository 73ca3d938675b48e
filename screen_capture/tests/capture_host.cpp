#include "capture_host.h"

#include <memory>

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

VirtualRect VirtualScreen() {
  return VirtualRect{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                     GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void Pump(int ms) {
  DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  } while (static_cast<int>(end - GetTickCount()) > 0);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  DWORD end = GetTickCount() + static_cast<DWORD>(timeoutMs);
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    if (static_cast<int>(end - GetTickCount()) <= 0) return false;
    Sleep(10);
  }
}

// ---- input ---------------------------------------------------------------------------

namespace {

void SendMouse(DWORD flags, int x = 0, int y = 0) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  if (flags & MOUSEEVENTF_ABSOLUTE) {
    VirtualRect v = VirtualScreen();
    in.mi.dx = static_cast<LONG>((static_cast<long long>(x - v.x) * 65536 + 32768) / v.w);
    in.mi.dy = static_cast<LONG>((static_cast<long long>(y - v.y) * 65536 + 32768) / v.h);
  }
  SendInput(1, &in, sizeof(in));
}

// Lets the input reach the capture thread before the next event: the capture
// window handles mouse messages in order, but drags run nested loops.
void Settle(int ms = 30) { Pump(ms); }

}  // namespace

void MoveTo(int x, int y) {
  SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK, x, y);
  PumpUntil(
      [&] {
        POINT p;
        GetCursorPos(&p);
        return p.x == x && p.y == y;
      },
      1000);
  Settle(20);
}
void LeftDown() { SendMouse(MOUSEEVENTF_LEFTDOWN); Settle(); }
void LeftUp() { SendMouse(MOUSEEVENTF_LEFTUP); Settle(); }
void RightDown() { SendMouse(MOUSEEVENTF_RIGHTDOWN); Settle(); }
void RightUp() { SendMouse(MOUSEEVENTF_RIGHTUP); Settle(); }

void Click(int x, int y) {
  MoveTo(x, y);
  LeftDown();
  LeftUp();
}

void RightClick(int x, int y) {
  MoveTo(x, y);
  RightDown();
  RightUp();
}

void DoubleClick(int x, int y) {
  MoveTo(x, y);
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  SendMouse(MOUSEEVENTF_LEFTUP);
  Pump(50);
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  SendMouse(MOUSEEVENTF_LEFTUP);
  Settle(100);
}

void Drag(POINT a, POINT b, int steps) {
  MoveTo(a.x, a.y);
  LeftDown();
  for (int i = 1; i <= steps; ++i) {
    int x = a.x + (b.x - a.x) * i / steps;
    int y = a.y + (b.y - a.y) * i / steps;
    MoveTo(x, y);
  }
  LeftUp();
}

void Key(WORD vk, bool ctrl) {
  std::vector<INPUT> in;
  auto key = [&](WORD k, bool up) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    in.push_back(i);
  };
  if (ctrl) key(VK_CONTROL, false);
  key(vk, false);
  key(vk, true);
  if (ctrl) key(VK_CONTROL, true);
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
  Settle(60);
}

void TypeText(const std::wstring& text) {
  for (wchar_t c : text) {
    INPUT in[2] = {};
    for (int i = 0; i < 2; ++i) {
      in[i].type = INPUT_KEYBOARD;
      in[i].ki.wScan = c;
      in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
    }
    SendInput(2, in, sizeof(INPUT));
    Settle(20);
  }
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

bool WaitCaptureReady(int timeoutMs) {
  bool ok = PumpUntil([] { HWND w = FindCaptureWindow(); return w && GetForegroundWindow() == w; }, timeoutMs);
  if (!ok) return false;
  // The window clicks itself once when it starts (a press and release it
  // ignores); our own input must come after that. Each round trip below
  // returns only after the capture thread went back to its message queue, so
  // a few of them see the start message handled and its input sent.
  HWND w = FindCaptureWindow();
  for (int i = 0; i < 6 && w; ++i) {
    DWORD_PTR r = 0;
    SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &r);
    Pump(20);
  }
  Pump(100);
  return FindCaptureWindow() != nullptr;
}

bool WaitCaptureGone(int timeoutMs) {
  return PumpUntil([] { return FindWindowW(L"OttelCapture", L"OttelCapture") == nullptr; }, timeoutMs);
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

Picture FromBitmap(HBITMAP bmp) {
  Picture p;
  BITMAP info{};
  if (!bmp || !GetObjectW(bmp, sizeof(info), &info)) return p;
  p.w = info.bmWidth;
  p.h = info.bmHeight;
  p.px.assign(static_cast<size_t>(p.w) * p.h, 0);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = p.w;
  bi.bmiHeader.biHeight = -p.h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, bmp, 0, p.h, p.px.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  for (uint32_t& v : p.px) v &= 0xFFFFFF;
  return p;
}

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

bool PngClsid(CLSID* clsid) {
  UINT n = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&n, &size);
  if (!size) return false;
  std::vector<BYTE> buf(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
  Gdiplus::GetImageEncoders(n, size, codecs);
  for (UINT i = 0; i < n; ++i) {
    if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

struct GdiplusOn {
  GdiplusOn() {
    Gdiplus::GdiplusStartupInput in;
    Gdiplus::GdiplusStartup(&token, &in, nullptr);
  }
  ULONG_PTR token = 0;
};
void EnsureGdiplus() { static GdiplusOn on; }

}  // namespace

Picture GrabScreen(const RECT& r) {
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY | CAPTUREBLT);
  SelectObject(mem, old);
  Picture p = FromBitmap(bmp);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return p;
}

Picture ReadClipboard() {
  Picture p;
  if (!OpenClipboard(nullptr)) return p;
  HBITMAP bmp = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  if (bmp) p = FromBitmap(bmp);
  CloseClipboard();
  return p;
}

bool ClearClipboard() {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  CloseClipboard();
  return true;
}

Picture ReadImageFile(const std::string& ansiPath) {
  EnsureGdiplus();
  Picture p;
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
  if (bmp->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &data) != Gdiplus::Ok) return Picture{};
  for (int y = 0; y < p.h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
    for (int x = 0; x < p.w; ++x) p.px[static_cast<size_t>(y) * p.w + x] = row[x] & 0xFFFFFF;
  }
  bmp->UnlockBits(&data);
  return p;
}

void SaveArtifact(const Picture& p, const std::wstring& name) {
  EnsureGdiplus();
  if (p.w <= 0 || p.h <= 0) return;
  Gdiplus::Bitmap bmp(p.w, p.h, PixelFormat32bppRGB);
  Gdiplus::Rect all(0, 0, p.w, p.h);
  Gdiplus::BitmapData data{};
  if (bmp.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppRGB, &data) != Gdiplus::Ok) return;
  for (int y = 0; y < p.h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(data.Scan0) + y * data.Stride);
    for (int x = 0; x < p.w; ++x) row[x] = 0xFF000000u | p.At(x, y);
  }
  bmp.UnlockBits(&data);
  CLSID png;
  if (!PngClsid(&png)) return;
  std::wstring path = ArtifactDir() + L"\\" + name + L".png";
  bmp.Save(path.c_str(), &png, nullptr);
}

void SaveScreenArtifact(const std::wstring& name) {
  VirtualRect v = VirtualScreen();
  SaveArtifact(GrabScreen(RECT{v.x, v.y, v.x + v.w, v.y + v.h}), name);
}

int CountPatternMismatches(const Picture& p, const RECT& r, const std::function<bool(int, int)>& skip) {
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
    VirtualRect v = VirtualScreen();
    int ox = wr.left - v.x, oy = wr.top - v.y;  // the pattern is fixed to the virtual screen
    int w = ps.rcPaint.right - ps.rcPaint.left, h = ps.rcPaint.bottom - ps.rcPaint.top;
    if (w > 0 && h > 0) {
      std::vector<uint32_t> px(static_cast<size_t>(w) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          px[static_cast<size_t>(y) * w + x] = PatternAt(ox + ps.rcPaint.left + x, oy + ps.rcPaint.top + y);
      BITMAPINFO bi{};
      bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
      bi.bmiHeader.biWidth = w;
      bi.bmiHeader.biHeight = -h;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 32;
      bi.bmiHeader.biCompression = BI_RGB;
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
  VirtualRect v = VirtualScreen();
  HINSTANCE inst = GetModuleHandleW(nullptr);
  hwnd_ = CreateWindowExW(0, L"ZqCaptureBackdrop", L"backdrop", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, v.x, v.y,
                          v.w, v.h, nullptr, nullptr, inst, nullptr);
  // A child control at a fixed place, drawn with the pattern as well.
  child_ = CreateWindowExW(0, L"ZqCaptureBackdrop", L"child", WS_CHILD | WS_VISIBLE, 600 - (v.x < 0 ? 0 : 0),
                           200, 160, 60, hwnd_, nullptr, inst, nullptr);
  // A smaller top-level window above the backdrop (kept above it: there is
  // no window manager to keep an owned window over its owner).
  top_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"ZqCaptureBackdrop", L"top", WS_POPUP | WS_VISIBLE,
                         v.x + 820, v.y + 420, 200, 150, nullptr, nullptr, inst, nullptr);
  SetForegroundWindow(hwnd_);
  UpdateWindow(hwnd_);
  UpdateWindow(child_);
  UpdateWindow(top_);
  // Wait until the pattern is really on the screen.
  PumpUntil(
      [v] {
        Picture p = GrabScreen(RECT{v.x + 10, v.y + 10, v.x + 14, v.y + 14});
        return p.w == 4 && p.At(1, 2) == PatternAt(11, 12);
      },
      5000);
}

Backdrop::~Backdrop() {
  if (top_) DestroyWindow(top_);
  if (hwnd_) DestroyWindow(hwnd_);
  Pump(50);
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
