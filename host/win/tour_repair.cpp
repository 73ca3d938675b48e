// The repair tool's steps: a sandbox installation is set up inside the
// prefix, ZenqoFixBrowser.exe runs as its own process (as the user starts
// it), and the tour ticks an item, starts the run and reads the sandbox back.
#include <windows.h>

#include <shlobj.h>

#include <json/value.h>

#include "common/testing/win/input.h"
#include "common/testing/win/screen.h"
#include "common/testing/win/wait.h"
#include "common/win/scoped.h"
#include "common/win/text_win.h"
#include "win/components.h"
#include "win/files.h"
#include "win/tour.h"

namespace zqhost {

using namespace zq::test;

namespace {

// PrepareSandbox deletes and rebuilds this whole tree on every run.
const std::wstring kInstall = L"C:\\Zenqo Sandbox\\Zenqo Browser";
// The class name WaitForWindow looks for when the tool starts.
const wchar_t kWindowClass[] = L"REZirIdirevizid";
// Places in the tool's window (its skin is 400 x 515 and fixed).
const POINT kImagesBox = {80, 340};      // the "pictures do not show" check box
// The click lands on the label text, while the check box's own pixel at kImagesBox is sampled
// before and after.
const POINT kImagesText = {160, 340};
const POINT kFixButton = {200, 482};     // FixBtn, later FixFinishBtn in the same place
const POINT kButtonProbe = {16, 508};    // a corner of that button, clear of its caption
const unsigned kFinishGreen = 0x0DB761;  // FixFinishBtn's background

// Collects the paths a run touches. The browser, tool and cache lie under kInstall; Preferences
// and both shortcuts lie in the current user's special folders, outside the sandbox tree.
struct Sandbox {
  std::wstring browser = kInstall + L"\\Application\\ZenqoBrowser.exe";
  std::wstring tool = kInstall + L"\\Application\\ZenqoFixBrowser.exe";
  std::wstring cache = kInstall + L"\\User Data\\Default\\Cache";
  std::wstring prefs() const {
    return SpecialFolder(CSIDL_LOCAL_APPDATA) + L"\\ZenqoBrowser\\User Data\\Default\\Preferences";
  }
  std::wstring desktopLink() const { return SpecialFolder(CSIDL_DESKTOPDIRECTORY) + L"\\Zenqo.lnk"; }
  std::wstring programsLink() const { return SpecialFolder(CSIDL_PROGRAMS) + L"\\Zenqo\\Zenqo.lnk"; }
};

// Holds the started tool's handles in ScopedHandle. g_run is global so that StopTool can reach the
// process after a failed step.
struct RepairRun {
  zq::ScopedHandle process, thread;
  DWORD pid = 0;
  HWND window = nullptr;
};
RepairRun g_run;

// The browser stand-in writes "<path>\n<command line>\n" in UTF-16 beside itself.
std::string BrowserCommandLine(const Sandbox& s) {
  // The raw bytes are reinterpreted as UTF-16, and an odd trailing byte is dropped. Everything up
  // to the first line break (the path) is skipped, and trailing CR and LF characters are trimmed.
  const std::string raw = ReadBytes(s.browser + L".cmdline");
  std::wstring text(reinterpret_cast<const wchar_t*>(raw.data()), raw.size() / sizeof(wchar_t));
  const auto nl = text.find(L'\n');
  if (nl != std::wstring::npos) text = text.substr(nl + 1);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
  return zq::WideToUtf8(text);
}

// One snapshot is used both for the before and after log entries and for Unrepaired's verdict.
Json::Value SandboxState(const Sandbox& s) {
  Json::Value a;
  a["install"] = zq::WideToUtf8(kInstall);
  a["desktop_shortcut"] = Exists(s.desktopLink());
  a["programs_shortcut"] = Exists(s.programsLink());
  a["cache_files"] = CountFiles(s.cache);
  a["preferences"] = ReadBytes(s.prefs());
  a["browser_started_with"] = BrowserCommandLine(s);
  return a;
}

// What the run has not repaired yet, or empty.
std::string Unrepaired(const Json::Value& state) {
  // Joins the findings with ", ". For example, a missing desktop shortcut plus two cache files
  // gives "no desktop shortcut, cache not emptied". programs_shortcut is recorded in the state but
  // not judged here.
  std::string out;
  auto add = [&](bool bad, const char* what) {
    if (bad) out += std::string(out.empty() ? "" : ", ") + what;
  };
  const std::string prefs = state["preferences"].asString();
  add(!state["desktop_shortcut"].asBool(), "no desktop shortcut");
  add(state["cache_files"].asInt() > 0, "cache not emptied");
  // Preferences counts as cleaned only when neither key name appears anywhere in the file's text.
  add(prefs.find("block_third_party_cookies") != std::string::npos ||
          prefs.find("default_content_settings") != std::string::npos,
      "Preferences not cleaned");
  add(state["browser_started_with"].asString().find("--make-default-browser") == std::string::npos,
      "browser not started with --make-default-browser");
  return out;
}

void PrepareSandbox(Tour& t, const Sandbox& s) {
  RemoveTree(kInstall);
  MakeDirs(kInstall + L"\\Application");
  MakeDirs(s.cache + L"\\Cache_Data");
  t.Check(CopyFileW((ExeFolder() + L"\\ZenqoFixBrowser.exe").c_str(), s.tool.c_str(), FALSE) != 0,
          "ZenqoFixBrowser.exe copied into the sandbox installation");
  // The browser stand-in records how the repair tool starts it.
  const std::wstring standin = ExeFolder() + L"\\..\\tests\\fixbrowser_cmdline_recorder.exe";
  t.Check(CopyFileW(standin.c_str(), s.browser.c_str(), FALSE) != 0,
          "browser stand-in (tests\\fixbrowser_cmdline_recorder.exe) copied");
  WriteBytes(kInstall + L"\\uninstall.exe", "MZ");
  for (int i = 1; i <= 3; ++i)
    WriteBytes(s.cache + L"\\Cache_Data\\f_00000" + std::to_wstring(i), std::string(2048 * i, 'c'));
  const std::wstring prefs = s.prefs();
  // Creates the Preferences file's parent folder, taken as everything before the last backslash.
  MakeDirs(prefs.substr(0, prefs.find_last_of(L'\\')));
  WriteBytes(prefs,
             "{\"profile\":{\"block_third_party_cookies\":true,\"default_content_settings\":{\"images\":2},"
             "\"name\":\"demo\"}}");
  DeleteFileW(s.desktopLink().c_str());
  RemoveTree(SpecialFolder(CSIDL_PROGRAMS) + L"\\Zenqo");
  t.Check(SetUserString(L"Software\\Zenqo\\Chrome", L"InstallDir", kInstall), "InstallDir written");
}

// Offsets are measured from the window's outer top-left corner, not from its client area.
POINT InWindow(HWND w, POINT p) {
  RECT rc;
  GetWindowRect(w, &rc);
  return {rc.left + p.x, rc.top + p.y};
}

// Formats a colour as "#" followed by six uppercase hex digits; for example, 0x0DB761 gives
// "#0DB761".
std::string Hex(unsigned c) {
  char buf[16];
  snprintf(buf, sizeof buf, "#%06X", c);
  return buf;
}

// A still-running tool is sent WM_CLOSE and given 5 s, then terminated with exit code 1. Resetting
// g_run closes both handles and clears pid and window.
void StopTool() {
  if (const HANDLE process = g_run.process.Get()) {
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
      if (IsWindow(g_run.window)) PostMessageW(g_run.window, WM_CLOSE, 0, 0);
      if (WaitForSingleObject(process, 5000) == WAIT_TIMEOUT) TerminateProcess(process, 1);
    }
  }
  g_run = {};  // closes the handles
}

}  // namespace

TourGroup RepairToolSteps(const TourOptions& options) {
  TourGroup g;
  g.component = "ZenqoFixBrowser";
  const bool sandbox = options.sandbox;
  // An empty string lets the group run. The tool must sit beside the host, and the sandbox option
  // must be set, because the steps write under C:\, into the user's shortcuts and Preferences, and
  // into the registry.
  g.unavailable = [sandbox]() -> std::string {
    if (!Exists(ExeFolder() + L"\\ZenqoFixBrowser.exe")) return "ZenqoFixBrowser.exe is not beside the host";
    if (!sandbox) return "needs --sandbox: it installs a sandbox browser and really repairs it";
    return {};
  };
  g.cleanup = &StopTool;

  g.steps.push_back(
      {"Repair tool: the sandbox installation",
       "A browser installation is set up in C:\\Zenqo Sandbox (no shortcuts, a filled cache, a profile whose "
       "Preferences block third-party cookies and pictures) and ZenqoFixBrowser.exe is started as the user "
       "would start it: its window lists the repair items, the first six ticked.",
       [](Tour& t) {
         Sandbox s;
         PrepareSandbox(t, s);
         EventLog::Get().Emit("ZenqoFixBrowser", "sandbox before", SandboxState(s));
         STARTUPINFOW si{};
         si.cb = sizeof si;
         std::wstring cmd = L"\"" + s.tool + L"\"";
         PROCESS_INFORMATION pi{};
         // The working directory is the sandbox's Application folder. The command line is the
         // quoted tool path, kept in a writable wstring because CreateProcessW may modify that
         // buffer.
         const bool started = CreateProcessW(s.tool.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                             (kInstall + L"\\Application").c_str(), &si, &pi) != 0;
         // The handles are stored before the check, so cleanup can still stop the process when a
         // later check fails. A failed start leaves pi zeroed.
         g_run.process.Reset(pi.hProcess);
         g_run.thread.Reset(pi.hThread);
         g_run.pid = pi.dwProcessId;
         t.Check(started, "ZenqoFixBrowser.exe started");
         g_run.window = WaitForWindow(kWindowClass, nullptr, 20000);
         t.Check(g_run.window != nullptr, "the repair window appeared");
         RECT rc;
         GetWindowRect(g_run.window, &rc);
         Json::Value a;
         a["pid"] = static_cast<Json::UInt>(g_run.pid);
         a["width"] = static_cast<int>(rc.right - rc.left);
         a["height"] = static_cast<int>(rc.bottom - rc.top);
         EventLog::Get().Emit("ZenqoFixBrowser", "window", a);
         Activate(g_run.window);
         PumpFor(600);
         t.Shot(g_run.window);
       }});

  g.steps.push_back({"Repair tool: tick an item",
                     "A real mouse click ticks \"网页图片不能显示\" (pictures do not show), a seventh repair.",
                     [](Tour& t) {
                       const POINT box = InWindow(g_run.window, kImagesBox);
                       // The cursor is moved to (200, 60) in the window before each reading,
                       // keeping it off the box while its pixel is sampled.
                       MoveTo(InWindow(g_run.window, {200, 60}));
                       PumpFor(200);
                       const unsigned before = PixelAt(box);
                       Click(InWindow(g_run.window, kImagesText));
                       MoveTo(InWindow(g_run.window, {200, 60}));
                       // after starts equal to before, so the logged value is defined even when
                       // the wait fails.
                       unsigned after = before;
                       t.WaitUntil(
                           [&] {
                             after = PixelAt(box);
                             return after != before;
                           },
                           5000, "the check box of FixImages did not change");
                       Json::Value a;
                       a["item"] = "FixImages";
                       a["box_before"] = Hex(before);
                       a["box_after"] = Hex(after);
                       EventLog::Get().Emit("ZenqoFixBrowser", "ticked", a);
                       t.Shot(g_run.window);
                     }});

  g.steps.push_back(
      {"Repair tool: run the repair",
       "A click on \"立即修复\" runs the ticked repairs; every row ends \"已修复\" and \"修复完成\" replaces the "
       "button. The sandbox afterwards: shortcuts restored, cache emptied, Preferences cleaned, the browser "
       "started with --make-default-browser. A click on \"修复完成\" closes the tool.",
       [](Tour& t) {
         Sandbox s;
         Click(InWindow(g_run.window, kFixButton));
         // The sandbox is read only once the run is over: reading the profile
         // while the tool rewrites it could make its file replacement fail.
         const POINT button = InWindow(g_run.window, kFixButton);
         const POINT probe = InWindow(g_run.window, kButtonProbe);
         // The run counts as over once the probe corner shows kFinishGreen; the step allows 90 s
         // for this.
         t.WaitUntil([&] { return PixelAt(probe) == kFinishGreen; }, 90000,
                     "\"修复完成\" did not replace the repair button");
         Json::Value state;
         std::string missing;
         // Re-reads the sandbox for up to 5 s, pausing 500 ms between attempts. state and missing
         // keep the last attempt's values, so the log and the failure text show what was still
         // unrepaired.
         const bool repaired = WaitUntil(
             [&] {
               state = SandboxState(s);
               missing = Unrepaired(state);
               if (!missing.empty()) PumpFor(500);
               return missing.empty();
             },
             5000);
         EventLog::Get().Emit("ZenqoFixBrowser", "sandbox after", state);
         t.Check(repaired, "after the run the sandbox still shows: " + missing);
         t.Shot(g_run.window);
         // button was computed before the run, and the same point now hits the finish button; the
         // tool's exit code is logged once its process has ended.
         Click(button);
         t.WaitUntil([] { return WaitForSingleObject(g_run.process.Get(), 0) == WAIT_OBJECT_0; }, 15000,
                     "the tool did not close on \"修复完成\"");
         DWORD code = 0;
         GetExitCodeProcess(g_run.process.Get(), &code);
         Json::Value a;
         a["exit_code"] = static_cast<Json::UInt>(code);
         EventLog::Get().Emit("ZenqoFixBrowser", "closed", a);
       }});
  return g;
}

}  // namespace zqhost
