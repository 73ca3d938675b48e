// Pictoscope benchmark: open-to-first-paint of an 8000 x 6000 JPEG against
// plain GDI+ decoding and drawing the same bytes once, one zoom step's
// repaint, peak memory, and the frame delays an animated GIF really plays at.
//
//   pictoscope_bench.exe [rounds=5]
//
// The program makes its own pictures (the JPEG with the GDI+ encoder, in a
// child process so that drawing it does not count towards this process's
// peak memory), loads Pictoscope.dll by file name as the browser does and
// answers its request for bytes from memory. What it times it reads back
// from the screen: the picture's pixels in the viewer's client area.
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>
#include <psapi.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/win/dib.h"
#include "common/win/image_encoder.h"
#include "include/pictoscope.h"

namespace {

constexpr int kJpegW = 8000, kJpegH = 6000;
// The disc in the middle of the JPEG: the colour the first paint is known by.
constexpr int kDiscR = 230, kDiscG = 20, kDiscB = 200;

// ---- Clock, files, memory ----------------------------------------------------------

double NowMs() {
  static LARGE_INTEGER freq = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
}

std::string ReadFileBytes(const std::wstring& path) {
  std::string out;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return out;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
  CloseHandle(h);
  return out;
}

double MiB(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

PROCESS_MEMORY_COUNTERS Memory() {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  return pmc;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string List(const std::vector<double>& v) {
  std::string s;
  char buf[32];
  for (double x : v) {
    snprintf(buf, sizeof buf, "%s%.0f", s.empty() ? "" : " ", x);
    s += buf;
  }
  return s;
}

// ---- Making the pictures -------------------------------------------------------------

// A photo-sized picture with detail everywhere, written pixel by pixel (GDI+
// fills of this size are slow under wine): a diagonal gradient, rings,
// a checker of tiles with their own tint, and the disc in the middle.
bool MakeJpeg(const std::wstring& path) {
  Gdiplus::Bitmap bmp(kJpegW, kJpegH, PixelFormat24bppRGB);
  if (bmp.GetLastStatus() != Gdiplus::Ok) return false;
  Gdiplus::Rect all(0, 0, kJpegW, kJpegH);
  Gdiplus::BitmapData data;
  if (bmp.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat24bppRGB, &data) != Gdiplus::Ok) return false;
  const int cx = kJpegW / 2, cy = kJpegH / 2;
  for (int y = 0; y < kJpegH; ++y) {
    BYTE* p = static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
    for (int x = 0; x < kJpegW; ++x, p += 3) {
      int r = 20 + 230 * x / kJpegW, g = 60 + 140 * y / kJpegH, b = 140 - 50 * (x + y) / (kJpegW + kJpegH);
      const long long dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
      if (d2 <= 1100LL * 1100) {
        r = kDiscR, g = kDiscG, b = kDiscB;
        // Dark lines across the disc too: zoomed in until the disc fills the
        // window, each step still changes what the middle row shows.
        if (((x ^ y) & 63) < 3) r = g = b = 30;
      } else {
        const int tile = (x / 250 + y / 250) & 1, tint = ((x / 250) * 37 + (y / 250) * 91) % 64;
        if (tile) r = (r + tint * 2) / 2, g = (g + 255 - tint * 3) / 2;
        if (((x ^ y) & 63) < 3) b = 255 - b;  // fine grid lines: detail for the decoder
        const long long ring = (d2 / 4096) % 64;
        if (ring < 6) r = g = b = 240;
      }
      p[0] = static_cast<BYTE>(std::clamp(b, 0, 255));
      p[1] = static_cast<BYTE>(std::clamp(g, 0, 255));
      p[2] = static_cast<BYTE>(std::clamp(r, 0, 255));
    }
  }
  bmp.UnlockBits(&data);
  CLSID jpeg;
  if (!zq::FindImageEncoder(L"image/jpeg", &jpeg)) return false;
  Gdiplus::EncoderParameters params;
  ULONG quality = 90;
  params.Count = 1;
  params.Parameter[0].Guid = Gdiplus::EncoderQuality;
  params.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
  params.Parameter[0].NumberOfValues = 1;
  params.Parameter[0].Value = &quality;
  return bmp.Save(path.c_str(), &jpeg, &params) == Gdiplus::Ok;
}

// GIF image data with 9-bit codes only: a clear code before every run of 254
// literals keeps the decoder's table from ever needing a wider code.
std::string GifPixels(const std::vector<BYTE>& indices) {
  std::string packed;
  unsigned acc = 0;
  int bits = 0;
  auto put = [&](unsigned code) {
    acc |= code << bits;
    bits += 9;
    while (bits >= 8) {
      packed += static_cast<char>(acc & 0xFF);
      acc >>= 8;
      bits -= 8;
    }
  };
  for (size_t i = 0; i < indices.size(); ++i) {
    if (i % 254 == 0) put(256);
    put(indices[i]);
  }
  put(257);
  if (bits) packed += static_cast<char>(acc & 0xFF);
  std::string out(1, '\x08');  // minimum code size
  for (size_t i = 0; i < packed.size(); i += 255) {
    const size_t n = std::min<size_t>(255, packed.size() - i);
    out += static_cast<char>(n);
    out.append(packed, i, n);
  }
  out += '\0';
  return out;
}

struct GifFrame {
  BYTE r, g, b;
  unsigned delay;  // hundredths of a second, as stored
};

// An endlessly looping GIF of solid frames, one colour each.
std::string MakeGif(int w, int h, const std::vector<GifFrame>& frames) {
  auto le16 = [](std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  std::string g = "GIF89a";
  le16(g, static_cast<unsigned>(w));
  le16(g, static_cast<unsigned>(h));
  g += static_cast<char>(0xF7);  // global table of 256 colours
  g += '\0';
  g += '\0';
  for (int i = 0; i < 256; ++i) {
    const bool used = i < static_cast<int>(frames.size());
    g += static_cast<char>(used ? frames[i].r : 0);
    g += static_cast<char>(used ? frames[i].g : 0);
    g += static_cast<char>(used ? frames[i].b : 0);
  }
  g += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
  le16(g, 0);  // loop forever
  g += '\0';
  for (size_t f = 0; f < frames.size(); ++f) {
    g += "\x21\xF9\x04";
    g += '\0';
    le16(g, frames[f].delay);
    g += '\0';
    g += '\0';
    g += ',';
    le16(g, 0);
    le16(g, 0);
    le16(g, static_cast<unsigned>(w));
    le16(g, static_cast<unsigned>(h));
    g += '\0';
    g += GifPixels(std::vector<BYTE>(static_cast<size_t>(w) * h, static_cast<BYTE>(f)));
  }
  g += ';';
  return g;
}

// ---- The library, bound by name ---------------------------------------------------------

struct Api {
  HMODULE dll = nullptr;
  openPictoscope_t open = nullptr;
  closePictoscope_t close = nullptr;
  setGetPicDataFun_t setGetPicData = nullptr;
  onGetPicData_t onGetPicData = nullptr;
} g_api;

template <class T>
bool Bind(const char* name, T& slot) {
  slot = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(g_api.dll, name)));
  return slot != nullptr;
}

// The host's answer: the bytes of the one picture, given right away.
const std::string* g_answer = nullptr;
double g_requestedAt = 0;

int PICTOSCOPE_CALL HostGetPicData(int index, const char* url) {
  if (g_requestedAt == 0) g_requestedAt = NowMs();
  if (g_answer) g_api.onGetPicData(index, url, g_answer->data(), static_cast<int>(g_answer->size()));
  return 0;
}

// ---- Windows and pixels -----------------------------------------------------------------

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

template <class F>
bool WaitFor(F done, double ms, DWORD sleepMs = 1) {
  const double start = NowMs();
  for (;;) {
    Pump();
    if (done()) return true;
    if (NowMs() - start > ms) return done();
    Sleep(sleepMs);
  }
}

HWND ViewerWindow() {
  HWND h = FindWindowW(L"PictoscopeMainDlg", nullptr);
  return h && IsWindowVisible(h) ? h : nullptr;
}

SIZE ClientSize(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  return SIZE{r.right, r.bottom};
}

// One row of the window's client area as the screen shows it (0x00RRGGBB).
std::vector<DWORD> Row(HWND hwnd, int y, int x0 = 0, int width = -1) {
  const SIZE c = ClientSize(hwnd);
  if (width < 0) width = c.cx - x0;
  std::vector<DWORD> px;
  if (width <= 0 || y < 0 || y >= c.cy) return px;
  POINT o{x0, y};
  ClientToScreen(hwnd, &o);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  const BITMAPINFO bi = zq::TopDownBitmapInfo(width, 1);
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bmp) {
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, width, 1, screen, o.x, o.y, SRCCOPY);
    GdiFlush();
    const DWORD* p = static_cast<const DWORD*>(bits);
    px.assign(p, p + width);
    for (DWORD& v : px) v &= 0xFFFFFF;
    SelectObject(mem, old);
    DeleteObject(bmp);
  }
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return px;
}

bool Near(DWORD c, int r, int g, int b, int tol) {
  return std::abs(static_cast<int>((c >> 16) & 0xFF) - r) <= tol &&
         std::abs(static_cast<int>((c >> 8) & 0xFF) - g) <= tol && std::abs(static_cast<int>(c & 0xFF) - b) <= tol;
}

int CountNear(const std::vector<DWORD>& row, int r, int g, int b, int tol = 40) {
  return static_cast<int>(std::count_if(row.begin(), row.end(), [&](DWORD c) { return Near(c, r, g, b, tol); }));
}

int Differences(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
  if (a.size() != b.size()) return static_cast<int>(std::max(a.size(), b.size()));
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// One notch of the wheel, as the mouse sends it, with the pointer at `at`.
void WheelUp(POINT at) {
  SetCursorPos(at.x, at.y);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_WHEEL;
  in.mi.mouseData = WHEEL_DELTA;
  SendInput(1, &in, sizeof in);
}

bool WaitNoViewer() {
  return WaitFor([] { return FindWindowW(L"PictoscopeMainDlg", nullptr) == nullptr; }, 15000, 5);
}

std::string Description(const char* url) {
  return std::string("{\"c_index\":0,\"pics\":[{\"l_url\":\"") + url + "\",\"o_url\":\"" + url +
         "?full\",\"type\":1,\"can_send\":true}]}";
}

// ---- The measures ---------------------------------------------------------------------

// Plain GDI+: a bitmap from the bytes, drawn once fitted into a memory DC of
// the viewer's client size.
double BaselineOnce(const std::string& bytes, SIZE area, bool bicubic = false) {
  const double t0 = NowMs();
  IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  if (!stream) return -1;
  double took = -1;
  {
    Gdiplus::Bitmap picture(stream);
    if (picture.GetLastStatus() == Gdiplus::Ok) {
      HDC screen = GetDC(nullptr);
      HDC mem = CreateCompatibleDC(screen);
      HBITMAP target = CreateCompatibleBitmap(screen, area.cx, area.cy);
      HGDIOBJ old = SelectObject(mem, target);
      {
        Gdiplus::Graphics g(mem);
        if (bicubic) {
          g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
          g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        }
        const double s = std::min(static_cast<double>(area.cx) / picture.GetWidth(),
                                  static_cast<double>(area.cy) / picture.GetHeight());
        const int w = static_cast<int>(picture.GetWidth() * s), h = static_cast<int>(picture.GetHeight() * s);
        g.DrawImage(&picture, Gdiplus::Rect((area.cx - w) / 2, (area.cy - h) / 2, w, h));
      }
      GdiFlush();
      took = NowMs() - t0;
      SelectObject(mem, old);
      DeleteObject(target);
      DeleteDC(mem);
      ReleaseDC(nullptr, screen);
    }
  }
  stream->Release();
  return took;
}

struct ViewerRound {
  double request = -1, window = -1, firstPaint = -1, zoomPaint = -1;
  double longestStall = -1;  // longest wait for the window to answer a message while the picture opened
  double zoomStall = -1;     // the same during ten zoom steps
  double tenZooms = -1;      // ten wheel steps, each to its repaint
  int stepsSeen = 0;         // of the ten, the steps whose repaint was seen
  SIZE client{0, 0};
};

// openPictoscope to the disc on screen, then one wheel step up to the next
// change of the middle row, then close.
ViewerRound ViewerOnce(const std::string& bytes) {
  ViewerRound r;
  g_answer = &bytes;
  g_requestedAt = 0;
  const std::string json = Description("https://bench.test/big.jpg");
  HWND h = nullptr;
  const double t0 = NowMs();
  if (!g_api.open(json.c_str(), "")) return r;
  // Once the window exists, a second thread keeps asking it an empty message:
  // the longest wait for an answer is how long the window was frozen.
  std::atomic<bool> stop{false};
  std::atomic<HWND> probed{nullptr};
  std::atomic<double> stall{0};
  std::thread prober([&] {
    while (!stop) {
      HWND w = probed;
      if (!w) {
        Sleep(1);
        continue;
      }
      DWORD_PTR result = 0;
      const double s0 = NowMs();
      SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result);
      const double took = NowMs() - s0;
      if (took > stall) stall = took;
      Sleep(1);
    }
  });
  // The prober stops on every way out.
  struct StopProber {
    std::atomic<bool>& stop;
    std::thread& t;
    ~StopProber() {
      stop = true;
      if (t.joinable()) t.join();
    }
  } stopProber{stop, prober};
  const bool shown = WaitFor(
      [&] {
        if (!h && (h = ViewerWindow()) != nullptr) {
          r.window = NowMs() - t0;
          probed = h;
        }
        if (!h) return false;
        const SIZE c = ClientSize(h);
        return CountNear(Row(h, c.cy / 2), kDiscR, kDiscG, kDiscB) >= 20;
      },
      60000);
  if (shown) r.firstPaint = NowMs() - t0;
  if (g_requestedAt) r.request = g_requestedAt - t0;
  r.longestStall = stall;
  if (!shown || !h) {
    g_api.close();
    WaitNoViewer();
    return r;
  }
  r.client = ClientSize(h);
  // Let any follow-up paints (strip thumbnail, toolbar) settle before the zoom.
  std::vector<DWORD> before = Row(h, r.client.cy / 2);
  WaitFor(
      [&] {
        Sleep(150);
        std::vector<DWORD> now = Row(h, r.client.cy / 2);
        const bool same = now == before;
        before = std::move(now);
        return same;
      },
      5000, 0);
  POINT mid{r.client.cx / 2, r.client.cy / 2};
  ClientToScreen(h, &mid);
  const double t1 = NowMs();
  SetForegroundWindow(h);
  SetCursorPos(mid.x, mid.y);
  WheelUp(mid);
  if (WaitFor([&] { return Differences(Row(h, r.client.cy / 2), before) >= 20; }, 30000)) {
    r.zoomPaint = NowMs() - t1;
    r.stepsSeen = 1;
  }
  // Nine more steps, each to its repaint, the window probed throughout.
  stall = 0;
  bool zoomed = r.zoomPaint >= 0;
  for (int i = 0; zoomed && i < 9; ++i) {
    before = Row(h, r.client.cy / 2);
    WheelUp(mid);
    zoomed = WaitFor([&] { return Differences(Row(h, r.client.cy / 2), before) >= 20; }, 30000);
    if (zoomed) ++r.stepsSeen;
  }
  if (zoomed) r.tenZooms = NowMs() - t1;
  r.zoomStall = stall;
  g_api.close();
  WaitNoViewer();
  return r;
}

// The GIF's frames as the screen shows them: the middle pixel sampled
// continuously, each colour's time on screen between two changes.
void MeasureGif() {
  const std::vector<GifFrame> frames = {{220, 30, 30, 0}, {30, 200, 40, 5}, {40, 60, 220, 20}};
  const std::string gif = MakeGif(240, 160, frames);
  g_answer = &gif;
  const std::string json = Description("https://bench.test/anim.gif");
  if (!g_api.open(json.c_str(), "")) {
    printf("gif: the viewer did not open\n");
    return;
  }
  HWND h = nullptr;
  auto colourAt = [&](DWORD c) {
    for (size_t i = 0; i < frames.size(); ++i)
      if (Near(c, frames[i].r, frames[i].g, frames[i].b, 40)) return static_cast<int>(i);
    return -1;
  };
  POINT p{};
  const bool playing = WaitFor(
      [&] {
        if (!h) h = ViewerWindow();
        if (!h) return false;
        const SIZE c = ClientSize(h);
        p = POINT{c.cx / 2, c.cy / 2};
        const std::vector<DWORD> row = Row(h, p.y, p.x, 1);
        return !row.empty() && colourAt(row[0]) >= 0;
      },
      20000, 5);
  if (!playing) {
    printf("gif: no frame seen\n");
    g_api.close();
    WaitNoViewer();
    return;
  }
  std::vector<std::vector<double>> shown(frames.size());
  int current = -1;
  double since = 0;
  const double end = NowMs() + 4000;
  while (NowMs() < end) {
    const std::vector<DWORD> row = Row(h, p.y, p.x, 1);
    const double t = NowMs();
    const int f = row.empty() ? -1 : colourAt(row[0]);
    if (f >= 0 && f != current) {
      if (current >= 0 && since > 0) shown[current].push_back(t - since);
      since = current >= 0 ? t : 0;  // the first colour seen is caught midway: not counted
      current = f;
    }
    Pump();
    Sleep(1);
  }
  g_api.close();
  WaitNoViewer();
  for (size_t i = 0; i < frames.size(); ++i) {
    const unsigned stored = frames[i].delay;
    const unsigned expected = stored == 0 ? 100 : stored * 10;
    printf("gif frame %zu: stored %u/100 s, expected %u ms, measured median %.0f ms over %zu showings (%s)\n", i,
           stored, expected, Median(shown[i]), shown[i].size(), List(shown[i]).c_str());
  }
}

std::wstring TempFolder() {
  wchar_t buf[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, buf);
  std::wstring dir = std::wstring(buf) + L"pictoscope_bench_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

// Runs this program again with the given arguments and waits for it.
DWORD RunChild(const std::wstring& args) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring cmd = L"\"" + std::wstring(self) + L"\" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD rc = 1;
  GetExitCodeProcess(pi.hProcess, &rc);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return rc;
}

int Main(int argc, wchar_t** argv) {
  // Children: "make <file>" draws the JPEG; "baseline-memory <file> <w> <h>"
  // reports the peak of one plain decode and draw in a process of its own.
  if (argc >= 3 && wcscmp(argv[1], L"make") == 0) {
    const double t0 = NowMs();
    if (!MakeJpeg(argv[2])) return 1;
    printf("made the %d x %d JPEG in %.0f ms\n", kJpegW, kJpegH, NowMs() - t0);
    return 0;
  }
  if (argc >= 5 && wcscmp(argv[1], L"baseline-memory") == 0) {
    const std::string bytes = ReadFileBytes(argv[2]);
    const SIZE area{_wtoi(argv[3]), _wtoi(argv[4])};
    const double before = MiB(Memory().PeakWorkingSetSize);
    if (BaselineOnce(bytes, area) < 0) return 1;
    printf("peak working set, plain GDI+: %.0f MiB before, %.0f MiB after one decode and draw\n", before,
           MiB(Memory().PeakWorkingSetSize));
    return 0;
  }

  const int rounds = argc >= 2 ? std::max(1, _wtoi(argv[1])) : 5;
  const std::wstring dir = TempFolder();
  const std::wstring jpegPath = dir + L"big.jpg";
  if (RunChild(L"make \"" + jpegPath + L"\"") != 0) {
    printf("could not make the JPEG\n");
    return 1;
  }
  const std::string jpeg = ReadFileBytes(jpegPath);
  if (jpeg.empty()) return 1;
  printf("picture: %d x %d JPEG, %.1f MiB\n", kJpegW, kJpegH, MiB(jpeg.size()));

  const double peakStart = MiB(Memory().PeakWorkingSetSize);
  double t0 = NowMs();
  g_api.dll = LoadLibraryW(L"Pictoscope.dll");
  const double loadMs = NowMs() - t0;
  if (!g_api.dll || !Bind("openPictoscope", g_api.open) || !Bind("closePictoscope", g_api.close) ||
      !Bind("setGetPicDataFun", g_api.setGetPicData) || !Bind("onGetPicData", g_api.onGetPicData)) {
    printf("Pictoscope.dll did not load\n");
    return 1;
  }
  g_api.setGetPicData(HostGetPicData);
  printf("LoadLibrary(Pictoscope.dll): %.1f ms\n", loadMs);

  // The first open of the process, cold (window class, skin, codecs).
  const ViewerRound cold = ViewerOnce(jpeg);
  if (cold.firstPaint < 0) {
    printf("the viewer never painted the picture\n");
    return 1;
  }
  const PROCESS_MEMORY_COUNTERS afterCold = Memory();
  printf("first open in the process: request %.0f ms, window %.0f ms, first paint %.0f ms (window frozen up to %.0f ms), "
         "zoom repaint %.0f ms; client %ld x %ld\n",
         cold.request, cold.window, cold.firstPaint, cold.longestStall, cold.zoomPaint, cold.client.cx, cold.client.cy);
  printf("peak working set, Pictoscope: %.0f MiB before, %.0f MiB after open, paint and zoom; %.0f MiB in use after close\n",
         peakStart, MiB(afterCold.PeakWorkingSetSize), MiB(afterCold.WorkingSetSize));
  {
    wchar_t args[MAX_PATH + 64];
    swprintf(args, sizeof args / sizeof args[0], L"baseline-memory \"%ls\" %ld %ld", jpegPath.c_str(),
             cold.client.cx, cold.client.cy);
    if (RunChild(args) != 0) printf("baseline memory child failed\n");
  }
  fflush(stdout);

  std::vector<double> base, hq, paint, zoom, ratio, window, stalls, zoomStalls, afterClose;
  for (int i = 0; i < rounds; ++i) {
    const double b = BaselineOnce(jpeg, cold.client);
    const double bq = BaselineOnce(jpeg, cold.client, true);
    const double inUseBefore = MiB(Memory().WorkingSetSize);
    const ViewerRound v = ViewerOnce(jpeg);
    const double inUseAfter = MiB(Memory().WorkingSetSize);
    printf("round %d: plain GDI+ %.0f ms (bicubic %.0f ms), Pictoscope first paint %.0f ms (window %.0f ms), "
           "window frozen up to %.0f ms; zoom repaint %.0f ms, ten zoom steps %.0f ms (%d of 10 repaints seen; window "
           "frozen up to %.0f ms); %.0f MiB in use before open, %.0f MiB after close (%+.0f)\n",
           i + 1, b, bq, v.firstPaint, v.window, v.longestStall, v.zoomPaint, v.tenZooms, v.stepsSeen, v.zoomStall,
           inUseBefore,
           inUseAfter, inUseAfter - inUseBefore);
    if (v.longestStall >= 0) stalls.push_back(v.longestStall);
    if (v.zoomStall >= 0) zoomStalls.push_back(v.zoomStall);
    afterClose.push_back(inUseAfter - inUseBefore);
    if (bq > 0) hq.push_back(bq);
    fflush(stdout);
    if (b <= 0 || v.firstPaint <= 0) continue;
    base.push_back(b);
    paint.push_back(v.firstPaint);
    window.push_back(v.window);
    ratio.push_back(v.firstPaint / b);
    if (v.zoomPaint > 0) zoom.push_back(v.zoomPaint);
  }
  const double r = Median(ratio);
  printf("median of %zu rounds: plain GDI+ decode and draw %.0f ms\n", base.size(), Median(base));
  printf("median of %zu rounds: GDI+ decode and draw with high-quality bicubic (for reference) %.0f ms\n", hq.size(),
         Median(hq));
  printf("median of %zu rounds: Pictoscope open to first paint %.0f ms (window shown %.0f ms)\n", paint.size(),
         Median(paint), Median(window));
  printf("median of %zu rounds: first paint / plain GDI+ %.2f (rounds", ratio.size(), r);
  for (double x : ratio) printf(" %.2f", x);
  printf("), goal <= 1.5: %s\n", r <= 1.5 ? "met" : "MISSED");
  printf("median of %zu rounds: longest wait for the viewer window to answer a message while opening %.0f ms\n",
         stalls.size(), Median(stalls));
  printf("median of %zu rounds: one zoom step (wheel up) to its repaint %.0f ms\n", zoom.size(), Median(zoom));
  printf("median of %zu rounds: longest wait for the viewer window to answer a message during ten zoom steps %.0f ms\n",
         zoomStalls.size(), Median(zoomStalls));
  printf("median of %zu rounds: in use after close minus before open %+.0f MiB (goal within 20)\n", afterClose.size(),
         Median(afterClose));
  printf("peak working set at the end: %.0f MiB\n", MiB(Memory().PeakWorkingSetSize));
  fflush(stdout);

  MeasureGif();

  DeleteFileW(jpegPath.c_str());
  RemoveDirectoryW(dir.c_str());
  return 0;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return 1;
  Gdiplus::GdiplusStartupInput in;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &in, nullptr) != Gdiplus::Ok) return 1;
  const int rc = Main(argc, argv);
  Gdiplus::GdiplusShutdown(token);
  return rc;
}
