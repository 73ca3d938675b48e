// The repair window under wine: the real skin from this program's own zip
// resource, driven by mouse and key messages through the skin kit; the run
// with its row states; the drop shadow; and the program itself (single
// instance, stale mutex, Escape) started as a separate process.
#include <gtest/gtest.h>

#include <objbase.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/testing/win/msaa.h"
#include "common/win/dib.h"
#include "common/win/text_win.h"
#include "core/item_table.h"
#include "win/main_frame.h"
#include "win/repairs.h"
#include "screenshot_win.h"
#include "win_test_util.h"

using namespace fixbrowser;
using namespace rt_test;
using zq::msaa::AccObject;

namespace {

const std::wstring kSandbox = L"C:\\rt window sandbox";
const std::wstring kInstall = kSandbox + L"\\Zenqo Browser";
const std::wstring kBrowser = kInstall + L"\\Application\\ZenqoBrowser.exe";

std::wstring W(const char* utf8) { return zq::Utf8ToWide(utf8); }

// One turn of the program's message loop: the kit sees each message first.
void PumpFor(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      if (!skinkit::PaintManager::TranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD end = GetTickCount() + timeoutMs;
  while (!done()) {
    if (static_cast<LONG>(end - GetTickCount()) <= 0) return false;
    PumpFor(10);
  }
  return true;
}

// Saves what the screen shows of `wnd` and its shadow as a PNG artifact.
void Screenshot(HWND wnd, const wchar_t* name) {
  wchar_t dir[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"ZQ_ARTIFACT_DIR", dir, MAX_PATH)) return;
  EXPECT_TRUE(SaveWindowPng(wnd, std::wstring(dir) + L"\\" + name)) << Narrow(name);
}

// Whether the screen shows colour `argb` (within `tolerance` per channel)
// somewhere inside `area` (screen coordinates): text and icons, as seen.
bool ScreenShows(RECT area, uint32_t argb, int tolerance = 40) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  const BITMAPINFO bi = zq::TopDownBitmapInfo(w, h);
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool found = false;
  if (bmp) {
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    const auto* px = static_cast<const uint32_t*>(bits);
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    for (int i = 0; i < w * h && !found; ++i) {
      const int pr = (px[i] >> 16) & 0xFF, pg = (px[i] >> 8) & 0xFF, pb = px[i] & 0xFF;
      found = std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance && std::abs(pb - b) <= tolerance;
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
  }
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return found;
}

// The window as its users (and screen readers) meet it: read through MSAA,
// operated by real clicks, keys and default actions.
class Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gdiplus::GdiplusStartupInput in;
    Gdiplus::GdiplusStartup(&gdiplus_, &in, nullptr);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    skinkit::PaintManager::SetInstance(GetModuleHandleW(nullptr));
    ASSERT_TRUE(CWndShadow::Initialize(GetModuleHandleW(nullptr)));
  }

  void SetUp() override {
    RemoveTree(kSandbox);
    MakeDirs(kInstall + L"\\Application");
    // The browser stand-in keeps the default-browser row busy for a moment.
    ASSERT_TRUE(CopyFileW((ModuleFolder() + L"\\fixbrowser_cmdline_recorder.exe").c_str(), kBrowser.c_str(), FALSE));
    SetStringValue(HKEY_CURRENT_USER, L"Software\\Zenqo\\Chrome", L"InstallDir", kInstall);
    auto* frame = new MainFrame;
    hwnd_ = frame->CreateMainWindow();
    ASSERT_NE(hwnd_, nullptr);
    PumpFor(100);
    client_ = AccObject::FromWindow(hwnd_);
    ASSERT_TRUE(client_) << "the window serves no accessible object";
  }

  void TearDown() override {
    client_ = AccObject();
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    PumpFor(50);
  }

  // The item rows, top to bottom.
  std::vector<AccObject> Rows() { return client_.Find(W("修复项目"), ROLE_SYSTEM_LIST).Children(); }
  AccObject Row(std::size_t i) {
    std::vector<AccObject> rows = Rows();
    return i < rows.size() ? rows[i] : AccObject();
  }
  // What a row shows after its caption ("", "未修复", "修复中", "已修复").
  std::wstring RowText(std::size_t i) {
    const std::wstring name = Row(i).Name(), caption = W(Items()[i].caption);
    if (name.compare(0, caption.size(), caption) != 0) return L"?";
    return name.size() > caption.size() ? name.substr(caption.size() + 1) : L"";
  }
  bool Ticked(std::size_t i) { return Row(i).Has(STATE_SYSTEM_CHECKED); }
  // A button by its text; empty when it is not shown.
  AccObject Button(const char* text) { return client_.Find(W(text), ROLE_SYSTEM_PUSHBUTTON); }
  AccObject FixButton() { return Button("立即修复"); }
  AccObject FinishButton() { return Button("修复完成"); }
  // A run locks the item rows and greys the fix button until it finishes
  // (a greyed button alone only says nothing is ticked).
  bool Running() {
    AccObject fix = FixButton();
    return fix && fix.Has(STATE_SYSTEM_UNAVAILABLE) && !FinishButton() && Row(0).Has(STATE_SYSTEM_UNAVAILABLE);
  }
  bool Finished() {
    AccObject finish = FinishButton();
    return !FixButton() && finish && !finish.Has(STATE_SYSTEM_UNAVAILABLE);
  }
  // The area a row's result is drawn in (right of its caption).
  RECT ResultArea(std::size_t i) {
    RECT r = Row(i).Location();
    r.left = r.right - 58;
    r.bottom = r.top + 20;
    return r;
  }

  // A left click in the middle of an object, as the mouse would send it.
  void Click(const AccObject& o) {
    ASSERT_TRUE(o);
    const RECT rc = o.Location();
    POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ScreenToClient(hwnd_, &pt);
    const LPARAM at = MAKELPARAM(pt.x, pt.y);
    PostMessageW(hwnd_, WM_MOUSEMOVE, 0, at);
    PostMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hwnd_, WM_LBUTTONUP, 0, at);
    PumpFor(30);
  }

  static ULONG_PTR gdiplus_;
  HWND hwnd_ = nullptr;
  AccObject client_;
};
ULONG_PTR Window::gdiplus_ = 0;

}  // namespace

TEST_F(Window, StartsWithTheSixFirstItemsTicked) {
  wchar_t cls[64] = {};
  GetClassNameW(hwnd_, cls, 64);
  EXPECT_STREQ(cls, L"REZirIdirevizid");
  EXPECT_EQ(client_.Name(), W("修复工具"));
  EXPECT_EQ(GetPropW(hwnd_, L"ZenqoFixBrowser"), reinterpret_cast<HANDLE>(1));
  RECT rc;
  GetWindowRect(hwnd_, &rc);
  EXPECT_EQ(rc.right - rc.left, 400);
  EXPECT_EQ(rc.bottom - rc.top, 515);
  // Centred on the work area of its monitor.
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &mi));
  EXPECT_LE(std::abs((rc.left + rc.right) - (mi.rcWork.left + mi.rcWork.right)), 1);
  EXPECT_LE(std::abs((rc.top + rc.bottom) - (mi.rcWork.top + mi.rcWork.bottom)), 1);
  // Resizable and minimisable from the system menu, never maximisable; the
  // kit draws the caption itself.
  const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
  for (LONG_PTR bit : {LONG_PTR{WS_VISIBLE}, LONG_PTR{WS_SYSMENU}, LONG_PTR{WS_THICKFRAME}, LONG_PTR{WS_MINIMIZEBOX}})
    EXPECT_EQ(style & bit, bit) << std::hex << bit;
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
  EXPECT_NE(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_WINDOWEDGE, 0);
  EXPECT_NE(SendMessageW(hwnd_, WM_GETICON, ICON_BIG, 0), 0) << "icon resource 103";

  // Everything a user can act on has a name: the heading, the close button,
  // the eleven items (list items, ticked or not) and the fix button.
  std::vector<std::string> names;
  for (const AccObject& o : client_.Children()) names.push_back(zq::WideToUtf8(o.Name()));
  EXPECT_EQ(names, (std::vector<std::string>{"修复工具", "关闭", "修复项目", "立即修复"}));
  EXPECT_EQ(Button("关闭").Role(), ROLE_SYSTEM_PUSHBUTTON);
  std::vector<AccObject> rows = Rows();
  ASSERT_EQ(rows.size(), kItemCount);
  for (std::size_t i = 0; i < kItemCount; ++i) {
    SCOPED_TRACE(Items()[i].checkBox);
    EXPECT_EQ(rows[i].Role(), ROLE_SYSTEM_LISTITEM);
    EXPECT_EQ(rows[i].Name(), W(Items()[i].caption)) << "no result shown yet";
    EXPECT_EQ(rows[i].Has(STATE_SYSTEM_CHECKED), i < 6) << rows[i].Describe();
    EXPECT_FALSE(rows[i].Has(STATE_SYSTEM_UNAVAILABLE)) << rows[i].Describe();
    EXPECT_FALSE(rows[i].Has(STATE_SYSTEM_ANIMATED)) << rows[i].Describe();
    EXPECT_EQ(rows[i].DefaultAction(), i < 6 ? L"Uncheck" : L"Check");
  }
  // Rows sit top to bottom, where the skin draws them.
  POINT origin{0, 0};
  ClientToScreen(hwnd_, &origin);
  EXPECT_EQ(rows[0].Location().top, origin.y + 120);
  EXPECT_EQ(rows[0].Location().left, origin.x + 72);
  EXPECT_EQ(rows[1].Location().top, origin.y + 150);
  EXPECT_EQ(rows[10].Location().top, origin.y + 420);
  AccObject fix = FixButton();
  ASSERT_TRUE(fix);
  EXPECT_FALSE(fix.Has(STATE_SYSTEM_UNAVAILABLE));
  EXPECT_FALSE(FinishButton()) << "the finish button is hidden";
  PumpFor(50);
  EXPECT_TRUE(ScreenShows(fix.Location(), 0xFFFFFFFF, 10)) << "white caption on the fix button";
  Screenshot(hwnd_, L"repair_tool_before.png");
}

TEST_F(Window, UntickingEveryBoxDisablesTheFixButton) {
  for (std::size_t i = 0; i < 6; ++i) Click(Row(i));
  for (std::size_t i = 0; i < kItemCount; ++i) EXPECT_FALSE(Ticked(i)) << i;
  AccObject fix = FixButton();
  ASSERT_TRUE(fix);
  EXPECT_TRUE(fix.Has(STATE_SYSTEM_UNAVAILABLE)) << fix.Describe();
  EXPECT_FALSE(FinishButton());
  PumpFor(50);
  EXPECT_TRUE(ScreenShows(fix.Location(), 0xFFABABAE, 12)) << "grey caption on the disabled button";
  EXPECT_FALSE(ScreenShows(fix.Location(), 0xFFFFFFFF, 10));
  // A click on the disabled button starts nothing, nor does its default action.
  Click(fix);
  EXPECT_TRUE(FAILED(fix.DoDefaultAction()));
  PumpFor(100);
  EXPECT_FALSE(Running());
  EXPECT_EQ(RowText(0), L"");
  // Ticking an item by its default action alone enables the button again.
  ASSERT_EQ(Row(7).DoDefaultAction(), S_OK);
  EXPECT_TRUE(PumpUntil([&] { return Ticked(7); }, 3000)) << Row(7).Describe();
  EXPECT_FALSE(FixButton().Has(STATE_SYSTEM_UNAVAILABLE));
  PumpFor(50);
  EXPECT_TRUE(ScreenShows(FixButton().Location(), 0xFFFFFFFF, 10));
}

TEST_F(Window, RunMovesTickedRowsThroughTheirStates) {
  ASSERT_EQ(Row(8).DoDefaultAction(), S_OK);  // FixFlash joins the six default rows
  ASSERT_TRUE(PumpUntil([&] { return Ticked(8); }, 3000));
  DeleteFileW((kBrowser + L".cmdline").c_str());
  Click(FixButton());

  // Started: ticked rows show "not repaired" (or already moved on), others
  // show nothing, boxes are locked, the button is greyed.
  EXPECT_TRUE(Running());
  for (std::size_t i = 0; i < kItemCount; ++i) {
    EXPECT_TRUE(Row(i).Has(STATE_SYSTEM_UNAVAILABLE)) << i;
    const bool ticked = i < 6 || i == 8;
    EXPECT_EQ(RowText(i).empty(), !ticked) << i;
  }

  // The default-browser row waits for the browser stand-in: while it shows
  // "repairing" the rows above are done and the rows below still wait.
  ASSERT_TRUE(PumpUntil([&] { return RowText(4) == W("修复中"); }, 15000)) << "row 5 never started";
  EXPECT_TRUE(Row(4).Has(STATE_SYSTEM_ANIMATED)) << "the busy picture plays";
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(RowText(i), W("已修复")) << i;
  EXPECT_EQ(RowText(5), W("未修复"));
  EXPECT_FALSE(Row(5).Has(STATE_SYSTEM_ANIMATED));
  PumpFor(50);
  EXPECT_TRUE(ScreenShows(ResultArea(5), 0xFFFF8C00)) << "orange \"not repaired\"";
  EXPECT_TRUE(ScreenShows(ResultArea(0), 0xFF36C36F)) << "green \"repaired\"";
  Screenshot(hwnd_, L"repair_tool_during.png");

  // A second click or default action while running starts no second worker.
  EXPECT_TRUE(FAILED(FixButton().DoDefaultAction()));
  Click(FixButton());

  ASSERT_TRUE(PumpUntil([&] { return Finished(); }, 20000));
  PumpFor(50);
  for (std::size_t i = 0; i < kItemCount; ++i) {
    SCOPED_TRACE(Items()[i].checkBox);
    const bool ticked = i < 6 || i == 8;
    EXPECT_EQ(RowText(i), ticked ? W("已修复") : L"");
    EXPECT_FALSE(Row(i).Has(STATE_SYSTEM_ANIMATED));
    if (ticked) {
      EXPECT_TRUE(ScreenShows(ResultArea(i), 0xFF36C36F));
    }
  }
  // The browser stand-in ran exactly once.
  const std::string rec = ReadFileBytes(kBrowser + L".cmdline");
  EXPECT_EQ(std::count(rec.begin(), rec.end(), '\n'), 2) << "one start, two lines";
  Screenshot(hwnd_, L"repair_tool_after.png");

  ASSERT_EQ(FinishButton().DoDefaultAction(), S_OK);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd_); }, 3000)) << "FixFinishBtn did not close the window";
}

TEST_F(Window, EscapeClosesTheWindowEnterDoesNot) {
  PostMessageW(hwnd_, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  PumpFor(200);
  ASSERT_TRUE(IsWindow(hwnd_)) << "Enter closed the window";
  EXPECT_FALSE(Running()) << "Enter started a run";
  EXPECT_EQ(RowText(0), L"");
  PostMessageW(hwnd_, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd_); }, 3000));
}

TEST_F(Window, EscapeClosesTheWindowDuringARun) {
  for (std::size_t i = 0; i < 6; ++i) Click(Row(i));
  Click(Row(4));  // only the default-browser row, which waits for the stand-in
  Click(FixButton());
  ASSERT_TRUE(PumpUntil([&] { return RowText(4) == W("修复中"); }, 5000));
  PostMessageW(hwnd_, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd_); }, 3000));
  PumpFor(1500);  // the worker finishes without a window to report to
}

TEST_F(Window, CloseButtonClosesTheWindow) {
  Click(Button("关闭"));
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd_); }, 3000));
}

namespace {
// The shadow: the layered window the repair window owns.
HWND ShadowOf(HWND owner) {
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (GetWindow(w, GW_OWNER) == owner && (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_LAYERED)) return w;
  return nullptr;
}
}  // namespace

TEST_F(Window, ShadowFollowsTheWindow) {
  HWND shadow = ShadowOf(hwnd_);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(GetWindow(shadow, GW_OWNER), hwnd_);
  const LONG_PTR ex = GetWindowLongPtrW(shadow, GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_LAYERED);
  EXPECT_TRUE(ex & WS_EX_TRANSPARENT);
  EXPECT_TRUE(IsWindowVisible(shadow));
  auto expectAround = [&] {
    RECT w, s;
    GetWindowRect(hwnd_, &w);
    GetWindowRect(shadow, &s);
    EXPECT_EQ(s.left, w.left - 8);
    EXPECT_EQ(s.top, w.top - 8);
    EXPECT_EQ(s.right, w.right + 8);
    EXPECT_EQ(s.bottom, w.bottom + 8);
  };
  expectAround();

  ShowWindow(hwnd_, SW_MAXIMIZE);
  PumpFor(100);
  EXPECT_FALSE(IsWindowVisible(shadow)) << "maximised";
  ShowWindow(hwnd_, SW_RESTORE);
  PumpFor(100);
  EXPECT_TRUE(IsWindowVisible(shadow)) << "restored";
  expectAround();
  ShowWindow(hwnd_, SW_MINIMIZE);
  PumpFor(100);
  EXPECT_FALSE(IsWindowVisible(shadow)) << "minimised";
  ShowWindow(hwnd_, SW_RESTORE);
  PumpFor(100);
  EXPECT_TRUE(IsWindowVisible(shadow));

  // A composition change is answered by asking the system: on, no shadow.
  BOOL composition = FALSE;
  using DwmFn = HRESULT(WINAPI*)(BOOL*);
  HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
  auto query = dwm ? reinterpret_cast<DwmFn>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")))
                   : nullptr;
  if (!query || FAILED(query(&composition))) composition = FALSE;
  SendMessageW(hwnd_, 0x031E /* WM_DWMCOMPOSITIONCHANGED */, 0, 0);
  PumpFor(50);
  EXPECT_EQ(IsWindowVisible(shadow) != FALSE, composition == FALSE);

  // Moved and resized, the shadow keeps 8 pixels around the window.
  SetWindowPos(hwnd_, nullptr, 100, 80, 420, 540, SWP_NOZORDER | SWP_NOACTIVATE);
  PumpFor(100);
  expectAround();
  DestroyWindow(hwnd_);
  PumpFor(50);
  EXPECT_FALSE(IsWindow(shadow)) << "the shadow goes with its window";
}

// ---- The program as a process ---------------------------------------------------

namespace {

std::wstring ProgramPath() {
  const std::wstring tests = ModuleFolder();
  return tests.substr(0, tests.find_last_of(L'\\')) + L"\\bin\\ZenqoFixBrowser.exe";
}

HANDLE Start() {
  std::wstring cmd = L"\"" + ProgramPath() + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

std::vector<HWND> ProgramWindows() {
  std::vector<HWND> found;
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    if (std::wstring(cls) == L"REZirIdirevizid" && GetPropW(w, L"ZenqoFixBrowser")) found.push_back(w);
  }
  return found;
}

bool WaitFor(const std::function<bool()>& done, DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  while (!done()) {
    if (static_cast<LONG>(end - GetTickCount()) <= 0) return false;
    Sleep(50);
  }
  return true;
}

DWORD ExitCodeAfter(HANDLE process, DWORD ms) {
  if (WaitForSingleObject(process, ms) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process, &code);
  return code;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Exists(ProgramPath())) << Narrow(ProgramPath());
    for (HWND w : ProgramWindows()) PostMessageW(w, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([] { return ProgramWindows().empty(); }, 5000));
  }
  void TearDown() override {
    for (HWND w : ProgramWindows()) PostMessageW(w, WM_CLOSE, 0, 0);
    for (HANDLE p : started_) {
      if (WaitForSingleObject(p, 5000) != WAIT_OBJECT_0) TerminateProcess(p, 9);
      CloseHandle(p);
    }
  }
  HANDLE Launch() {
    HANDLE p = Start();
    if (p) started_.push_back(p);
    return p;
  }
  std::vector<HANDLE> started_;
};

}  // namespace

TEST_F(Program, SecondStartRestoresTheFirstWindow) {
  HANDLE first = Launch();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(WaitFor([] { return ProgramWindows().size() == 1; }, 15000));
  HWND w = ProgramWindows()[0];
  ShowWindow(w, SW_MINIMIZE);
  ASSERT_TRUE(WaitFor([&] { return IsIconic(w) != FALSE; }, 3000));

  HANDLE second = Launch();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ExitCodeAfter(second, 15000), 0u) << "the second start must end by itself";
  EXPECT_TRUE(WaitFor([&] { return !IsIconic(w); }, 3000)) << "the first window was not restored";
  EXPECT_EQ(ProgramWindows().size(), 1u);

  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(ExitCodeAfter(first, 10000), 0u);
}

TEST_F(Program, StaleMutexWithoutWindowStillOpensOne) {
  HANDLE stale = CreateMutexW(nullptr, FALSE, L"ZenqoFixBrowser");
  ASSERT_NE(stale, nullptr);
  HANDLE p = Launch();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(WaitFor([] { return ProgramWindows().size() == 1; }, 15000));
  CloseHandle(stale);
}

TEST_F(Program, EscapeEndsTheProgram) {
  HANDLE p = Launch();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(WaitFor([] { return ProgramWindows().size() == 1; }, 15000));
  HWND w = ProgramWindows()[0];
  PostMessageW(w, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  EXPECT_EQ(ExitCodeAfter(p, 10000), 0u);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(Program, AnotherProcessReadsAndTicksItemsThroughMsaa) {
  zq::msaa::ComApartment com;
  HANDLE p = Launch();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(WaitFor([] { return ProgramWindows().size() == 1; }, 15000));
  HWND w = ProgramWindows()[0];
  AccObject client, list;
  ASSERT_TRUE(zq::msaa::PumpUntil(
      [&] {
        client = AccObject::FromWindow(w);
        list = client.Find(W("修复项目"), ROLE_SYSTEM_LIST);
        return static_cast<bool>(list);
      },
      10000));
  EXPECT_EQ(client.Name(), W("修复工具"));
  EXPECT_EQ(client.Window(), w);
  std::vector<AccObject> rows = list.Children();
  ASSERT_EQ(rows.size(), kItemCount);
  EXPECT_EQ(rows[7].Name(), W(Items()[7].caption));
  EXPECT_FALSE(rows[7].Has(STATE_SYSTEM_CHECKED)) << rows[7].Describe();
  // Ticked by its default action alone, from this process.
  ASSERT_EQ(rows[7].DoDefaultAction(), S_OK);
  EXPECT_TRUE(zq::msaa::PumpUntil([&] { return rows[7].Has(STATE_SYSTEM_CHECKED); }, 5000)) << rows[7].Describe();
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(ExitCodeAfter(p, 10000), 0u);
}
