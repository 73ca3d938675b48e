// Shortcut, default-browser and profile repairs under wine, against a
// sandbox install folder with blanks in its path: shell links read back
// through IShellLink, files and folders, the browser signal.
#include <gtest/gtest.h>

#include <objbase.h>
#include <shobjidl.h>

#include <atomic>
#include <thread>

#include "core/item_table.h"
#include "core/windows_version.h"
#include "win/repairs.h"
#include "win_test_util.h"

using namespace fixbrowser;
using namespace rt_test;

namespace {

// The sandbox has a space in its path, so a command line without quotes would split at "rt".
const std::wstring kSandbox = L"C:\\rt sandbox";
const std::wstring kInstall = L"C:\\rt sandbox\\Zenqo Browser";

// loaded is set only when Load succeeds. Each other field stays empty if its getter fails.
struct Link {
  bool loaded = false;
  std::wstring target, workDir, description, arguments;
};

// Needs COM to be initialised, which the fixture's SetUp does. SLGP_RAWPATH returns the stored
// target without expanding environment strings.
Link ReadLink(const std::wstring& path) {
  Link l;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return l;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
      wchar_t buf[MAX_PATH];
      l.loaded = true;
      if (SUCCEEDED(link->GetPath(buf, MAX_PATH, nullptr, SLGP_RAWPATH))) l.target = buf;
      if (SUCCEEDED(link->GetWorkingDirectory(buf, MAX_PATH))) l.workDir = buf;
      if (SUCCEEDED(link->GetDescription(buf, MAX_PATH))) l.description = buf;
      if (SUCCEEDED(link->GetArguments(buf, MAX_PATH))) l.arguments = buf;
    }
    file->Release();
  }
  link->Release();
  return l;
}

// Copies the recorder program from the test module's folder to the given path, creating the parent
// folder first. A failed ASSERT here only leaves this helper, not the test.
void CopyRecorder(const std::wstring& to) {
  MakeDirs(to.substr(0, to.find_last_of(L'\\')));
  ASSERT_TRUE(CopyFileW((ModuleFolder() + L"\\fixbrowser_cmdline_recorder.exe").c_str(), to.c_str(), FALSE))
      << Narrow(to);
}

// Reads the .cmdline file written next to the recorder as UTF-16 text. An odd trailing byte is
// dropped by the integer division.
std::wstring Recorded(const std::wstring& exe) {
  const std::string bytes = ReadFileBytes(exe + L".cmdline");
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

// The repairing and repaired messages for an item, in that order.
std::vector<UINT> Expected(std::size_t item) {
  const RepairItem& it = Items()[item];
  return {RowMessageOf(it, RowState::kRepairing), RowMessageOf(it, RowState::kRepaired)};
}

class Repairs : public ::testing::Test {
 protected:
  void SetUp() override {
    // COM is needed for the shell links that ReadLink and the repairs use. The sandbox is rebuilt
    // with an empty Application folder for each test.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    RemoveTree(kSandbox);
    MakeDirs(kInstall + L"\\Application");
    desktop_ = SpecialFolder(CSIDL_DESKTOP);
    programs_ = SpecialFolder(CSIDL_PROGRAMS);
    ASSERT_FALSE(desktop_.empty());
    ASSERT_FALSE(programs_.empty());
    // The previous test's links may still be held for a moment (wine's shell
    // looks at new start-menu entries), so removal is retried until it holds.
    const DWORD until = GetTickCount() + 10000;
    for (;;) {
      DeleteFileW((desktop_ + L"\\Zenqo.lnk").c_str());
      RemoveTree(programs_ + L"\\Zenqo");
      const bool gone = !Exists(desktop_ + L"\\Zenqo.lnk") && !Exists(programs_ + L"\\Zenqo");
      // The signed difference of the tick counts keeps the 10-second limit correct even across a
      // GetTickCount wrap.
      if (gone || static_cast<LONG>(until - GetTickCount()) <= 0) break;
      Sleep(50);
    }
    ASSERT_FALSE(Exists(desktop_ + L"\\Zenqo.lnk"));
    ASSERT_FALSE(Exists(programs_ + L"\\Zenqo")) << "the last test's start-menu folder stays";
    // Points the repairs at the sandbox install folder. Tests that need no folder clear it again.
    SetInstallFolder(kInstall);
  }
  void TearDown() override {
    RemoveTree(kSandbox);
    CoUninitialize();
  }
  PostSink sink_;
  std::wstring desktop_, programs_;
};

}  // namespace

// The program files only have to exist. The old desktop link, which points elsewhere, must be
// replaced. Each of the four links is checked for its target, working folder, description and
// empty arguments. The uninstall link works in the install root, the others in Application.
TEST_F(Repairs, ShortcutsPointIntoTheInstallFolder) {
  ASSERT_TRUE(WriteFileBytes(kInstall + L"\\Application\\ZenqoBrowser.exe", "MZ"));
  ASSERT_TRUE(WriteFileBytes(kInstall + L"\\Application\\ZenqoFixBrowser.exe", "MZ"));
  ASSERT_TRUE(WriteFileBytes(kInstall + L"\\uninstall.exe", "MZ"));
  // An older desktop shortcut to something else is replaced.
  ASSERT_TRUE(CreateShortcut({L"Zenqo.lnk", L"C:\\", L"C:\\windows\\notepad.exe", L"", L"old", L"", L"", CSIDL_DESKTOP}));

  FixShortCut(sink_.hwnd());
  EXPECT_EQ(sink_.Drain(), Expected(2));

  const std::wstring app = kInstall + L"\\Application";
  struct Case {
    std::wstring file, target, workDir, description;
  } cases[] = {
      {desktop_ + L"\\Zenqo.lnk", app + L"\\ZenqoBrowser.exe", app, L"访问互联网"},
      {programs_ + L"\\Zenqo\\Zenqo.lnk", app + L"\\ZenqoBrowser.exe", app, L"访问互联网"},
      {programs_ + L"\\Zenqo\\修复.lnk", app + L"\\ZenqoFixBrowser.exe", app, L""},
      {programs_ + L"\\Zenqo\\卸载.lnk", kInstall + L"\\uninstall.exe", kInstall, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.file));
    const Link l = ReadLink(c.file);
    ASSERT_TRUE(l.loaded);
    EXPECT_EQ(l.target, c.target);
    EXPECT_EQ(l.workDir, c.workDir);
    EXPECT_EQ(l.description, c.description);
    EXPECT_EQ(l.arguments, L"");
  }
}

// Without the browser program, only its two links are skipped; the repair and uninstall links are
// still created.
TEST_F(Repairs, NoBrowserProgramMeansNoBrowserShortcuts) {
  ASSERT_TRUE(WriteFileBytes(kInstall + L"\\Application\\ZenqoFixBrowser.exe", "MZ"));
  ASSERT_TRUE(WriteFileBytes(kInstall + L"\\uninstall.exe", "MZ"));
  FixShortCut(sink_.hwnd());
  EXPECT_FALSE(Exists(desktop_ + L"\\Zenqo.lnk"));
  EXPECT_FALSE(Exists(programs_ + L"\\Zenqo\\Zenqo.lnk"));
  EXPECT_TRUE(ReadLink(programs_ + L"\\Zenqo\\修复.lnk").loaded);
  EXPECT_TRUE(ReadLink(programs_ + L"\\Zenqo\\卸载.lnk").loaded);
}

// With no install folder the repair still posts both messages but creates neither the desktop link
// nor the start-menu folder.
TEST_F(Repairs, NoInstallFolderWritesNothing) {
  ASSERT_TRUE(WriteFileBytes(kInstall + L"\\Application\\ZenqoBrowser.exe", "MZ"));
  SetInstallFolder(L"");
  FixShortCut(sink_.hwnd());
  EXPECT_EQ(sink_.Drain(), Expected(2));
  EXPECT_FALSE(Exists(desktop_ + L"\\Zenqo.lnk"));
  EXPECT_FALSE(Exists(programs_ + L"\\Zenqo"));
}

// A 250-character link name and a target of more than 300 characters are both refused, and no file
// is made.
TEST_F(Repairs, ShortcutPathsThatDoNotFitAreRefused) {
  const std::wstring longName(250, L'n');
  EXPECT_FALSE(CreateShortcut({longName + L".lnk", L"C:\\", L"C:\\windows\\notepad.exe", L"", L"", L"", L"", CSIDL_DESKTOP}));
  EXPECT_FALSE(CreateShortcut({L"x.lnk", L"C:\\", L"C:\\" + std::wstring(300, L't'), L"", L"", L"", L"", CSIDL_DESKTOP}));
  EXPECT_FALSE(Exists(desktop_ + L"\\x.lnk"));
}

// The Win8 class is never offered a pin. For class 4 the answer depends on whether the link exists
// in the pinned StartMenu folder.
TEST_F(Repairs, StartMenuPinDecisions) {
  EXPECT_EQ(StartMenuPinFor(kVersionClassWin8), PinOutcome::kNotOffered);
  const std::wstring pinnedDir =
      SpecialFolder(CSIDL_APPDATA) + L"\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\StartMenu";
  MakeDirs(pinnedDir);
  ASSERT_TRUE(WriteFileBytes(pinnedDir + L"\\Zenqo.lnk", "L"));
  EXPECT_EQ(StartMenuPinFor(4), PinOutcome::kAlreadyPinned);
  DeleteFileW((pinnedDir + L"\\Zenqo.lnk").c_str());
  EXPECT_NE(StartMenuPinFor(4), PinOutcome::kAlreadyPinned);
}

// The decoy sits where the command line would start a program if it split at the space in the
// sandbox path. The recording holds the program's own path and then the full quoted command line.
TEST_F(Repairs, DefaultBrowserRunsTheQuotedProgramAndWaits) {
  const std::wstring browser = kInstall + L"\\Application\\ZenqoBrowser.exe";
  CopyRecorder(browser);
  // What an unquoted command line would start first.
  const std::wstring decoy = kSandbox + L"\\Zenqo.exe";
  CopyRecorder(decoy);

  FixDefaultBrowser(sink_.hwnd());
  EXPECT_EQ(sink_.Drain(), Expected(4));
  // The recorder writes only after a pause: the file is there because the
  // repair waited for the process to end.
  EXPECT_EQ(Recorded(browser), browser + L"\n\"" + browser + L"\" --make-default-browser\n");
  EXPECT_FALSE(Exists(decoy + L".cmdline"));
}

// Neither a missing browser program nor an empty install folder starts anything, yet both still
// post the messages. RunProcessAndWait also refuses a program path of more than 300 characters.
TEST_F(Repairs, DefaultBrowserWithoutProgramOrFolderStartsNothing) {
  const std::wstring decoy = kSandbox + L"\\Zenqo.exe";
  CopyRecorder(decoy);
  FixDefaultBrowser(sink_.hwnd());  // no browser program in the install folder
  EXPECT_EQ(sink_.Drain(), Expected(4));
  SetInstallFolder(L"");
  FixDefaultBrowser(sink_.hwnd());
  EXPECT_EQ(sink_.Drain(), Expected(4));
  EXPECT_FALSE(Exists(decoy + L".cmdline"));
  EXPECT_FALSE(RunProcessAndWait(L"", L"C:\\" + std::wstring(300, L'x') + L".exe"));
}

// The Cache folder goes with all its nested files, while Bookmarks beside it stays. A second run
// with nothing to delete still posts item 0's messages.
TEST_F(Repairs, CacheFolderIsDeletedRecursively) {
  const std::wstring cache = kInstall + L"\\User Data\\Default\\Cache";
  MakeDirs(cache + L"\\Cache_Data\\deep");
  ASSERT_TRUE(WriteFileBytes(cache + L"\\index", "i"));
  ASSERT_TRUE(WriteFileBytes(cache + L"\\Cache_Data\\deep\\f_000001", "data"));
  ASSERT_TRUE(WriteFileBytes(kInstall + L"\\User Data\\Default\\Bookmarks", "{}"));
  FixLoginSlowAndError(sink_.hwnd());
  EXPECT_EQ(sink_.Drain(), Expected(0));
  EXPECT_FALSE(Exists(cache));
  EXPECT_TRUE(Exists(kInstall + L"\\User Data\\Default\\Bookmarks"));
  // Again, with nothing left to delete: still reports and returns.
  FixLoginSlowAndError(sink_.hwnd());
  EXPECT_EQ(sink_.Drain(), Expected(0));
}

// The font cache lives under %localappdata%. The three states checked are: present and free,
// absent, and held open.
TEST_F(Repairs, FontCacheDeletedOrMarked) {
  char env[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableA("localappdata", env, MAX_PATH), 0u);
  const std::string base = std::string(env) + "\\ZenqoBrowser\\User Data\\Default";
  const std::wstring dir(base.begin(), base.end());
  const std::wstring cache = dir + L"\\ChromeDWriteFontCache";
  const std::wstring marker = dir + L"\\ClearChromeDWriteFontCacheX";
  MakeDirs(dir);

  // Present and free: deleted, no marker.
  ASSERT_TRUE(WriteFileBytes(cache, "fonts"));
  DeleteFileW(marker.c_str());
  FixFontCache(sink_.hwnd());
  EXPECT_EQ(sink_.Drain(), Expected(1));
  EXPECT_FALSE(Exists(cache));
  EXPECT_FALSE(Exists(marker));

  // Absent: an empty hidden marker.
  FixFontCache(sink_.hwnd());
  ASSERT_TRUE(Exists(marker));
  // The marker's attributes are reset to normal before deleting it, so the next step starts
  // without a marker.
  EXPECT_TRUE(GetFileAttributesW(marker.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(ReadFileBytes(marker), "");
  SetFileAttributesW(marker.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(marker.c_str());

  // In use: kept, and the marker asks the browser to clear it.
  ASSERT_TRUE(WriteFileBytes(cache, "fonts"));
  // Sharing only reading, without FILE_SHARE_DELETE, makes deleting the cache fail while this
  // handle is open.
  HANDLE busy = CreateFileW(cache.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  // Called directly while the handle is held; the handle is closed only afterwards.
  ClearFontCache();
  CloseHandle(busy);
  EXPECT_TRUE(Exists(cache));
  EXPECT_TRUE(Exists(marker));
  SetFileAttributesW(marker.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(marker.c_str());

  // No variable: nothing happens.
  DeleteFileW(cache.c_str());
  // With the variable removed, ClearFontCache must create no marker. The saved value is put back
  // afterwards.
  ASSERT_TRUE(SetEnvironmentVariableA("localappdata", nullptr));
  ClearFontCache();
  SetEnvironmentVariableA("localappdata", env);
  EXPECT_FALSE(Exists(marker));
}

namespace {
// One counter per window, indexed by the slot stored in GWLP_USERDATA.
std::atomic<int> g_signals[8];

// Counts only message 0x0400 + 118 (WM_USER + 118). Slots outside 0 to 7 are ignored; every other
// message goes to DefWindowProcW.
LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == 0x0400 + 118) {
    const LONG_PTR slot = GetWindowLongPtrW(hwnd, GWLP_USERDATA);
    if (slot >= 0 && slot < 8) ++g_signals[slot];
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}
}  // namespace

// Six windows whose titles follow the suffix rule checked in items_test. Only the first two, whose
// titles end exactly with the suffix, must receive the signal, and exactly once each.
TEST_F(Repairs, BrowserWindowsReceiveTheSignal) {
  const wchar_t* titles[] = {L"新标签页 - Zenqo", L" - Zenqo", L"abc - Zenqo ", L"Zenqo", L"abc - zenqo", L"x-Zenqo"};
  const bool expected[] = {true, true, false, false, false, false};
  const int n = 6;
  for (auto& s : g_signals) s = 0;

  // The windows live on a thread of their own that pumps messages while the
  // repair sends to them, as browser windows would.
  std::atomic<bool> ready{false}, stop{false};
  std::thread owner([&] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"RtBrowserLike";
    RegisterClassW(&wc);
    std::vector<HWND> wnds;
    for (int i = 0; i < n; ++i) {
      HWND w = CreateWindowExW(0, L"RtBrowserLike", titles[i], WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr,
                               wc.hInstance, nullptr);
      SetWindowLongPtrW(w, GWLP_USERDATA, i);
      wnds.push_back(w);
    }
    // Set only after every window exists, so the repair cannot run before all six are there.
    ready = true;
    while (!stop) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      // Waits at most 20 ms for new input, so the loop notices stop without spinning.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    for (HWND w : wnds) DestroyWindow(w);
  });
  while (!ready) Sleep(5);
  FixDownload(sink_.hwnd());
  stop = true;
  // Counts are read only after join, so every signal handled on the owner thread has been counted.
  owner.join();
  EXPECT_EQ(sink_.Drain(), Expected(10));
  for (int i = 0; i < n; ++i) EXPECT_EQ(g_signals[i].load(), expected[i] ? 1 : 0) << Narrow(titles[i]);
}
