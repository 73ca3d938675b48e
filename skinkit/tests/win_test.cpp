// Drives real skin kit windows under wine: layouts from a zip resource,
// positions, synthetic input, notifications, list scrolling, the menu, and
// screenshots of two sample windows at 100 % and 200 %.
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

namespace {

constexpr int kSkinId = 200;

std::wstring ArtifactDir() {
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
void Pump(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!PaintManager::TranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    Sleep(5);
  } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 3000) {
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
    if (auto* title = static_cast<Label*>(PaintManager::FindSubControlByName(this, L"title")))
      title->SetTextColor(select ? 0xFFFFFFFF : 0xFF151515);
    return ListContainerElement::Select(select, sendNotify);
  }
};

class TestWindow : public WindowImplBase {
 public:
  explicit TestWindow(std::wstring file) : m_file(std::move(file)) {}
  const wchar_t* GetWindowClassName() const override { return L"SkinKitTestWnd"; }
  std::wstring GetSkinFile() override { return m_file; }
  ResourceType GetResourceType() const override { return type; }
  int GetResourceID() const override { return kSkinId; }
  void InitWindow() override { log.push_back(L"init"); }
  void Notify(TNotifyUI& msg) override {
    log.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : L"?"));
    notes.push_back(msg);
  }
  LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    if (msg == WM_KEYDOWN) {
      log.push_back(L"key:" + std::to_wstring(wParam));
      if (wParam == VK_F5) {  // a key the window keeps for itself
        handled = true;
        return 0;
      }
    }
    return WindowImplBase::MessageHandler(msg, wParam, lParam, handled);
  }
  LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override {
    if (msg == kMenuClickMessage) {
      menuChoice = TakeMenuItemName(wParam);
      handled = TRUE;
      return 0;
    }
    if (msg == WM_USER + 2024) {
      customSeen = true;
      handled = TRUE;
      return 1;
    }
    return WindowImplBase::HandleCustomMessage(msg, wParam, lParam, handled);
  }
  Control* CreateControl(const wchar_t* cls) override {
    if (wcscmp(cls, L"RowElement") == 0) return new TestRow;
    return nullptr;
  }
  LRESULT ResponseDefaultKeyEvent(WPARAM key) override { return key == VK_ESCAPE; }
  void OnFinalMessage(HWND) override { finalSeen = true; }

  bool Has(const std::wstring& entry) const {
    for (auto& e : log)
      if (e == entry) return true;
    return false;
  }
  int IndexOf(const std::wstring& entry) const {
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i] == entry) return static_cast<int>(i);
    return -1;
  }

  std::wstring m_file;
  ResourceType type = ResourceType::ZipResource;
  std::vector<std::wstring> log;
  std::vector<TNotifyUI> notes;
  std::wstring menuChoice;
  bool customSeen = false;
  bool finalSeen = false;
};

struct WindowDeleter {
  void operator()(TestWindow* w) const {
    if (w->GetHWND()) DestroyWindow(w->GetHWND());
    delete w;
  }
};
using WindowPtr = std::unique_ptr<TestWindow, WindowDeleter>;

WindowPtr Open(const std::wstring& file, int scale = 100) {
  PaintManager::SetDpiOverride(scale);
  WindowPtr w(new TestWindow(file));
  HWND hwnd = w->Create(nullptr, L"skin kit test", WS_POPUP | WS_VISIBLE, 0, 50, 50, 100, 100);
  if (hwnd) {
    w->CenterWindow();
    UpdateWindow(hwnd);
    Pump(50);
  }
  return w;
}

POINT Center(Control* c) {
  RECT r = c->GetPos();
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void Click(HWND hwnd, POINT pt, bool dbl = false) {
  LPARAM lp = MAKELPARAM(pt.x, pt.y);
  PostMessageW(hwnd, WM_MOUSEMOVE, 0, lp);
  PostMessageW(hwnd, dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, lp);
  PostMessageW(hwnd, WM_LBUTTONUP, 0, lp);
  Pump(30);
}

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += c < 128 ? static_cast<char>(c) : '?';
  return s;
}

// Saves a GDI+ image with the encoder for a MIME type ("image/png", ...).
bool SaveAs(Gdiplus::Image& image, const wchar_t* mime, const std::wstring& path) {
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

bool SavePng(HBITMAP bmp, const std::wstring& path) {
  Gdiplus::Bitmap image(bmp, nullptr);
  return SaveAs(image, L"image/png", path);
}

// Captures the window as the kit draws it (PrintWindow) into a bitmap.
HBITMAP Capture(HWND hwnd, SIZE& size) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  size = SIZE{rc.right - rc.left, rc.bottom - rc.top};
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, size.cx, size.cy);
  HGDIOBJ old = SelectObject(mem, bmp);
  PrintWindow(hwnd, mem, 0);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return bmp;
}

COLORREF PixelAt(HBITMAP bmp, int x, int y) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  COLORREF c = GetPixel(mem, x, y);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return c;
}

class SkinKitWin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    PaintManager::SetInstance(GetModuleHandleW(nullptr));
    Gdiplus::GdiplusStartupInput in;
    Gdiplus::GdiplusStartup(&token_, &in, nullptr);
  }
  static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(token_); }
  void TearDown() override { PaintManager::SetDpiOverride(100); }
  static ULONG_PTR token_;
};
ULONG_PTR SkinKitWin::token_ = 0;

// ---- Helpers for the robustness tests ----------------------------------------

// The test skin's zip as embedded in this program.
std::string ResourceZip() {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC r = FindResourceW(self, MAKEINTRESOURCEW(kSkinId), L"ZIPRES");
  if (!r) return {};
  return std::string(static_cast<const char*>(LockResource(LoadResource(self, r))), SizeofResource(self, r));
}

std::string PackageFile(const wchar_t* name) {
  auto pkg = Package::FromResource(GetModuleHandleW(nullptr), kSkinId);
  std::string bytes;
  if (pkg) pkg->ReadFile(name, bytes);
  return bytes;
}

// A fresh folder under %TEMP% holding the given files (name -> bytes).
std::wstring MakeSkinFolder(const wchar_t* name, const std::vector<std::pair<std::wstring, std::string>>& files) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring dir = std::wstring(tmp) + name;
  CreateDirectoryW(dir.c_str(), nullptr);
  for (const auto& [file, bytes] : files) {
    FILE* f = _wfopen((dir + L"\\" + file).c_str(), L"wb");
    if (!f) return L"";
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  return dir;
}

uint32_t ReadLe32(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
         static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t ReadLe16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// Offset of the record with signature sig (local "PK\3\4" or central
// "PK\1\2") for the file name, or npos.
size_t FindZipRecord(const std::string& zip, const char* sig, const std::string& name) {
  bool central = sig[2] == 1;
  size_t nameLenAt = central ? 28 : 26, nameAt = central ? 46 : 30;
  for (size_t at = zip.find(sig, 0, 4); at != std::string::npos; at = zip.find(sig, at + 1, 4)) {
    if (at + nameAt > zip.size()) break;
    if (zip.compare(at + nameAt, name.size(), name) == 0 && ReadLe16(zip, at + nameLenAt) == name.size()) return at;
  }
  return std::string::npos;
}

// PNG chunk with its CRC (test data for a picture whose header lies).
std::string PngChunk(const char* type, const std::string& data) {
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  std::string body = std::string(type, 4) + data;
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char ch : body) {
    crc ^= ch;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return be32(static_cast<uint32_t>(data.size())) + body + be32(~crc);
}

// Live GDI objects of the process. Wine's GetGuiResources is a stub, but its
// GDI accepts a handle's bare table index, so the table can be walked.
DWORD GdiObjectCount() {
  DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  if (n) return n;
  for (UINT_PTR i = 1; i < 0x10000; ++i)
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(i))) ++n;
  return n;
}

int ThreadWindowCount() {
  int n = 0;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM lp) CALLBACK -> BOOL {
        ++*reinterpret_cast<int*>(lp);
        EnumChildWindows(
            hwnd, [](HWND, LPARAM lp2) CALLBACK -> BOOL { return ++*reinterpret_cast<int*>(lp2), TRUE; }, lp);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

// Controls that record their own deletion.
std::set<const Control*> g_alive;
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

}  // namespace

TEST_F(SkinKitWin, PackageFromResourceAndVariants) {
  auto pkg = Package::FromResource(GetModuleHandleW(nullptr), kSkinId);
  ASSERT_TRUE(pkg);
  std::string xml;
  EXPECT_TRUE(pkg->ReadFile(L"test.xml", xml));
  EXPECT_NE(xml.find("<Window"), std::string::npos);
  EXPECT_TRUE(pkg->ReadFile(L".\\TEST.xml", xml)) << "names are case-insensitive and take either slash";
  EXPECT_FALSE(pkg->ReadFile(L"missing.xml", xml));
  EXPECT_FALSE(pkg->ReadFile(L"", xml));
  const ImageInfo* one = pkg->GetImage(L"bg.png", 100);
  const ImageInfo* two = pkg->GetImage(L"bg.png", 200);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->width, 400);
  EXPECT_FALSE(one->doubleSize);
  EXPECT_EQ(two->width, 800);
  EXPECT_TRUE(two->doubleSize);
  EXPECT_EQ(pkg->GetImage(L"nothing.png", 100), nullptr);
  EXPECT_FALSE(Package::FromResource(GetModuleHandleW(nullptr), 999));
  const char junk[] = "not a zip archive at all";
  EXPECT_FALSE(Package::FromZipMemory(junk, sizeof junk));
  EXPECT_FALSE(Package::FromZipMemory(nullptr, 0));
}

TEST_F(SkinKitWin, FolderAndProcessWidePackages) {
  // A folder package, as used during development.
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring dir = std::wstring(tmp) + L"skinkit_folder_pkg";
  CreateDirectoryW(dir.c_str(), nullptr);
  CreateDirectoryW((dir + L"\\img").c_str(), nullptr);
  auto pkgRes = Package::FromResource(GetModuleHandleW(nullptr), kSkinId);
  ASSERT_TRUE(pkgRes);
  std::string png;
  ASSERT_TRUE(pkgRes->ReadFile(L"avatar.png", png));
  auto write = [](const std::wstring& path, const std::string& bytes) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_TRUE(f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  };
  write(dir + L"\\img\\a.png", png);
  write(dir + L"\\small.xml", "<Window size=\"120,80\"><Label name=\"l\" bkimage=\"img/a.png\"/></Window>");
  auto folder = Package::FromFolder(dir);
  ASSERT_TRUE(folder);
  std::string xml;
  EXPECT_TRUE(folder->ReadFile(L"small.xml", xml));
  EXPECT_FALSE(folder->ReadFile(L"img/none.png", xml));
  const ImageInfo* img = folder->GetImage(L"img\\a.png", 200);
  ASSERT_TRUE(img);
  EXPECT_FALSE(img->doubleSize) << "no _2x file: the 1x picture is stretched";
  EXPECT_EQ(img->width, 32);
  EXPECT_FALSE(Package::FromFolder(dir + L"\\missing"));

  // JPEG and BMP decode too: write the avatar in both formats with GDI+.
  {
    Gdiplus::Bitmap src(40, 30, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&src);
      Gdiplus::SolidBrush brush(Gdiplus::Color(255, 200, 40, 40));
      g.FillRectangle(&brush, 0, 0, 40, 30);
    }
    ASSERT_TRUE(SaveAs(src, L"image/jpeg", dir + L"\\img\\b.jpg"));
    ASSERT_TRUE(SaveAs(src, L"image/bmp", dir + L"\\img\\c.bmp"));
  }
  for (const wchar_t* name : {L"img/b.jpg", L"img/c.bmp"}) {
    const ImageInfo* info = folder->GetImage(name, 100);
    ASSERT_TRUE(info) << Narrow(name);
    EXPECT_EQ(info->width, 40) << Narrow(name);
    EXPECT_EQ(info->height, 30) << Narrow(name);
  }

  // A window that names no package of its own uses the process-wide one.
  ASSERT_TRUE(PaintManager::SetResourcePath(dir));
  PaintManager::SetDpiOverride(100);
  WindowPtr w(new TestWindow(L"small.xml"));
  w->type = ResourceType::File;
  ASSERT_TRUE(w->Create(nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10));
  RECT rc;
  GetWindowRect(w->GetHWND(), &rc);
  EXPECT_EQ(rc.right - rc.left, 120);
  EXPECT_NE(w->GetPaintManager().FindControl(L"l"), nullptr);
  w.reset();
  // Same from zip bytes in memory.
  std::string zip;
  {
    HRSRC r = FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kSkinId), L"ZIPRES");
    ASSERT_TRUE(r);
    zip.assign(static_cast<const char*>(LockResource(LoadResource(GetModuleHandleW(nullptr), r))),
               SizeofResource(GetModuleHandleW(nullptr), r));
  }
  ASSERT_TRUE(PaintManager::SetResourceZip(zip.data(), zip.size()));
  zip.assign(zip.size(), '\0');  // the kit keeps its own copy
  WindowPtr w2(new TestWindow(L"test.xml"));
  w2->type = ResourceType::File;
  ASSERT_TRUE(w2->Create(nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10));
  EXPECT_NE(w2->GetPaintManager().FindControl(L"okBtn"), nullptr);
  w2.reset();
  EXPECT_FALSE(PaintManager::SetResourceZip("junk", 4));
  EXPECT_FALSE(PaintManager::GetResourcePackage());
}

TEST_F(SkinKitWin, WindowSizeAndPositionsFollowTheLayout) {
  for (int scale : {100, 200}) {
    WindowPtr w = Open(L"test.xml", scale);
    ASSERT_TRUE(w->GetHWND()) << scale;
    int s = scale / 100;
    RECT rc;
    GetWindowRect(w->GetHWND(), &rc);
    EXPECT_EQ(rc.right - rc.left, 400 * s) << scale;
    EXPECT_EQ(rc.bottom - rc.top, 300 * s) << scale;
    EXPECT_EQ(w->IndexOf(L"init"), 0) << "the init hook runs after the layout is built";
    struct Case {
      const wchar_t* name;
      RECT at100;
    } cases[] = {
        {L"title", {0, 0, 400, 60}},          {L"closeBtn", {370, 12, 386, 28}}, {L"check1", {40, 70, 260, 90}},
        {L"filler", {0, 60, 400, 235}},       {L"bottom", {0, 235, 400, 300}},   {L"okBtn", {0, 235, 280, 300}},
        {L"cancelBtn", {280, 235, 400, 300}}, {L"tip", {150, 130, 250, 170}},
        {L"strip", {240, 202, 360, 226}},
    };
    for (const Case& c : cases) {
      Control* ctl = w->GetPaintManager().FindControl(c.name);
      ASSERT_NE(ctl, nullptr) << Narrow(c.name);
      RECT got = ctl->GetPos();
      RECT want{c.at100.left * s, c.at100.top * s, c.at100.right * s, c.at100.bottom * s};
      EXPECT_TRUE(EqualRect(&got, &want)) << Narrow(c.name) << " at " << scale << "%: " << got.left << ","
                                          << got.top << "," << got.right << "," << got.bottom;
    }
    EXPECT_TRUE(PumpUntil([&] { return w->Has(L"windowinit:root"); })) << "windowinit";
    // The default list made the first box ticked; the element said no for the second.
    auto* c1 = w->GetPaintManager().FindControlAs<CheckBox>(L"check1");
    auto* c2 = w->GetPaintManager().FindControlAs<CheckBox>(L"check2");
    ASSERT_TRUE(c1 && c2);
    EXPECT_TRUE(c1->IsSelected());
    EXPECT_FALSE(c2->IsSelected());
    EXPECT_EQ(c1->GetTextPadding().left, 24);
  }
}

TEST_F(SkinKitWin, ClicksRaiseNotificationsWithTheirSender) {
  WindowPtr w = Open(L"test.xml");
  ASSERT_TRUE(w->GetHWND());
  PaintManager& pm = w->GetPaintManager();
  HWND hwnd = w->GetHWND();

  Click(hwnd, Center(pm.FindControl(L"closeBtn")));
  ASSERT_TRUE(PumpUntil([&] { return w->Has(L"click:closeBtn"); }));
  EXPECT_EQ(w->notes.back().pSender, pm.FindControl(L"closeBtn"));

  auto* check = pm.FindControlAs<CheckBox>(L"check1");
  Click(hwnd, Center(check));
  EXPECT_TRUE(w->Has(L"selectchanged:check1"));
  EXPECT_FALSE(check->IsSelected());

  // Disabled buttons stay silent; enabled again they click.
  auto* ok = pm.FindControlAs<Button>(L"okBtn");
  ok->SetEnabled(false);
  w->log.clear();
  Click(hwnd, Center(ok));
  EXPECT_FALSE(w->Has(L"click:okBtn"));
  ok->SetEnabled(true);
  Click(hwnd, Center(ok));
  EXPECT_TRUE(w->Has(L"click:okBtn"));

  // Hovering makes a button hot; leaving the window clears it.
  PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(Center(ok).x, Center(ok).y));
  Pump(30);
  EXPECT_TRUE(ok->GetButtonState() & kStateHot);
  PostMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
  Pump(30);
  EXPECT_FALSE(ok->GetButtonState() & kStateHot);

  // Button down on one control, up elsewhere: no click.
  w->log.clear();
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Center(ok).x, Center(ok).y));
  POINT away = Center(pm.FindControl(L"cancelBtn"));
  PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(away.x, away.y));
  Pump(30);
  EXPECT_FALSE(w->Has(L"click:okBtn"));
  EXPECT_FALSE(w->Has(L"click:cancelBtn"));

  // Enter on a focused button clicks it (the window's default key response
  // declines Enter).
  w->log.clear();
  pm.SetFocus(ok);
  PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 1);
  Pump(30);
  EXPECT_TRUE(w->Has(L"key:13"));
  EXPECT_TRUE(w->Has(L"click:okBtn"));

  // A horizontal strip scrolls sideways by its step (no bar is drawn).
  auto* strip = static_cast<Container*>(pm.FindControl(L"strip"));
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->GetScrollRange().cx, 4 * 60 + 3 * 10 - 120);
  EXPECT_EQ(strip->GetScrollRange().cy, 0);
  POINT sp = Center(strip);
  ClientToScreen(hwnd, &sp);
  w->log.clear();
  PostMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(sp.x, sp.y));
  Pump(30);
  EXPECT_EQ(strip->GetScrollPos().cx, 70);
  EXPECT_EQ(strip->GetItemAt(0)->GetPos().left, 240 - 70);
  EXPECT_TRUE(w->Has(L"scroll:strip"));
  strip->SetScrollPos(SIZE{1000, 0});
  EXPECT_EQ(strip->GetScrollPos().cx, 150) << "clamped to the range";

  // Row-state style custom messages reach the hook.
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 2024, 0, 0), 1);
  EXPECT_TRUE(w->customSeen);

  // Renaming keeps lookups in step.
  Control* result2 = pm.FindControl(L"result2");
  result2->SetName(L"renamed");
  EXPECT_EQ(pm.FindControl(L"result2"), nullptr);
  EXPECT_EQ(pm.FindControl(L"renamed"), result2);

  // Hidden controls take no clicks and leave the layout.
  auto* cancel = pm.FindControl(L"cancelBtn");
  cancel->SetVisible(false);
  pm.UpdateLayout();
  RECT okPos = ok->GetPos();
  EXPECT_EQ(okPos.right, 400);
}

TEST_F(SkinKitWin, CaptionDragsWhereNoControlTakesTheMouse) {
  WindowPtr w = Open(L"test.xml");
  ASSERT_TRUE(w->GetHWND());
  HWND hwnd = w->GetHWND();
  auto hit = [&](POINT client) {
    POINT pt = client;
    ClientToScreen(hwnd, &pt);
    return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
  };
  PaintManager& pm = w->GetPaintManager();
  EXPECT_EQ(hit(Center(pm.FindControl(L"title"))), HTCAPTION);
  EXPECT_EQ(hit(Center(pm.FindControl(L"filler"))), HTCAPTION);
  EXPECT_EQ(hit(Center(pm.FindControl(L"closeBtn"))), HTCLIENT);
  EXPECT_EQ(hit(Center(pm.FindControl(L"okBtn"))), HTCLIENT);
  MINMAXINFO mmi{};
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  EXPECT_EQ(mmi.ptMinTrackSize.x, 400);
  EXPECT_EQ(mmi.ptMinTrackSize.y, 300);
}

TEST_F(SkinKitWin, SizeBoxCornersAndAlpha) {
  WindowPtr w = Open(L"search.xml");
  ASSERT_TRUE(w->GetHWND());
  HWND hwnd = w->GetHWND();
  auto hit = [&](int x, int y) {
    POINT pt{x, y};
    ClientToScreen(hwnd, &pt);
    return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
  };
  struct Case {
    int x, y;
    LRESULT want;
  } cases[] = {
      {1, 1, HTTOPLEFT},    {358, 1, HTTOPRIGHT}, {1, 318, HTBOTTOMLEFT}, {358, 318, HTBOTTOMRIGHT},
      {180, 1, HTTOP},      {180, 318, HTBOTTOM}, {1, 150, HTLEFT},       {358, 150, HTRIGHT},
      {100, 38, HTCAPTION},  // caption band above the options, on the edit row's padding
      {180, 200, HTCLIENT},  // list
  };
  for (const Case& c : cases) EXPECT_EQ(hit(c.x, c.y), c.want) << c.x << "," << c.y;
  BYTE alpha = 0;
  DWORD flags = 0;
  EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
  ASSERT_TRUE(GetLayeredWindowAttributes(hwnd, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 240);

  WindowPtr r = Open(L"test.xml");
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(r->GetHWND(), rgn), ERROR) << "rounded corners clip the window";
  EXPECT_FALSE(PtInRegion(rgn, 0, 0));
  EXPECT_TRUE(PtInRegion(rgn, 200, 150));
  DeleteObject(rgn);
}

TEST_F(SkinKitWin, KeysReachTheWindowFirstAndFocusMoves) {
  WindowPtr w = Open(L"search.xml");
  ASSERT_TRUE(w->GetHWND());
  HWND hwnd = w->GetHWND();
  PaintManager& pm = w->GetPaintManager();
  auto* edit = pm.FindControlAs<Edit>(L"search");
  ASSERT_TRUE(edit);

  // Focus and typing: setfocus, textchanged, return, killfocus.
  Click(hwnd, Center(edit));
  ASSERT_TRUE(PumpUntil([&] { return w->Has(L"setfocus:search"); }));
  HWND native = edit->GetNativeWindow();
  ASSERT_TRUE(native);
  EXPECT_EQ(GetFocus(), native);
  PostMessageW(native, WM_CHAR, L'k', 1);
  ASSERT_TRUE(PumpUntil([&] { return w->Has(L"textchanged:search"); }));
  EXPECT_EQ(edit->GetText(), L"k");
  PostMessageW(native, WM_KEYDOWN, VK_RETURN, 1);
  ASSERT_TRUE(PumpUntil([&] { return w->Has(L"return:search"); }));
  EXPECT_GE(w->IndexOf(L"key:13"), 0) << "key-down in the edit reached the window's handler";
  EXPECT_LT(w->IndexOf(L"key:13"), w->IndexOf(L"return:search")) << "before the kit";

  // A key the window handles itself never reaches the focused edit.
  PostMessageW(native, WM_KEYDOWN, VK_F5, 1);
  Pump(30);
  EXPECT_GE(w->IndexOf(L"key:116"), 0);

  // Tab cycles focus to the next control; turned off, it stays and the
  // window still sees the key.
  w->log.clear();
  PostMessageW(native, WM_KEYDOWN, VK_TAB, 1);
  ASSERT_TRUE(PumpUntil([&] { return w->Has(L"killfocus:search"); }));
  EXPECT_EQ(pm.GetFocus(), pm.FindControl(L"second"));
  pm.SetTabCycling(false);
  w->log.clear();
  HWND native2 = static_cast<Edit*>(pm.FindControl(L"second"))->GetNativeWindow();
  PostMessageW(native2, WM_KEYDOWN, VK_TAB, 1);
  Pump(50);
  EXPECT_TRUE(w->Has(L"key:9"));
  EXPECT_EQ(pm.GetFocus(), pm.FindControl(L"second"));

  // Programmatic text changes report too; cue text shows when empty.
  w->log.clear();
  edit->SetText(L"");
  EXPECT_TRUE(PumpUntil([&] { return w->Has(L"textchanged:search"); }));
  EXPECT_EQ(edit->GetText(), L"");

  // Option group: one selected at a time.
  auto* o0 = pm.FindControlAs<Option>(L"opt0");
  auto* o1 = pm.FindControlAs<Option>(L"opt1");
  Click(hwnd, Center(o1));
  EXPECT_TRUE(o1->IsSelected());
  EXPECT_FALSE(o0->IsSelected());
  EXPECT_TRUE(w->Has(L"selectchanged:opt1"));

  // Tab layout: select the second page.
  auto* tabs = pm.FindControlAs<TabLayout>(L"tabs");
  EXPECT_EQ(tabs->GetCurSel(), 0);
  w->log.clear();
  EXPECT_TRUE(tabs->SelectItem(1));
  EXPECT_TRUE(w->Has(L"tabselect:tabs"));
  EXPECT_FALSE(pm.FindControl(L"list0")->IsVisible());
  EXPECT_TRUE(pm.FindControl(L"list1")->IsVisible());

  // Combo and slider.
  auto* combo = pm.FindControlAs<Combo>(L"combo");
  EXPECT_EQ(combo->GetText(), L"12pt");
  w->log.clear();
  EXPECT_TRUE(combo->SelectItem(2));
  EXPECT_TRUE(w->Has(L"itemselect:combo"));
  EXPECT_EQ(combo->GetText(), L"14pt");
  EXPECT_FALSE(combo->SelectItem(7));
  // The drop-down lists the items; clicking one selects it.
  w->log.clear();
  Click(hwnd, Center(combo));
  HWND drop = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (drop = FindWindowW(L"SkinKitComboDrop", nullptr)) != nullptr; }));
  EXPECT_TRUE(w->Has(L"dropdown:combo"));
  Click(drop, POINT{10, 5});  // first item
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(drop); }));
  EXPECT_EQ(combo->GetCurSel(), 0);
  EXPECT_EQ(combo->GetText(), L"8pt");
  EXPECT_TRUE(w->Has(L"itemselect:combo"));

  auto* slider = pm.FindControlAs<Slider>(L"slider");
  RECT sr = slider->GetPos();
  w->log.clear();
  Click(hwnd, POINT{sr.right - 1, (sr.top + sr.bottom) / 2});
  EXPECT_TRUE(w->Has(L"valuechanged:slider"));
  EXPECT_EQ(slider->GetValue(), 100);
  Click(hwnd, POINT{sr.left + (sr.right - sr.left) * 2 / 5, (sr.top + sr.bottom) / 2});
  EXPECT_EQ(slider->GetValue(), 50) << "values snap to the step";
}

TEST_F(SkinKitWin, ListFromTemplateScrollsAndReportsItems) {
  WindowPtr w = Open(L"search.xml");
  ASSERT_TRUE(w->GetHWND());
  HWND hwnd = w->GetHWND();
  PaintManager& pm = w->GetPaintManager();
  auto* list = pm.FindControlAs<List>(L"list0");
  ASSERT_TRUE(list);
  for (int i = 0; i < 20; ++i) {
    DialogBuilder b;
    Control* row = b.Create(L"row.xml", w.get(), &pm);
    ASSERT_TRUE(row);
    ASSERT_TRUE(dynamic_cast<TestRow*>(row)) << "the builder callback made the custom row";
    ASSERT_TRUE(list->Add(row));
    static_cast<Label*>(PaintManager::FindSubControlByName(row, L"title"))
        ->SetText(L"<f 1>张三 " + std::to_wstring(i) + L"</f> <c #FFFF8C00>match</c>");
    PaintManager::FindSubControlByName(row, L"sub")->SetText(L"部门 " + std::to_wstring(i));
  }
  EXPECT_FALSE(list->Add(nullptr));
  pm.UpdateLayout();
  Pump(30);
  EXPECT_EQ(list->GetCount(), 20);
  EXPECT_EQ(list->GetScrollRange().cy, 20 * 40 - (list->GetPos().bottom - list->GetPos().top));
  EXPECT_EQ(list->GetScrollPos().cy, 0);

  // Wheel scrolls and reports "scroll".
  w->log.clear();
  POINT c = Center(list);
  POINT sc = c;
  ClientToScreen(hwnd, &sc);
  PostMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(sc.x, sc.y));
  ASSERT_TRUE(PumpUntil([&] { return w->Has(L"scroll:list0"); }));
  int pos = list->GetScrollPos().cy;
  EXPECT_GT(pos, 0);
  RECT first = list->GetItemAt(0)->GetPos();
  EXPECT_EQ(first.top, list->GetPos().top - pos) << "rows move up by the scroll position";

  // The scroll bar: a click below the thumb pages down.
  RECT bar = list->GetVScrollBarRect();
  ASSERT_FALSE(IsRectEmpty(&bar));
  RECT thumb = list->GetVThumbRect();
  w->log.clear();
  Click(hwnd, POINT{(bar.left + bar.right) / 2, (thumb.bottom + bar.bottom) / 2});
  EXPECT_GT(list->GetScrollPos().cy, pos);
  EXPECT_TRUE(w->Has(L"scroll:list0"));
  list->SetScrollPos(SIZE{0, pos});

  // Clicking a row (on its label) selects it and reports the row.
  w->log.clear();
  ListContainerElement* row3 = list->GetRow(3);
  Click(hwnd, Center(PaintManager::FindSubControlByName(row3, L"title")));
  ASSERT_TRUE(w->Has(L"itemclick:"));
  const TNotifyUI* click = nullptr;
  for (auto& n : w->notes)
    if (n.sType == L"itemclick") click = &n;
  ASSERT_TRUE(click);
  EXPECT_EQ(click->pSender, row3);
  EXPECT_EQ(list->GetCurSel(), 3);
  EXPECT_TRUE(row3->IsSelected());
  EXPECT_EQ(static_cast<Label*>(PaintManager::FindSubControlByName(row3, L"title"))->GetTextColor(), 0xFFFFFFFFu);
  EXPECT_TRUE(w->Has(L"itemselect:list0"));

  // Keyboard: Down moves the selection (the window sees the key first),
  // Enter activates; double-click activates.
  w->log.clear();
  PostMessageW(hwnd, WM_KEYDOWN, VK_DOWN, 1);
  ASSERT_TRUE(PumpUntil([&] { return w->Has(L"itemselect:list0"); }));
  EXPECT_LT(w->IndexOf(L"key:40"), w->IndexOf(L"itemselect:list0"));
  EXPECT_EQ(list->GetCurSel(), 4);
  EXPECT_FALSE(row3->IsSelected());
  EXPECT_TRUE(w->Has(L"itemunselect:"));
  w->notes.clear();
  PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 1);
  Pump(30);
  bool activated = false;
  for (auto& n : w->notes)
    if (n.sType == L"itemactivate" && n.pSender == list->GetRow(4)) activated = true;
  EXPECT_TRUE(activated);

  // Selecting far down scrolls the row into view.
  EXPECT_TRUE(list->SelectItem(19));
  EXPECT_EQ(list->GetScrollPos().cy, list->GetScrollRange().cy);
  EXPECT_FALSE(list->SelectItem(20));

  // Removing rows keeps indexes and selection consistent.
  EXPECT_TRUE(list->RemoveAt(0));
  EXPECT_EQ(list->GetCurSel(), 18);
  EXPECT_EQ(list->GetRow(0)->GetIndex(), 0);
  list->RemoveAll();
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(list->GetCurSel(), -1);
  pm.UpdateLayout();
  EXPECT_EQ(list->GetScrollRange().cy, 0);
}

TEST_F(SkinKitWin, GifPlaysAndContextMenuNotifies) {
  WindowPtr w = Open(L"test.xml");
  ASSERT_TRUE(w->GetHWND());
  PaintManager& pm = w->GetPaintManager();
  auto* gif = pm.FindControlAs<AnimatedPicture>(L"anim1");
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->GetFrameCount(), 8u);
  EXPECT_TRUE(gif->IsPlaying()) << "autoplay";
  UINT first = gif->GetFrameIndex();
  EXPECT_TRUE(PumpUntil([&] { return gif->GetFrameIndex() != first; }, 1000)) << "frames advance by their delay";
  gif->SetVisible(false);
  EXPECT_FALSE(gif->IsPlaying()) << "hidden animations pause";
  gif->SetVisible(true);
  EXPECT_TRUE(gif->IsPlaying());
  EXPECT_FALSE(gif->LoadImageByName(L"missing.gif"));
  EXPECT_EQ(gif->GetImage(), nullptr);

  POINT pt = Center(pm.FindControl(L"result1"));
  ClientToScreen(w->GetHWND(), &pt);
  PostMessageW(w->GetHWND(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w->GetHWND()), MAKELPARAM(pt.x, pt.y));
  Pump(30);
  EXPECT_TRUE(w->Has(L"menu:result1"));
  w->log.clear();
  pt = Center(pm.FindControl(L"title"));
  ClientToScreen(w->GetHWND(), &pt);
  PostMessageW(w->GetHWND(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w->GetHWND()), MAKELPARAM(pt.x, pt.y));
  Pump(30);
  EXPECT_FALSE(w->Has(L"menu:title")) << "only controls with menu=true ask for a menu";
}

TEST_F(SkinKitWin, MenuPostsTheChosenItemName) {
  WindowPtr w = Open(L"test.xml");
  ASSERT_TRUE(w->GetHWND());
  POINT pt{200, 200};
  HWND menu = MenuWnd::Show(w->GetHWND(), L"menu.xml", pt, w->GetPaintManager().GetPackage());
  ASSERT_TRUE(menu);
  Pump(50);
  RECT rc;
  GetWindowRect(menu, &rc);
  EXPECT_EQ(rc.right - rc.left, 160);
  EXPECT_EQ(rc.bottom - rc.top, 8 + 2 * 36 + 8);
  // Second entry: y = 8 + 36 + 18.
  Click(menu, POINT{80, 8 + 36 + 18});
  ASSERT_TRUE(PumpUntil([&] { return !w->menuChoice.empty(); }));
  EXPECT_EQ(w->menuChoice, L"Menu_Save");
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(menu); })) << "the menu closes itself";

  // Escape closes without a choice.
  w->menuChoice.clear();
  menu = MenuWnd::Show(w->GetHWND(), L"menu.xml", pt, w->GetPaintManager().GetPackage());
  ASSERT_TRUE(menu);
  Pump(30);
  PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(menu); }));
  EXPECT_TRUE(w->menuChoice.empty());
}

TEST_F(SkinKitWin, CloseDestroysAndCallsFinalMessage) {
  WindowPtr w = Open(L"test.xml");
  HWND hwnd = w->GetHWND();
  ASSERT_TRUE(hwnd);
  PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 1);  // swallowed by the default key response
  Pump(30);
  EXPECT_TRUE(IsWindow(hwnd));
  w->Close(1);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
  EXPECT_TRUE(w->finalSeen);
  EXPECT_EQ(w->GetHWND(), nullptr);
}

TEST_F(SkinKitWin, MissingSkinGivesAnEmptyWindow) {
  WindowPtr w = Open(L"no_such_layout.xml");
  ASSERT_TRUE(w->GetHWND());
  EXPECT_EQ(w->GetPaintManager().GetRoot(), nullptr);
  EXPECT_EQ(w->GetPaintManager().FindControl(L"title"), nullptr);
  Pump(30);  // painting an empty window must not crash
}

TEST_F(SkinKitWin, ScreenshotsOfSampleWindows) {
  std::wstring dir = ArtifactDir();
  struct Shot {
    const wchar_t* file;
    int scale;
    const wchar_t* out;
  } shots[] = {
      {L"test.xml", 100, L"skinkit_sample_100.png"},
      {L"test.xml", 200, L"skinkit_sample_200.png"},
      {L"search.xml", 100, L"skinkit_search_100.png"},
      {L"search.xml", 200, L"skinkit_search_200.png"},
  };
  for (const Shot& s : shots) {
    WindowPtr w = Open(s.file, s.scale);
    ASSERT_TRUE(w->GetHWND());
    PaintManager& pm = w->GetPaintManager();
    if (auto* list = pm.FindControlAs<List>(L"list0")) {
      const wchar_t* names[] = {L"张三", L"李四", L"王五", L"赵六", L"孙七", L"周八", L"吴九", L"郑十"};
      for (int i = 0; i < 8; ++i) {
        DialogBuilder b;
        Control* row = b.Create(L"row.xml", w.get(), &pm);
        ASSERT_TRUE(row && list->Add(row));
        static_cast<Label*>(PaintManager::FindSubControlByName(row, L"title"))
            ->SetText(std::wstring(L"<f 1>") + names[i] + L"</f> <c #FFFF8C00>skin</c>kit");
        PaintManager::FindSubControlByName(row, L"sub")->SetText(L"研发部 · 在线");
      }
      list->SelectItem(1);
    }
    Pump(100);
    SIZE size;
    HBITMAP bmp = Capture(w->GetHWND(), size);
    EXPECT_EQ(size.cx, (wcscmp(s.file, L"test.xml") == 0 ? 400 : 360) * s.scale / 100);
    std::wstring path = dir + L"\\" + s.out;
    EXPECT_TRUE(SavePng(bmp, path)) << Narrow(path);
    int k = s.scale / 100;
    if (wcscmp(s.file, L"test.xml") == 0) {
      // The green button and the progress fill are where the layout put them.
      EXPECT_EQ(PixelAt(bmp, 10 * k, 290 * k), RGB(0x00, 0xBB, 0x5D));
      EXPECT_EQ(PixelAt(bmp, 50 * k, 163 * k), RGB(0x00, 0xBB, 0x5D));
      EXPECT_EQ(PixelAt(bmp, 300 * k, 163 * k), RGB(0xE0, 0xE0, 0xE0));
    } else {
      // The selected row (index 1) has the selected colour.
      RECT row = pm.FindControlAs<List>(L"list0")->GetRow(1)->GetPos();
      EXPECT_EQ(PixelAt(bmp, row.right - 3 * k, row.top + 3 * k), RGB(0xFF, 0x8C, 0x00));
    }
    DeleteObject(bmp);
  }
}

TEST_F(SkinKitWin, LayeredWindowPaintsWithAlpha) {
  WindowPtr w = Open(L"layered.xml");
  ASSERT_TRUE(w->GetHWND());
  EXPECT_TRUE(GetWindowLongPtrW(w->GetHWND(), GWL_EXSTYLE) & WS_EX_LAYERED);
  InvalidateRect(w->GetHWND(), nullptr, FALSE);
  Pump(50);
  RECT rc;
  GetWindowRect(w->GetHWND(), &rc);
  EXPECT_EQ(rc.right - rc.left, 220);
  // The surface handed to UpdateLayeredWindow: transparent around the bar,
  // opaque on it (also where GDI drew text), half on the translucent filler.
  SIZE size{};
  BYTE* bits = w->GetPaintManager().GetOffscreenBits(&size);
  ASSERT_TRUE(bits);
  ASSERT_EQ(size.cx, 220);
  auto alpha = [&](int x, int y) { return bits[(static_cast<size_t>(y) * size.cx + x) * 4 + 3]; };
  EXPECT_EQ(alpha(2, 2), 0);
  EXPECT_EQ(alpha(8, 30), 255);
  RECT tool = w->GetPaintManager().FindControl(L"tool1")->GetPos();
  int textPixels = 0, opaque = 0;
  for (int y = tool.top; y < tool.bottom; ++y)
    for (int x = tool.left; x < tool.right; ++x) {
      const BYTE* p = bits + (static_cast<size_t>(y) * size.cx + x) * 4;
      if (p[3] == 255) ++opaque;
      if (p[0] < 128 && p[1] < 128 && p[2] < 128) ++textPixels;
    }
  EXPECT_GT(textPixels, 0) << "the caption was drawn";
  EXPECT_EQ(opaque, (tool.right - tool.left) * (tool.bottom - tool.top));
  // Translucent red over the transparent margin keeps its alpha; over the
  // white bar it blends to an opaque pink.
  EXPECT_GT(alpha(216, 30), 100);
  EXPECT_LT(alpha(216, 30), 160);
  EXPECT_EQ(alpha(200, 30), 255);
  const BYTE* pink = bits + (static_cast<size_t>(30) * size.cx + 200) * 4;
  EXPECT_NEAR(pink[1], 127, 3);
  EXPECT_NEAR(pink[2], 255, 3);
  {
    Gdiplus::Bitmap surface(size.cx, size.cy, size.cx * 4, PixelFormat32bppPARGB, bits);
    EXPECT_TRUE(SaveAs(surface, L"image/png", ArtifactDir() + L"\\skinkit_layered_100.png"));
  }
  Click(w->GetHWND(), Center(w->GetPaintManager().FindControl(L"tool1")));
  EXPECT_TRUE(w->Has(L"click:tool1"));
}

// ---- Robustness: damaged packages, hostile layouts and pictures ------------

TEST_F(SkinKitWin, DamagedPackagesFailQuietly) {
  const std::string zip = ResourceZip();
  ASSERT_GT(zip.size(), 1000u);
  size_t testLocal = FindZipRecord(zip, "PK\x03\x04", "test.xml");
  size_t rowCentral = FindZipRecord(zip, "PK\x01\x02", "row.xml");
  ASSERT_NE(testLocal, std::string::npos);
  ASSERT_NE(rowCentral, std::string::npos);
  size_t testData = testLocal + 30 + ReadLe16(zip, testLocal + 26) + ReadLe16(zip, testLocal + 28);
  struct Case {
    const char* name;
    std::string bytes;
    int opens;                  // 1 must open, 0 must not, -1 either
    const wchar_t* readable;    // a file that must still read (or null)
    const wchar_t* unreadable;  // a file that must fail to read
  };
  std::string flipped = zip;
  for (size_t i = 8; i < 24; ++i) flipped[testData + i] = static_cast<char>(flipped[testData + i] ^ 0x5A);
  std::string bigClaim = zip;
  // The central directory claims row.xml is nearly 1 GB unpacked.
  bigClaim[rowCentral + 24] = '\xF0';
  bigClaim[rowCentral + 25] = '\xFF';
  bigClaim[rowCentral + 26] = '\xFF';
  bigClaim[rowCentral + 27] = '\x3F';
  Case cases[] = {
      {"first half only", zip.substr(0, zip.size() / 2), 0, nullptr, L"test.xml"},
      {"end record cut short", zip.substr(0, zip.size() - 10), -1, nullptr, L"test.xml"},
      {"end record alone", zip.substr(zip.size() - 22), -1, nullptr, L"test.xml"},
      {"compressed bytes damaged", flipped, 1, L"row.xml", L"test.xml"},
      {"absurd unpacked size", bigClaim, 1, L"test.xml", L"row.xml"},
  };
  for (const Case& c : cases) {
    auto pkg = Package::FromZipMemory(c.bytes.data(), c.bytes.size());
    if (c.opens >= 0) EXPECT_EQ(pkg != nullptr, c.opens == 1) << c.name;
    std::string out;
    if (pkg && c.readable) EXPECT_TRUE(pkg->ReadFile(c.readable, out)) << c.name;
    if (pkg) EXPECT_FALSE(pkg->ReadFile(c.unreadable, out)) << c.name << ": damaged data must not read as good";
  }
  // A window whose layout cannot be read from its package is empty, not gone.
  ASSERT_TRUE(PaintManager::SetResourceZip(flipped.data(), flipped.size()));
  PaintManager::SetDpiOverride(100);
  WindowPtr w(new TestWindow(L"test.xml"));
  w->type = ResourceType::File;
  ASSERT_TRUE(w->Create(nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 0, 50, 50));
  Pump(30);
  EXPECT_EQ(w->GetPaintManager().GetRoot(), nullptr);
  w.reset();
  PaintManager::SetResourcePath(L"");
}

TEST_F(SkinKitWin, HostileLayoutsAndPicturesBuildAndPaintQuietly) {
  const std::string png = PackageFile(L"avatar.png");
  ASSERT_GT(png.size(), 100u);
  const std::string sig("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr("\x00\x01\x86\xA0\x00\x01\x86\xA0\x08\x06\x00\x00\x00", 13);  // 100000 x 100000 RGBA
  std::string deep;
  for (int i = 0; i < 3000; ++i) deep += "<VerticalLayout>";
  for (int i = 0; i < 3000; ++i) deep += "</VerticalLayout>";
  // Every window has a green sentinel at (0,0)-(10,10) that must be found and
  // painted whatever else the layout does.
  const std::string ok = R"(<Control name="ok" float="true" pos="0,0,10,10" bkcolor="#FF00FF00"/>)";
  auto window = [&](const std::string& attrs, const std::string& body) {
    return "<Window size=\"200,150\" " + attrs + "><VerticalLayout name=\"root\">" + ok + body +
           "</VerticalLayout></Window>";
  };
  std::vector<std::pair<std::wstring, std::string>> files = {
      {L"good.png", png},
      {L"junk.png", sig + std::string(300, '\x07')},
      {L"half.png", png.substr(0, png.size() / 2)},
      {L"huge.png", sig + PngChunk("IHDR", ihdr) + PngChunk("IEND", "")},
      {L"junk.gif", "GIF89a" + std::string(40, '\x01')},
      {L"malformed.xml", "<Window size=\"200,150\"><VerticalLayout><Label></Window>"},
      {L"unknown.xml", window("frobnicate=\"1\"",
                              R"(<Frobnicator a="b"><Button name="inner"/></Frobnicator>
                                 <Label name="odd" zorg="1" pos="x,y" bkcolor="purple" align="sideways"/>)")},
      {L"numbers.xml",
       window(R"(mininfo="-1,-1" maxinfo="-7,0" caption="-100,-100,-100,-100" sizebox="-5,99999,0,0"
                 roundcorner="-3,100000" alpha="99999")",
              R"(<Label name="wide" width="2147483647" height="-2147483648" maxwidth="2147483647"
                        padding="-2147483648,2147483647,0,0" bordersize="2147483647" bordercolor="#FF000000"
                        borderround="99999,99999" font="99999" textpadding="99999,-99999,99999,-99999"
                        text="x" endellipsis="true"/>
                 <HorizontalLayout inset="99999999,0,-99999999,0" childpadding="-99999" height="20">
                   <Control width="-5"/><Control minwidth="2000000000" maxwidth="-3"/>
                 </HorizontalLayout>
                 <Label height="20" showhtml="true" text="&lt;b&gt;&lt;i&gt;x&lt;/b&gt;y&lt;/i&gt;&lt;f 99999&gt;z&lt;c #zz&gt;"/>
                 <Progress height="5" min="2147483647" max="-2147483648" value="-2147483648"/>
                 <Progress height="5" min="-2147483648" max="2147483647" value="2147483647"/>
                 <Slider height="10" min="-2147483648" max="2147483647" step="2147483647" value="0"/>
                 <Combo height="20" selectedid="999" dropboxsize="-1,-1"/>
                 <List height="30" itemfont="-7" scrollstepsize="-4"/>
                 <GifAnim height="10"/>)")},
      {L"images.xml",
       window("", R"(<Control height="20" bkimage="missing.png"/>
                     <Control height="20" bkimage="junk.png"/>
                     <Control height="20" bkimage="half.png"/>
                     <Control height="20" bkimage="huge.png"/>
                     <Control height="20" bkimage="file='good.png' source='20,0,10,10' xtiled='true'"/>
                     <Control height="20" bkimage="file='good.png' source='0,0,1,1' dest='0,0,2000000000,2000000000' xtiled='true' ytiled='true'"/>
                     <Control height="20" bkimage="file='good.png' corner='100,100,100,100' source='-50,-50,99999,99999'"/>
                     <Control height="20" bkimage="file='' dest='1,2'"/>
                     <GifAnim height="20" bkimage="junk.gif"/>)")},
      {L"deep.xml", window("", deep)},
      {L"giant.xml", "<Window size=\"900000,900000\"><VerticalLayout>" + ok + "</VerticalLayout></Window>"},
      {L"include.xml", window("", R"(<Include source="include.xml"/><Include source="include.xml"/>
                                     <Include source="include.xml"/><Include source="include.xml"/>)")},
  };
  std::wstring dir = MakeSkinFolder(L"skinkit_hostile", files);
  ASSERT_FALSE(dir.empty());

  auto pkg = Package::FromFolder(dir);
  ASSERT_TRUE(pkg);
  EXPECT_TRUE(pkg->GetImage(L"good.png", 100));
  for (const wchar_t* bad : {L"junk.png", L"huge.png", L"junk.gif", L"missing.png"})
    EXPECT_EQ(pkg->GetImage(bad, 100), nullptr) << Narrow(bad);

  struct Case {
    const wchar_t* file;
    bool hasRoot;
  } cases[] = {{L"malformed.xml", false}, {L"unknown.xml", true}, {L"numbers.xml", true},
               {L"images.xml", true},     {L"deep.xml", true},     {L"include.xml", true},
               {L"giant.xml", true}};
  ASSERT_TRUE(PaintManager::SetResourcePath(dir));
  for (const Case& c : cases) {
    PaintManager::SetDpiOverride(100);
    WindowPtr w(new TestWindow(c.file));
    w->type = ResourceType::File;
    HWND hwnd = w->Create(nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 0, 50, 50);
    ASSERT_TRUE(hwnd) << Narrow(c.file);
    UpdateWindow(hwnd);
    Pump(30);
    PaintManager& pm = w->GetPaintManager();
    EXPECT_EQ(pm.GetRoot() != nullptr, c.hasRoot) << Narrow(c.file);
    if (!c.hasRoot) continue;
    Control* sentinel = pm.FindControl(L"ok");
    ASSERT_TRUE(sentinel) << Narrow(c.file);
    EXPECT_EQ(sentinel->GetPos().right, 10) << Narrow(c.file);
    SIZE size;
    HBITMAP bmp = Capture(hwnd, size);
    EXPECT_EQ(PixelAt(bmp, 5, 5), RGB(0, 0xFF, 0)) << Narrow(c.file) << ": the window painted past the bad parts";
    DeleteObject(bmp);
    // Every control of the tree has an ordered rectangle.
    int count = 0;
    pm.GetRoot()->FindControl(
        [&](Control* x) {
          ++count;
          RECT r = x->GetPos();
          EXPECT_TRUE(r.left <= r.right && r.top <= r.bottom) << Narrow(c.file) << " " << Narrow(x->GetClass());
          return static_cast<Control*>(nullptr);
        },
        0);
    if (wcscmp(c.file, L"unknown.xml") == 0) {
      EXPECT_EQ(pm.FindControl(L"inner"), nullptr) << "unknown elements are skipped with their children";
      EXPECT_TRUE(pm.FindControl(L"odd"));
    }
    if (wcscmp(c.file, L"deep.xml") == 0) EXPECT_LT(count, 200) << "nesting is cut at the depth limit";
    if (wcscmp(c.file, L"include.xml") == 0) EXPECT_LT(count, 1000) << "self-inclusion is bounded";
    if (wcscmp(c.file, L"giant.xml") == 0) {
      RECT wr;
      GetWindowRect(hwnd, &wr);
      EXPECT_LE(wr.right - wr.left, GetSystemMetrics(SM_CXMAXTRACK)) << "no larger than the desktop allows";
    }
  }
  PaintManager::SetResourcePath(L"");
}

namespace {
class ProbeGif : public AnimatedPicture {
 public:
  const std::vector<UINT>& Delays() const { return m_delaysMs; }
  void Step() { OnTimer(); }
};
}  // namespace

TEST_F(SkinKitWin, BrokenAndDegenerateGifs) {
  const std::string gif = PackageFile(L"repairing.gif");
  ASSERT_GT(gif.size(), 50u);
  std::string noDelay = gif;  // every frame's delay set to 0 ("as fast as possible")
  int patched = 0;
  for (size_t at = noDelay.find("\x21\xF9\x04", 0, 3); at != std::string::npos && at + 6 < noDelay.size();
       at = noDelay.find("\x21\xF9\x04", at + 1, 3)) {
    noDelay[at + 4] = noDelay[at + 5] = 0;
    ++patched;
  }
  ASSERT_EQ(patched, 8);
  // Header and screen descriptor of a 1 x 1 picture, then the trailer: no frame.
  const std::string noFrames("GIF89a\x01\x00\x01\x00\x00\x00\x00\x3B", 14);
  // A 65535 x 65535 screen with one such frame.
  const std::string giant = std::string("GIF89a\xFF\xFF\xFF\xFF\x80\x00\x00", 13) + std::string(6, '\0') +
                            std::string("\x2C\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x02\x02\x44\x01\x00\x3B", 16);
  struct Case {
    const char* name;
    std::string bytes;
    bool loads;
    UINT frames;  // when it loads (0: any)
  } cases[] = {
      {"zero delays", noDelay, true, 8},
      {"no frames", noFrames, false, 0},
      {"giant screen", giant, false, 0},
      {"truncated", gif.substr(0, gif.size() * 2 / 5), true, 0},
      {"junk", "GIF89a" + std::string(30, '\x01'), false, 0},
  };
  for (const Case& c : cases) {
    ProbeGif g;
    bool loaded = g.LoadImageFromMemory(c.bytes.data(), c.bytes.size());
    if (c.frames || !c.loads) EXPECT_EQ(loaded, c.loads) << c.name;
    if (!loaded) {
      EXPECT_EQ(g.GetImage(), nullptr) << c.name;
      continue;
    }
    if (c.frames) EXPECT_EQ(g.GetFrameCount(), c.frames) << c.name;
    ASSERT_EQ(g.Delays().size(), g.GetFrameCount()) << c.name;
    for (UINT d : g.Delays()) {
      EXPECT_GE(d, 10u) << c.name;
      if (c.frames == 8) EXPECT_EQ(d, 100u) << c.name << ": a zero delay plays at 100 ms, never as fast as possible";
    }
    // Every frame can be shown and drawn.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(32, 32, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    g.SetPos(RECT{0, 0, 32, 32}, false);
    for (UINT i = 0; i < g.GetFrameCount() + 1; ++i) {
      g.Step();
      g.PaintBkImage(dc);
    }
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
}

// ---- Robustness: handlers that remove their control or destroy the window --

namespace {
struct FinalRecord {
  bool called = false;
  bool insideHandler = false;
};

class ReentryWindow : public TestWindow {
 public:
  explicit ReentryWindow(FinalRecord* rec) : TestWindow(L"reentry.xml"), m_rec(rec) { type = ResourceType::File; }
  Control* CreateControl(const wchar_t* cls) override {
    if (wcscmp(cls, L"TrackedButton") == 0) return new TrackedButton;
    if (wcscmp(cls, L"TrackedEdit") == 0) return new TrackedEdit;
    return TestWindow::CreateControl(cls);
  }
  void Notify(TNotifyUI& msg) override {
    m_inHandler = true;
    TestWindow::Notify(msg);
    Control* s = msg.pSender;
    std::wstring name = s ? s->GetName() : L"";
    if (action == L"remove" && (msg.sType == L"click" || msg.sType == L"return") &&
        (name == L"self" || name == L"edit")) {
      static_cast<Container*>(s->GetParent()->GetInterface(L"Container"))->Remove(s);
      deletedInHandler = !g_alive.count(s);
    } else if (action == L"steal" && msg.sType == L"killfocus") {
      Control* target = m_pm.FindControl(L"third");
      static_cast<Container*>(target->GetParent()->GetInterface(L"Container"))->Remove(target);
    } else if (action == L"clear" && msg.sType == L"itemclick") {
      m_pm.FindControlAs<List>(L"list")->RemoveAll();
      deletedInHandler = !g_alive.count(s);
    } else if (action == L"destroy" && (msg.sType == L"click" || msg.sType == L"return")) {
      DestroyWindow(m_hwnd);
    }
    m_inHandler = false;
  }
  LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    if (action == L"destroy" && msg == WM_KEYDOWN && wParam == VK_F6) {
      m_inHandler = true;
      DestroyWindow(m_hwnd);
      m_inHandler = false;
      handled = true;
      return 0;
    }
    return TestWindow::MessageHandler(msg, wParam, lParam, handled);
  }
  void OnFinalMessage(HWND) override {
    if (!m_rec) return;
    m_rec->called = true;
    m_rec->insideHandler = m_inHandler;
    delete this;
  }

  std::wstring action;
  bool deletedInHandler = false;

 private:
  FinalRecord* m_rec;
  bool m_inHandler = false;
};
}  // namespace

TEST_F(SkinKitWin, HandlersMayRemoveTheirControlOrDestroyTheWindow) {
  std::wstring dir = MakeSkinFolder(
      L"skinkit_reentry",
      {{L"reentry.xml", R"(<Window size="300,220"><VerticalLayout name="root">
           <HorizontalLayout name="bar" height="40"><TrackedButton name="self" text="remove me"/>
             <Button name="other" text="other"/><TrackedButton name="third" text="third"/></HorizontalLayout>
           <HorizontalLayout height="30"><TrackedEdit name="edit" text="x"/></HorizontalLayout>
           <List name="list" height="120"/></VerticalLayout></Window>)"}});
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(PaintManager::SetResourcePath(dir));
  PaintManager::SetDpiOverride(100);
  auto editHwnd = [](ReentryWindow* w) {
    auto* e = w->GetPaintManager().FindControlAs<Edit>(L"edit");
    return e ? e->GetNativeWindow() : nullptr;
  };

  // A control removed by the handler of its own notification lives until
  // the dispatch has unwound, then goes; the window carries on.
  {
    auto* w = new ReentryWindow(nullptr);
    WindowPtr owner(w);
    w->action = L"remove";
    ASSERT_TRUE(w->Create(nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10));
    Pump(30);
    PaintManager& pm = w->GetPaintManager();
    Control* self = pm.FindControl(L"self");
    ASSERT_TRUE(self && g_alive.count(self));
    Click(w->GetHWND(), Center(self));
    ASSERT_TRUE(w->Has(L"click:self"));
    EXPECT_FALSE(w->deletedInHandler) << "deleted while its own handler was running";
    EXPECT_TRUE(PumpUntil([&] { return !g_alive.count(self); })) << "deleted once the click was handled";
    EXPECT_EQ(pm.FindControl(L"self"), nullptr);

    // The focus leaves the edit for a button that the edit's "killfocus"
    // handler removes: the removed button neither takes the focus nor clicks.
    w->action = L"steal";
    Control* edit = pm.FindControl(L"edit");
    Control* third = pm.FindControl(L"third");
    pm.SetFocus(edit);
    w->log.clear();
    Click(w->GetHWND(), Center(third));
    ASSERT_TRUE(w->Has(L"killfocus:edit"));
    EXPECT_EQ(pm.GetFocus(), nullptr);
    EXPECT_FALSE(w->Has(L"click:third")) << "a removed control must not be clicked";
    EXPECT_TRUE(PumpUntil([&] { return !g_alive.count(third); }));

    w->action = L"remove";
    HWND native = editHwnd(w);
    ASSERT_TRUE(native);
    PostMessageW(native, WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(PumpUntil([&] { return w->Has(L"return:edit"); }));
    EXPECT_FALSE(w->deletedInHandler);
    EXPECT_TRUE(PumpUntil([&] { return !g_alive.count(edit); }));
    EXPECT_FALSE(IsWindow(native)) << "the native edit goes with its control";

    // Rows cleared from an item notification.
    w->action = L"clear";
    auto* list = pm.FindControlAs<List>(L"list");
    for (int i = 0; i < 3; ++i) {
      auto* row = new TrackedRow;
      row->SetFixedHeight(30);
      list->Add(row);
    }
    pm.UpdateLayout();
    Control* row0 = list->GetItemAt(0);
    Click(w->GetHWND(), Center(row0));
    ASSERT_TRUE(w->Has(L"itemclick:"));
    EXPECT_FALSE(w->deletedInHandler);
    EXPECT_TRUE(PumpUntil([&] { return !g_alive.count(row0); }));
    EXPECT_EQ(list->GetCount(), 0);

    w->log.clear();
    Click(w->GetHWND(), Center(pm.FindControl(L"other")));
    EXPECT_TRUE(w->Has(L"click:other")) << "the window still works";
  }

  // A window destroyed from inside a handler: its final message (which
  // deletes the object) comes after the handler and the kit have unwound -
  // from the window procedure, a native edit's handler and the key
  // pre-translation alike.
  enum Trigger { kClick, kEditReturn, kPreKey };
  for (Trigger t : {kClick, kEditReturn, kPreKey}) {
    FinalRecord rec;
    auto* w = new ReentryWindow(&rec);
    w->action = L"destroy";
    HWND hwnd = w->Create(nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10);
    ASSERT_TRUE(hwnd);
    Pump(30);
    if (t == kClick) {
      Click(hwnd, Center(w->GetPaintManager().FindControl(L"other")));
    } else {
      HWND native = editHwnd(w);
      ASSERT_TRUE(native);
      PostMessageW(native, WM_KEYDOWN, t == kEditReturn ? VK_RETURN : VK_F6, 1);
    }
    EXPECT_TRUE(PumpUntil([&] { return rec.called; })) << t;
    EXPECT_FALSE(IsWindow(hwnd)) << t;
    EXPECT_FALSE(rec.insideHandler) << t << ": final message while the handler was still running";
  }
  PaintManager::SetResourcePath(L"");
}

TEST_F(SkinKitWin, OpeningAndClosingWindowsLeaksNoHandles) {
  auto cycle = [](const wchar_t* file) {
    WindowPtr w = Open(file);
    if (!w->GetHWND()) return;
    PaintManager& pm = w->GetPaintManager();
    HWND hwnd = w->GetHWND();
    // Touch what allocates lazily: tooltip, focus (native edit), hot states, paint.
    if (Control* close = pm.FindControl(L"closeBtn"))
      PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(Center(close).x, Center(close).y));
    if (Control* edit = pm.FindControl(L"search")) Click(hwnd, Center(edit));
    if (auto* list = pm.FindControlAs<List>(L"list0")) {
      for (int i = 0; i < 3; ++i) {
        DialogBuilder b;
        if (Control* row = b.Create(L"row.xml", w.get(), &pm)) list->Add(row);
      }
      list->SelectItem(1);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    Pump(40);
    w->Close();
    PumpUntil([&] { return !IsWindow(hwnd); });
  };
  for (int i = 0; i < 2; ++i) {  // warm-up: fonts, caches and classes made once
    cycle(L"test.xml");
    cycle(L"search.xml");
  }
  DWORD gdiBefore = GdiObjectCount();
  int windowsBefore = ThreadWindowCount();
  for (int i = 0; i < 6; ++i) {
    cycle(L"test.xml");
    cycle(L"search.xml");
  }
  DWORD gdiAfter = GdiObjectCount();
  EXPECT_GT(gdiBefore, 0u);
  EXPECT_LE(gdiAfter, gdiBefore + 3) << "GDI objects before " << gdiBefore << ", after " << gdiAfter;
  EXPECT_EQ(ThreadWindowCount(), windowsBefore);
}

// Windows give their own timers small ids (the viewer uses 10001 to 10006)
// and kill them freely; the kit's control timers, re-armed on every animation
// frame, must never come to share such an id.
TEST_F(SkinKitWin, KitTimersStayClearOfTheWindowsOwnTimers) {
  WindowPtr w = Open(L"test.xml");
  HWND hwnd = w->GetHWND();
  ASSERT_TRUE(hwnd);
  PaintManager& pm = w->GetPaintManager();
  pm.FindControlAs<AnimatedPicture>(L"anim1")->PauseGif();
  Control* c = pm.FindControl(L"filler");
  ASSERT_TRUE(c);
  int fired = 0;
  c->OnEvent.push_back([&](TEventUI& e) {
    if (e.Type == EventType::Timer && e.wParam == 7) ++fired;
    return true;
  });
  for (int i = 0; i < 5907; ++i) ASSERT_TRUE(pm.SetTimer(c, 7, 100000));  // an hour-long animation's re-arms
  ASSERT_TRUE(pm.SetTimer(c, 7, 20));
  for (UINT_PTR id = 10001; id <= 10100; ++id) {
    ::SetTimer(hwnd, id, 50000, nullptr);
    ::KillTimer(hwnd, id);
  }
  EXPECT_TRUE(PumpUntil([&] { return fired > 0; }, 2000)) << "the window's timers took the control's";
  pm.KillTimers(c);
}

// Term frees every cached picture before GDI+ shuts down - those of packages
// shared by windows built from a module resource included - and a window
// opened afterwards starts the kit again.
TEST_F(SkinKitWin, TermFreesSharedPicturesAndTheKitStartsAgain) {
  std::shared_ptr<Package> pkg;
  {
    WindowPtr w = Open(L"test.xml");
    ASSERT_TRUE(w->GetHWND());
    pkg = w->GetPaintManager().GetPackage();
    ASSERT_TRUE(pkg);
    EXPECT_GT(pkg->CachedImageCount(), 0u);
  }
  PaintManager::Term();
  EXPECT_EQ(pkg->CachedImageCount(), 0u) << "pictures would be freed after GDI+ is gone";
  WindowPtr w = Open(L"test.xml");
  ASSERT_TRUE(w->GetHWND());
  EXPECT_EQ(w->GetPaintManager().GetPackage(), pkg) << "windows of one resource share its package";
  EXPECT_GT(pkg->CachedImageCount(), 0u) << "pictures decode again after Term";
}

// borderround rounds the background too: colour and picture stay inside the
// rounded rectangle (round avatars in result rows).
TEST_F(SkinKitWin, BorderRoundClipsTheBackground) {
  std::wstring dir = MakeSkinFolder(
      L"skinkit_round",
      {{L"round.xml", R"(<Window size="200,100"><VerticalLayout bkcolor="#FF0000FF">
            <Control name="r1" float="true" pos="10,10,50,50" bkcolor="#FFFF0000" borderround="16,16"/>
            <Control name="r2" float="true" pos="60,10,100,50" bkimage="face.png" borderround="16,16"/>
            <Control name="r3" float="true" pos="110,10,150,50" bkimage="face.png"/>
          </VerticalLayout></Window>)"}});
  ASSERT_FALSE(dir.empty());
  {
    // An opaque green picture.
    Gdiplus::Bitmap face(40, 40, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&face);
      Gdiplus::SolidBrush green(Gdiplus::Color(255, 0, 200, 0));
      g.FillRectangle(&green, 0, 0, 40, 40);
    }
    ASSERT_TRUE(SaveAs(face, L"image/png", dir + L"\\face.png"));
  }
  ASSERT_TRUE(PaintManager::SetResourcePath(dir));
  PaintManager::SetDpiOverride(100);
  WindowPtr w(new TestWindow(L"round.xml"));
  w->type = ResourceType::File;
  ASSERT_TRUE(w->Create(nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10));
  Pump(30);
  SIZE size;
  HBITMAP bmp = Capture(w->GetHWND(), size);
  const COLORREF blue = RGB(0, 0, 0xFF);
  EXPECT_EQ(PixelAt(bmp, 11, 11), blue) << "colour outside the rounded corner";
  EXPECT_EQ(PixelAt(bmp, 30, 30), RGB(0xFF, 0, 0));
  EXPECT_EQ(PixelAt(bmp, 111, 11), RGB(0, 200, 0)) << "the picture covers its corner when not rounded";
  EXPECT_EQ(PixelAt(bmp, 61, 11), blue) << "picture outside the rounded corner";
  EXPECT_EQ(PixelAt(bmp, 80, 30), RGB(0, 200, 0)) << "the picture itself is drawn inside";
  DeleteObject(bmp);
  w.reset();
  PaintManager::SetResourcePath(L"");
}
