// The repair window under wine: the real skin from this program's own zip
// resource, driven by mouse and key messages through the skin kit; the run
// with its row states; the drop shadow; and the program itself (single
// instance, stale mutex, Escape) started as a separate process.
#include <gtest/gtest.h>

#include <objbase.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "common/win/text_win.h"
#include "core/item_table.h"
#include "win/main_frame.h"
#include "win/repairs.h"
#include "screenshot_win.h"
#include "win_test_util.h"

using namespace fixbrowser;
using namespace rt_test;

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

class Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gdiplus::GdiplusStartupInput in;
    Gdiplus::GdiplusStartup(&gdiplus_, &in, nullptr);
    CoInitialize(nullptr);
    skinkit::PaintManager::SetInstance(GetModuleHandleW(nullptr));
    ASSERT_TRUE(CWndShadow::Initialize(GetModuleHandleW(nullptr)));
  }

  void SetUp() override {
    RemoveTree(kSandbox);
    MakeDirs(kInstall + L"\\Application");
    // The browser stand-in keeps the default-browser row busy for a moment.
    ASSERT_TRUE(CopyFileW((ModuleFolder() + L"\\fixbrowser_cmdline_recorder.exe").c_str(), kBrowser.c_str(), FALSE));
    SetStringValue(HKEY_CURRENT_USER, L"Software\\Zenqo\\Chrome", L"InstallDir", kInstall);
    frame_ = new MainFrame;
    hwnd_ = frame_->CreateMainWindow();
    ASSERT_NE(hwnd_, nullptr);
    PumpFor(100);
  }

  void TearDown() override {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    PumpFor(50);
  }

  skinkit::Control* Find(const std::wstring& name) { return frame_->GetPaintManager().FindControl(name); }
  template <class T>
  T* FindAs(const char* name) {
    return dynamic_cast<T*>(Find(W(name)));
  }
  skinkit::CheckBox* Check(std::size_t i) { return FindAs<skinkit::CheckBox>(Items()[i].checkBox); }
  skinkit::Label* Result(std::size_t i) { return FindAs<skinkit::Label>(Items()[i].resultLabel); }
  skinkit::Control* Anim(std::size_t i) { return Find(W(Items()[i].animation)); }

  // A left click in the middle of a control, as the mouse would send it.
  void Click(skinkit::Control* c) {
    ASSERT_NE(c, nullptr);
    const RECT& rc = c->GetPos();
    const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    PostMessageW(hwnd_, WM_MOUSEMOVE, 0, at);
    PostMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hwnd_, WM_LBUTTONUP, 0, at);
    PumpFor(30);
  }

  std::wstring RowText(std::size_t i) { return Result(i) ? Result(i)->GetText() : L"?"; }

  static ULONG_PTR gdiplus_;
  MainFrame* frame_ = nullptr;
  HWND hwnd_ = nullptr;
};
ULONG_PTR Window::gdiplus_ = 0;

}  // namespace

TEST_F(Window, StartsWithTheSixFirstItemsTicked) {
  wchar_t cls[64] = {}, title[64] = {};
  GetClassNameW(hwnd_, cls, 64);
  GetWindowTextW(hwnd_, title, 64);
  EXPECT_STREQ(cls, L"REZirIdirevizid");
  EXPECT_EQ(std::wstring(title), W("修复工具"));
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

  for (std::size_t i = 0; i < kItemCount; ++i) {
    SCOPED_TRACE(Items()[i].checkBox);
    ASSERT_NE(Check(i), nullptr);
    ASSERT_NE(Result(i), nullptr);
    ASSERT_NE(Anim(i), nullptr);
    EXPECT_EQ(Check(i)->IsChecked(), i < 6);
    EXPECT_EQ(Check(i)->GetText(), W(Items()[i].caption));
    EXPECT_TRUE(Check(i)->IsEnabled());
    EXPECT_FALSE(Result(i)->IsVisible());
    EXPECT_FALSE(Anim(i)->IsVisible());
  }
  auto* fix = FindAs<skinkit::Button>("FixBtn");
  auto* finish = FindAs<skinkit::Button>("FixFinishBtn");
  ASSERT_NE(fix, nullptr);
  ASSERT_NE(finish, nullptr);
  EXPECT_TRUE(fix->IsVisible());
  EXPECT_TRUE(fix->IsEnabled());
  EXPECT_EQ(fix->GetText(), W("立即修复"));
  EXPECT_FALSE(finish->IsVisible());
  EXPECT_EQ(finish->GetText(), W("修复完成"));
  EXPECT_EQ(FindAs<skinkit::Label>("fix_top_label")->GetText(), W("修复工具"));
  ASSERT_NE(FindAs<skinkit::Progress>("FixProgress"), nullptr);
  EXPECT_FALSE(Find(L"FixProgress")->IsVisible());
  Screenshot(hwnd_, L"repair_tool_before.png");
}

TEST_F(Window, UntickingEveryBoxDisablesTheFixButton) {
  auto* fix = FindAs<skinkit::Button>("FixBtn");
  for (std::size_t i = 0; i < 6; ++i) Click(Check(i));
  for (std::size_t i = 0; i < kItemCount; ++i) EXPECT_FALSE(Check(i)->IsChecked()) << i;
  EXPECT_FALSE(fix->IsEnabled());
  EXPECT_TRUE(fix->IsVisible());
  EXPECT_EQ(fix->GetHotBkColor(), 0xFFF2F2F2u);
  EXPECT_EQ(fix->GetDisabledTextColor(), 0xFFABABAEu);
  EXPECT_FALSE(Find(L"FixFinishBtn")->IsVisible());
  // A click on the disabled button starts nothing.
  Click(fix);
  EXPECT_EQ(frame_->GetRunState(), RunState::kIdle);
  Click(Check(7));
  EXPECT_TRUE(Check(7)->IsChecked());
  EXPECT_TRUE(fix->IsEnabled());
  EXPECT_EQ(fix->GetHotBkColor(), 0xFF00BB5Du);
  EXPECT_EQ(fix->GetDisabledTextColor(), 0xFFFFFFFFu);
}

TEST_F(Window, RunMovesTickedRowsThroughTheirStates) {
  auto* fix = FindAs<skinkit::Button>("FixBtn");
  auto* finish = FindAs<skinkit::Button>("FixFinishBtn");
  Click(Check(8));  // FixFlash joins the six default rows
  DeleteFileW((kBrowser + L".cmdline").c_str());
  Click(fix);

  // Started: ticked rows show "not repaired" (or already moved on), others
  // stay hidden, boxes are locked, the button is greyed.
  EXPECT_EQ(frame_->GetRunState(), RunState::kRunning);
  EXPECT_FALSE(fix->IsEnabled());
  for (std::size_t i = 0; i < kItemCount; ++i) {
    EXPECT_FALSE(Check(i)->IsEnabled()) << i;
    const bool ticked = i < 6 || i == 8;
    EXPECT_EQ(Result(i)->IsVisible(), ticked) << i;
  }

  // The default-browser row waits for the browser stand-in: while it shows
  // "repairing" the rows above are done and the rows below still wait.
  ASSERT_TRUE(PumpUntil([&] { return RowText(4) == W("修复中"); }, 15000)) << "row 5 never started";
  EXPECT_TRUE(Anim(4)->IsVisible());
  EXPECT_EQ(Result(4)->GetTextColor(), 0xFF00ADFFu);
  EXPECT_EQ(Result(4)->GetBkImage(), L"");
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(RowText(i), W("已修复")) << i;
  EXPECT_EQ(RowText(5), W("未修复"));
  EXPECT_EQ(Result(5)->GetTextColor(), 0xFFFF8C00u);
  EXPECT_EQ(Result(5)->GetBkImage(), L"file='icon_no_fixed.png' dest='2,2,16,16'");
  EXPECT_FALSE(Anim(5)->IsVisible());
  Screenshot(hwnd_, L"repair_tool_during.png");

  // A second click while running starts no second worker (the button is
  // disabled, and even a forced click notification is ignored).
  frame_->GetPaintManager().SendNotify(fix, L"click");
  Click(fix);

  ASSERT_TRUE(PumpUntil([&] { return frame_->GetRunState() == RunState::kFinished; }, 20000));
  PumpFor(50);
  for (std::size_t i = 0; i < kItemCount; ++i) {
    SCOPED_TRACE(Items()[i].checkBox);
    const bool ticked = i < 6 || i == 8;
    EXPECT_EQ(Result(i)->IsVisible(), ticked);
    EXPECT_FALSE(Anim(i)->IsVisible());
    if (ticked) {
      EXPECT_EQ(RowText(i), W("已修复"));
      EXPECT_EQ(Result(i)->GetTextColor(), 0xFF36C36Fu);
      EXPECT_EQ(Result(i)->GetBkImage(), L"file='icon_fixed.png' dest='2,2,16,16'");
    }
  }
  EXPECT_FALSE(fix->IsVisible());
  EXPECT_TRUE(finish->IsVisible());
  EXPECT_TRUE(finish->IsEnabled());
  // The browser stand-in ran exactly once.
  const std::string rec = ReadFileBytes(kBrowser + L".cmdline");
  EXPECT_EQ(std::count(rec.begin(), rec.end(), '\n'), 2) << "one start, two lines";
  Screenshot(hwnd_, L"repair_tool_after.png");

  Click(finish);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd_); }, 3000)) << "FixFinishBtn did not close the window";
}

TEST_F(Window, EscapeClosesTheWindowEnterDoesNot) {
  PostMessageW(hwnd_, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  PumpFor(200);
  ASSERT_TRUE(IsWindow(hwnd_)) << "Enter closed the window";
  EXPECT_EQ(frame_->GetRunState(), RunState::kIdle) << "Enter started a run";
  PostMessageW(hwnd_, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd_); }, 3000));
}

TEST_F(Window, EscapeClosesTheWindowDuringARun) {
  for (std::size_t i = 0; i < 6; ++i) Click(Check(i));
  Click(Check(4));  // only the default-browser row, which waits for the stand-in
  Click(Find(L"FixBtn"));
  ASSERT_TRUE(PumpUntil([&] { return RowText(4) == W("修复中"); }, 5000));
  PostMessageW(hwnd_, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd_); }, 3000));
  PumpFor(1500);  // the worker finishes without a window to report to
}

TEST_F(Window, CloseButtonClosesTheWindow) {
  Click(Find(L"closeBtn"));
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd_); }, 3000));
}

TEST_F(Window, ShadowFollowsTheWindow) {
  HWND shadow = frame_->Shadow().GetShadowWindow();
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
