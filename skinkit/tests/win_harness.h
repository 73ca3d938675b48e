/*
 * Shared support for the kit's window tests. Pump and PumpUntil drive this thread's queue through
 * the kit's pre-translation. Open builds a TestWindow from the embedded skin, and WindowPtr
 * destroys its HWND before freeing the object. Click, Capture and PixelAt turn input and painting
 * into results a test can check. SkinKitWin starts GDI+ once per suite, which SaveAs and the kit's
 * pictures need, and resets the DPI override after each test. The zip and PNG helpers build
 * damaged inputs byte by byte, while GdiObjectCount, ThreadWindowCount and g_alive let tests watch
 * leaks and deletion times.
 */
#pragma once
// What the kit's window tests share: message pumping, a test window whose
// notifications and keys are logged, opening windows from the test skin,
// clicks, screen captures and pixels, zip and PNG pieces for damaged
// packages, handle counts, and controls that record their deletion.
#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "skinkit/win/skinkit.h"

using namespace skinkit;


namespace skinkit_test {


// Resource id of the embedded test skin: TestWindow reports it, and ResourceZip and PackageFile
// look up the same id under the ZIPRES type.
constexpr int kSkinId = 200;

// Strips the file name and then the folder holding it, so .../build/tests/x.exe gives
// .../build/artifacts. A CreateDirectoryW failure because the folder already exists is ignored.
inline std::wstring ArtifactDir() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  p = p.substr(0, p.find_last_of(L"\\/"));   // tests/
  p = p.substr(0, p.find_last_of(L"\\/"));   // build folder
  p += L"\\artifacts";
  CreateDirectoryW(p.c_str(), nullptr);
  return p;
}

// Runs the thread's messages through the kit's pre-translation for ms.
inline void Pump(DWORD ms) {
  // The body runs at least once, so Pump(0) still drains the queue once. The signed difference
  // keeps the deadline right across the tick counter's wrap: end 0x10 with the count at 0xFFFFFFF0
  // gives +0x20, so pumping goes on.
  DWORD end = GetTickCount() + ms;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Messages the kit consumes in its pre-translation skip the normal translate and dispatch.
      if (!PaintManager::TranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    // Sleeping between drains lets timers and cross-thread work come due without spinning.
    Sleep(5);
  } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

// Checks done before each 10 ms slice, so a condition that is already true returns at once.
// Returns false once the timeout has passed with done still false.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 3000) {
  DWORD end = GetTickCount() + timeoutMs;
  while (!done()) {
    if (static_cast<LONG>(end - GetTickCount()) <= 0) return false;
    Pump(10);
  }
  return true;
}

// A row class created for the template's custom tag; restyles its title on
// selection like the search dialog's rows do.
class TestRow : public ListContainerElement {
 public:
  std::wstring GetClass() const override { return L"RowElement"; }
  bool Select(bool select, bool sendNotify) override {
    // A row without a child named title only changes its selection. The colours are white when
    // selected and dark otherwise.
    if (auto* title = static_cast<Label*>(PaintManager::FindSubControlByName(this, L"title")))
      title->SetTextColor(select ? 0xFFFFFFFF : 0xFF151515);
    return ListContainerElement::Select(select, sendNotify);
  }
};

// The window every harness test opens. It loads m_file from the resource kind in type and appends
// one log entry per notification and per key, in arrival order. It also records menu choices, a
// marker message and its own final message for tests to inspect.
class TestWindow : public WindowImplBase {
 public:
  explicit TestWindow(std::wstring file) : m_file(std::move(file)) {}
  const wchar_t* GetWindowClassName() const override { return L"SkinKitTestWnd"; }
  std::wstring GetSkinFile() override { return m_file; }
  ResourceType GetResourceType() const override { return type; }
  int GetResourceID() const override { return kSkinId; }
  void InitWindow() override { log.push_back(L"init"); }
  void Notify(TNotifyUI& msg) override {
    // Entries read type:name, for example click:ok, with ? when there is no sender; notes keeps
    // the whole message for checks on other fields.
    log.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : L"?"));
    notes.push_back(msg);
  }
  LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    // Every key down is logged before anything else sees it, so a test can tell keys that reached
    // the window from keys the kit swallowed.
    if (msg == WM_KEYDOWN) {
      log.push_back(L"key:" + std::to_wstring(wParam));
      if (wParam == VK_F5) {  // a key the window keeps for itself
        // Marking F5 handled and returning keeps it from the base handler.
        handled = true;
        return 0;
      }
    }
    return WindowImplBase::MessageHandler(msg, wParam, lParam, handled);
  }
  LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override {
    if (msg == kMenuClickMessage) {
      // Keeps the name TakeMenuItemName gives for this window and wParam;
      // ForgedMenuChoicesAreIgnored expects it to be empty for values no menu of this window
      // produced.
      menuChoice = TakeMenuItemName(m_hwnd, wParam);
      handled = TRUE;
      return 0;
    }
    if (msg == WM_USER + 2024) {
      // A marker: posted after another message, its arrival shows that the earlier message was
      // already handled, since posted messages are handled in order.
      customSeen = true;
      handled = TRUE;
      return 1;
    }
    return WindowImplBase::HandleCustomMessage(msg, wParam, lParam, handled);
  }
  Control* CreateControl(const wchar_t* cls) override {
    // Only the custom RowElement tag is built here; every other class name gets nullptr.
    if (wcscmp(cls, L"RowElement") == 0) return new TestRow;
    return nullptr;
  }
  // Nonzero for Escape only.
  LRESULT ResponseDefaultKeyEvent(WPARAM key) override { return key == VK_ESCAPE; }
  // Only records the call; WindowDeleter frees the object, not this method.
  void OnFinalMessage(HWND) override { finalSeen = true; }

  bool Has(const std::wstring& entry) const {
    for (auto& e : log)
      if (e == entry) return true;
    return false;
  }
  // Index of the first matching entry, or -1, so tests can check that one notification came before
  // another.
  int IndexOf(const std::wstring& entry) const {
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i] == entry) return static_cast<int>(i);
    return -1;
  }

  std::wstring m_file;
  // ZipResource by default; the robustness tests switch to File to load layouts from the folder
  // set with SetResourcePath.
  ResourceType type = ResourceType::ZipResource;
  std::vector<std::wstring> log;
  std::vector<TNotifyUI> notes;
  std::wstring menuChoice;
  bool customSeen = false;
  bool finalSeen = false;
};

struct WindowDeleter {
  void operator()(TestWindow* w) const {
    // The HWND is destroyed first so OnFinalMessage runs on a live object; a window whose Create
    // failed is simply deleted.
    if (w->GetHWND()) DestroyWindow(w->GetHWND());
    delete w;
  }
};
using WindowPtr = std::unique_ptr<TestWindow, WindowDeleter>;

inline WindowPtr Open(const std::wstring& file, int scale = 100) {
  // The DPI override is set before Create so the layout is built at that scale. If Create fails,
  // the returned window has no HWND, so callers check GetHWND.
  PaintManager::SetDpiOverride(scale);
  WindowPtr w(new TestWindow(file));
  HWND hwnd = w->Create(nullptr, L"skin kit test", WS_POPUP | WS_VISIBLE, 0, 50, 50, 100, 100);
  if (hwnd) {
    w->CenterWindow();
    UpdateWindow(hwnd);
    // Gives the first layout and paint time to finish before the caller reads positions or pixels.
    Pump(50);
  }
  return w;
}

inline POINT Center(Control* c) {
  // GetPos is in client coordinates, which is what the mouse messages posted by Click expect.
  RECT r = c->GetPos();
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline void Click(HWND hwnd, POINT pt, bool dbl = false) {
  LPARAM lp = MAKELPARAM(pt.x, pt.y);
  // The move comes first so the control under the point is hot before the press. All three
  // messages are posted and then pumped for 30 ms, so their notifications run before Click
  // returns.
  PostMessageW(hwnd, WM_MOUSEMOVE, 0, lp);
  PostMessageW(hwnd, dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, lp);
  PostMessageW(hwnd, WM_LBUTTONUP, 0, lp);
  Pump(30);
}

inline std::string Narrow(const std::wstring& w) {
  std::string s;
  // Anything outside ASCII becomes ?, which is enough for failure messages.
  for (wchar_t c : w) s += c < 128 ? static_cast<char>(c) : '?';
  return s;
}

// Saves a GDI+ image with the encoder for a MIME type ("image/png", ...).
inline bool SaveAs(Gdiplus::Image& image, const wchar_t* mime, const std::wstring& path) {
  // The first call yields the encoder count and the byte size of the table; the buffer holds the
  // ImageCodecInfo array plus the strings it points into. Returns false when no encoder has the
  // MIME type.
  UINT num = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&num, &size);
  std::vector<BYTE> buf(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
  Gdiplus::GetImageEncoders(num, size, codecs);
  for (UINT i = 0; i < num; ++i)
    if (wcscmp(codecs[i].MimeType, mime) == 0)
      return image.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
  return false;
}

inline bool SavePng(HBITMAP bmp, const std::wstring& path) {
  Gdiplus::Bitmap image(bmp, nullptr);
  return SaveAs(image, L"image/png", path);
}

// Captures the window as the kit draws it (PrintWindow) into a bitmap.
inline HBITMAP Capture(HWND hwnd, SIZE& size) {
  // The bitmap has the window's full outer size and belongs to the caller, who must DeleteObject
  // it; size receives its width and height.
  RECT rc;
  GetWindowRect(hwnd, &rc);
  size = SIZE{rc.right - rc.left, rc.bottom - rc.top};
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, size.cx, size.cy);
  HGDIOBJ old = SelectObject(mem, bmp);
  // The window paints itself into the memory DC, so other windows covering it do not change the
  // capture.
  PrintWindow(hwnd, mem, 0);
  // The bitmap is deselected before the DC is deleted so it can be selected again, as PixelAt
  // does.
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return bmp;
}

inline COLORREF PixelAt(HBITMAP bmp, int x, int y) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  // GetPixel gives CLR_INVALID for a point outside the bitmap, so any colour comparison against
  // such a point fails.
  COLORREF c = GetPixel(mem, x, y);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return c;
}

class SkinKitWin : public ::testing::Test {
 protected:
  // Runs once before the suite's first test: it hands the kit the module instance and starts GDI+,
  // keeping the token for the shutdown after the last test.
  static void SetUpTestSuite() {
    PaintManager::SetInstance(GetModuleHandleW(nullptr));
    Gdiplus::GdiplusStartupInput in;
    Gdiplus::GdiplusStartup(&token_, &in, nullptr);
  }
  static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(token_); }
  // Tests set their own DPI override; restoring 100 keeps one test's scale out of the next.
  void TearDown() override { PaintManager::SetDpiOverride(100); }
  inline static ULONG_PTR token_ = 0;
};

// ---- Helpers for the robustness tests ----------------------------------------

// The test skin's zip as embedded in this program.
inline std::string ResourceZip() {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC r = FindResourceW(self, MAKEINTRESOURCEW(kSkinId), L"ZIPRES");
  // Empty when the resource is missing, which the callers' size assertions then report.
  if (!r) return {};
  // Copies the bytes, so tests may damage the copy without touching the module image.
  return std::string(static_cast<const char*>(LockResource(LoadResource(self, r))), SizeofResource(self, r));
}

inline std::string PackageFile(const wchar_t* name) {
  auto pkg = Package::FromResource(GetModuleHandleW(nullptr), kSkinId);
  std::string bytes;
  // Empty when the package or the file cannot be read.
  if (pkg) pkg->ReadFile(name, bytes);
  return bytes;
}

// A fresh folder under %TEMP% holding the given files (name -> bytes).
inline std::wstring MakeSkinFolder(const wchar_t* name, const std::vector<std::pair<std::wstring, std::string>>& files) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring dir = std::wstring(tmp) + name;
  // An existing folder is reused and same-named files are overwritten, so reruns start from these
  // bytes.
  CreateDirectoryW(dir.c_str(), nullptr);
  for (const auto& [file, bytes] : files) {
    FILE* f = _wfopen((dir + L"\\" + file).c_str(), L"wb");
    // One file that cannot be opened makes the whole call return empty, which callers assert
    // against.
    if (!f) return L"";
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  return dir;
}

// Little-endian reads with no bounds check: the caller must keep at + 3 (or at + 1 for ReadLe16)
// inside b.
inline uint32_t ReadLe32(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
         static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
inline uint16_t ReadLe16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// Offset of the record with signature sig (local "PK\3\4" or central
// "PK\1\2") for the file name, or npos.
inline size_t FindZipRecord(const std::string& zip, const char* sig, const std::string& name) {
  // The third signature byte tells the two record kinds apart. In the zip layout a local header
  // keeps its name length at 26 and its name at 30; a central record keeps them at 28 and 46.
  bool central = sig[2] == 1;
  size_t nameLenAt = central ? 28 : 26, nameAt = central ? 46 : 30;
  // Every occurrence of the four signature bytes is tried, since the same bytes may also appear
  // inside compressed data.
  for (size_t at = zip.find(sig, 0, 4); at != std::string::npos; at = zip.find(sig, at + 1, 4)) {
    // Later matches only lie further on, so the first one whose name would start past the end ends
    // the search.
    if (at + nameAt > zip.size()) break;
    // The length check stops row.xml from matching a longer name that merely starts with it.
    if (zip.compare(at + nameAt, name.size(), name) == 0 && ReadLe16(zip, at + nameLenAt) == name.size()) return at;
  }
  return std::string::npos;
}

// PNG chunk with its CRC (test data for a picture whose header lies).
inline std::string PngChunk(const char* type, const std::string& data) {
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  std::string body = std::string(type, 4) + data;
  // Reflected CRC-32 over the type and data, as PNG chunks carry it. The mask 0u - (crc & 1u) is
  // all ones when the low bit is set and zero otherwise, so the polynomial is applied without a
  // branch.
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char ch : body) {
    crc ^= ch;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  // The length field counts only the data, so an empty IEND chunk comes out as 12 bytes.
  return be32(static_cast<uint32_t>(data.size())) + body + be32(~crc);
}

// Live GDI objects of the process. Wine's GetGuiResources is a stub, but its
// GDI accepts a handle's bare table index, so the table can be walked.
inline DWORD GdiObjectCount() {
  DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  // A count of zero sends the code to the walk below.
  if (n) return n;
  // Treats each index below 0x10000 as a handle and counts those that GetObjectType recognises.
  for (UINT_PTR i = 1; i < 0x10000; ++i)
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(i))) ++n;
  return n;
}

inline int ThreadWindowCount() {
  int n = 0;
  // Counts each top-level window of this thread and all of its descendants. The counter travels
  // through LPARAM because the callbacks must capture nothing to convert to function pointers.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM lp) CALLBACK -> BOOL {
        ++*reinterpret_cast<int*>(lp);
        // EnumChildWindows already descends through every level, so the inner callback only
        // counts.
        EnumChildWindows(
            hwnd, [](HWND, LPARAM lp2) CALLBACK -> BOOL { return ++*reinterpret_cast<int*>(lp2), TRUE; }, lp);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

// Controls that record their own deletion.
inline std::set<const Control*> g_alive;
// Inserts itself on construction and erases itself on destruction, so g_alive.count(p) tells
// whether p has been deleted yet; the edit and row classes below follow the same pattern.
class TrackedButton : public Button {
 public:
  TrackedButton() { g_alive.insert(this); }
  ~TrackedButton() override { g_alive.erase(this); }
};
class TrackedEdit : public Edit {
 public:
  TrackedEdit() { g_alive.insert(this); }
  ~TrackedEdit() override { g_alive.erase(this); }
};
class TrackedRow : public ListContainerElement {
 public:
  TrackedRow() { g_alive.insert(this); }
  ~TrackedRow() override { g_alive.erase(this); }
};


}  // namespace skinkit_test
