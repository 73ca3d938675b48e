// The launcher: one button per component and the callback log beside it, so
// a person can try each component as the browser would drive it.
#include "win/launcher.h"

#include <json/value.h>

#include <string>

#include "common/win/scoped.h"
#include "common/win/text_win.h"
#include "win/components.h"
#include "win/event_log.h"
#include "win/files.h"

namespace zqhost {

namespace {

// Private message posted by EventLog's listener hook. lParam is a heap std::string* that
// LauncherProc takes over.
constexpr UINT kLogLineMessage = WM_APP + 1;
// These double as the buttons' control IDs and come back in WM_COMMAND's low word: kViewer is 101,
// and so on up to kPicker at 104.
enum ButtonId { kRepair = 100, kViewer, kSearch, kCapture, kPicker };
// Null before creation and after WM_DESTROY, so late log messages skip the control.
HWND g_log = nullptr;
HFONT g_font = nullptr;

void AppendLog(const std::string& line) {
  // A multiline edit control breaks lines only on CRLF.
  const std::wstring text = zq::Utf8ToWide(line) + L"\r\n";
  // Keep the control bounded: drop the oldest half when it grows large.
  if (GetWindowTextLengthW(g_log) > 200000) {
    // Example: at 200001 characters the first 100000 go, leaving 100001. The cut may fall
    // mid-line.
    SendMessageW(g_log, EM_SETSEL, 0, 100000);
    SendMessageW(g_log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
  }
  const int end = GetWindowTextLengthW(g_log);
  // Moving the caret to the end makes REPLACESEL append instead of overwriting whatever the user
  // selected.
  SendMessageW(g_log, EM_SETSEL, end, end);
  SendMessageW(g_log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void StartRepairTool() {
  const std::wstring exe = ExeFolder() + L"\\ZenqoFixBrowser.exe";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // The path is quoted in the command line so spaces in the folder survive. CreateProcessW needs a
  // writable buffer, hence cmd.data().
  std::wstring cmd = L"\"" + exe + L"\"";
  const BOOL ok = CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  Json::Value a;
  a["started"] = ok != 0;
  if (ok) {
    a["pid"] = static_cast<Json::UInt>(pi.dwProcessId);
    const zq::ScopedHandle process(pi.hProcess), thread(pi.hThread);  // not kept: the tool runs on its own
  }
  EventLog::Get().Emit("ZenqoFixBrowser", "CreateProcess", a);
}

void RunPicker(HWND owner) {
  auto& p = Loaded().pickwell;
  // When the library isn't usable the click does nothing and nothing is logged.
  if (!p.lib.usable()) return;
  std::wstring buffer(8192, L'\0');
  // Modal on this thread, as on the browser's UI thread.
  const int r = p.pickwell(owner, buffer.data(), static_cast<int>(buffer.size()));
  Json::Value a;
  a["result"] = r;
  // Reading up to the first NUL drops the unused zero tail of the 8192-character buffer.
  a["text"] = zq::WideToUtf8(buffer.c_str());
  EventLog::Get().Emit("pickwell", "pickwell", a);
}

void OnButton(HWND wnd, int id) {
  Components& c = Loaded();
  // Each component case exists only when its macro is defined; otherwise the click falls to
  // default. The (void)c keeps `c` used when none are compiled in.
  switch (id) {
    case kRepair:
      StartRepairTool();
      break;
    case kPicker:
      RunPicker(wnd);
      break;
#ifdef ZQHOST_HAVE_PICTOSCOPE
    case kViewer: {
      const std::string list = PictureListForViewer(0);
      const bool ok = c.pictoscope.openPictoscope(list.c_str(), "");
      LogExport("Pictoscope", "openPictoscope", "result", ok ? 1 : 0);
      break;
    }
#endif
#ifdef ZQHOST_HAVE_FINDWELL
    case kSearch: {
      const int r = c.findwell.show_search_dlg(1001, 2001, "sid=tour");
      LogExport("Findwell", "show_search_dlg", "result", r);
      break;
    }
#endif
#ifdef ZQHOST_HAVE_CAPTURE
    case kCapture: {
      const std::string out = zq::WideToAnsi(TempFolder() + L"\\zenqo-capture.png");
      const int r = c.capture.StartScreenCapture(CaptureAccess().c_str(), out.c_str(), &OnCaptureDone, wnd,
                                                 kCaptureDoneMessage);
      LogExport("ZenqoCapture", "StartScreenCapture", "result", r);
      break;
    }
#endif
    default:
      break;
  }
  (void)c;
}

LRESULT CALLBACK LauncherProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED) OnButton(wnd, LOWORD(wp));
      return 0;
    case kLogLineMessage: {
      // The unique_ptr frees the posted string even when the log control is already gone.
      std::unique_ptr<std::string> line(reinterpret_cast<std::string*>(lp));
      if (g_log) AppendLog(*line);
      return 0;
    }
    case kCaptureDoneMessage: {
      Json::Value a;
      a["wParam"] = static_cast<Json::UInt64>(wp);
      a["lParam"] = static_cast<Json::Int64>(lp);
      EventLog::Get().Emit("ZenqoCapture", "notifyMessage", a);
      return 0;
    }
    case WM_SIZE:
      // The log fills the client area right of the 200 px button column, with 10 px margins.
      // Example: a client width of 964 gives a 754 px wide log.
      if (g_log) MoveWindow(g_log, 200, 10, LOWORD(lp) - 210, HIWORD(lp) - 20, TRUE);
      return 0;
    case WM_DESTROY:
      // The listener is cleared before quitting, so Emit stops posting to this window; later posts
      // would fail and Emit frees the copy.
      EventLog::Get().SetListener(nullptr, 0);
      g_log = nullptr;
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

LRESULT CALLBACK NotifyProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Logs the capture notification the same way LauncherProc does, for the windowless tour.
  if (msg == kCaptureDoneMessage) {
    Json::Value a;
    a["wParam"] = static_cast<Json::UInt64>(wp);
    a["lParam"] = static_cast<Json::Int64>(lp);
    EventLog::Get().Emit("ZenqoCapture", "notifyMessage", a);
    return 0;
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

}  // namespace

HWND CreateLauncher(HINSTANCE instance) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = LauncherProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"ZenqoHostLauncher";
  RegisterClassW(&wc);
  HWND wnd = CreateWindowExW(0, wc.lpszClassName, L"Zenqo components - host", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, 980, 560, nullptr, nullptr, instance, nullptr);
  g_font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, L"Segoe UI");
  g_log = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                              ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                          200, 10, 750, 500, wnd, nullptr, instance, nullptr);
  // A limit of 0 lifts the control's default text cap, leaving AppendLog's trimming to bound the
  // size.
  SendMessageW(g_log, EM_SETLIMITTEXT, 0, 0);
  // Set last, once g_log exists. main loads the components afterwards, so their log lines reach
  // this window and queue until RunLauncher's loop runs.
  EventLog::Get().SetListener(wnd, kLogLineMessage);
  return wnd;
}

int RunLauncher(HWND wnd) {
  Components& c = Loaded();
  struct Entry {
    int id;
    const wchar_t* caption;
    std::string problem;
  };
  // A missing repair tool disables its button instead of failing at click time.
  const bool repairPresent = GetFileAttributesW((ExeFolder() + L"\\ZenqoFixBrowser.exe").c_str()) !=
                             INVALID_FILE_ATTRIBUTES;
  const Entry entries[] = {
      {kRepair, L"ZenqoFixBrowser (repair tool)", repairPresent ? "" : "ZenqoFixBrowser.exe not beside the host"},
      {kViewer, L"Pictoscope (image viewer)", c.pictoscope.lib.problem},
      {kSearch, L"Findwell (workspace search)", c.findwell.lib.problem},
      {kCapture, L"ZenqoCapture (screenshot)", c.capture.lib.problem},
      {kPicker, L"pickwell (upload picker)", c.pickwell.lib.problem},
  };
  int y = 10;
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(wnd, GWLP_HINSTANCE));
  for (const Entry& e : entries) {
    HWND b = CreateWindowExW(0, L"BUTTON", e.caption, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_MULTILINE, 10, y,
                             180, 44, wnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(e.id)), instance, nullptr);
    SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), TRUE);
    // A component with a recorded problem gets a disabled button, and the reason appears in the
    // log.
    if (!e.problem.empty()) {
      EnableWindow(b, FALSE);
      AppendLog("(" + zq::WideToUtf8(e.caption) + ": " + e.problem + ")");
    }
    // 44 px buttons with 10 px gaps.
    y += 54;
  }
  SendMessageW(g_log, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), TRUE);
  ShowWindow(wnd, SW_SHOW);
  UpdateWindow(wnd);
  MSG msg;
  // The loop ends on WM_QUIT (0) or on an error (-1). The return value is WM_QUIT's wParam, 0 from
  // PostQuitMessage.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

HWND CreateNotifyWindow(HINSTANCE instance) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = NotifyProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"ZenqoHostNotify";
  RegisterClassW(&wc);
  // HWND_MESSAGE makes this a message-only window: never shown, it only receives messages.
  return CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
}

}  // namespace zqhost
