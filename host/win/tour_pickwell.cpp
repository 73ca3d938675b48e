// pickwell's step: the upload dialog runs modally on a thread of the host (as
// on the browser's UI thread), the tour types a file and a folder into its
// file-name box with the keyboard and presses Enter.
#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>
#include <objbase.h>

#include <json/value.h>

#include <atomic>
#include <thread>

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

const wchar_t kDialogTitle[] = L"选择要上传的文件/文件夹";
const wchar_t kTarget[] = L"Zenqo 团队";

// Visible dialog of this process with that title.
BOOL CALLBACK MatchDialog(HWND w, LPARAM param) {
  // Matches only windows of this process that are visible, have the standard dialog class "#32770"
  // and carry exactly kDialogTitle. The first match is written through param and stops the
  // enumeration. Class and title are read into 32- and 128-character buffers, so longer names are
  // cut off before the comparison.
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  wchar_t cls[32] = {}, title[128] = {};
  GetClassNameW(w, cls, 32);
  GetWindowTextW(w, title, 128);
  if (pid == GetCurrentProcessId() && IsWindowVisible(w) && std::wstring(cls) == L"#32770" &&
      std::wstring(title) == kDialogTitle) {
    *reinterpret_cast<HWND*>(param) = w;
    return FALSE;
  }
  return TRUE;
}

HWND FindDialog() {
  HWND found = nullptr;
  EnumWindows(&MatchDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Prefers the Edit child of combo box cmb13, then the combo box itself, then edit control edt1.
// Returns nullptr when none of them exists.
HWND FileNameEdit(HWND dialog) {
  if (HWND combo = GetDlgItem(dialog, cmb13)) {
    if (HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr)) return edit;
    return combo;
  }
  return GetDlgItem(dialog, edt1);
}

POINT Centre(HWND w) {
  RECT rc;
  GetWindowRect(w, &rc);
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// Splits on '|' and keeps empty pieces: "a||b" gives "a", "" and "b"; "a|" gives "a" and ""; an
// empty string gives no pieces at all.
std::vector<std::wstring> Split(const std::wstring& text) {
  std::vector<std::wstring> out;
  std::size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    const auto bar = text.find(L'|', start);
    out.push_back(text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
    if (bar == std::wstring::npos) break;
    start = bar + 1;
  }
  return out;
}

// The call on its own thread; the result is logged when the dialog ends.
struct DialogCall {
  std::thread thread;
  std::wstring result;
  // 12345 stays in code until the dialog thread stores the call's real result.
  int code = 12345;
  // Atomic because the dialog thread sets it while the tour thread polls it. It is set last, after
  // result, code and the log entry are written.
  std::atomic<bool> done{false};
};
DialogCall* g_call = nullptr;

// While the call is not done, posts IDCANCEL to the dialog for up to 100 rounds of 100 ms, about
// 10 s. A finished call is joined and freed; an unfinished thread is detached. A second call
// returns at once because g_call is cleared.
void CloseDialogs() {
  if (!g_call) return;
  for (int i = 0; i < 100 && !g_call->done; ++i) {
    if (HWND d = FindDialog()) PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    PumpFor(100);
  }
  if (g_call->done) {
    g_call->thread.join();
    delete g_call;
  } else {
    g_call->thread.detach();  // still inside the system dialog; the process ends soon
  }
  g_call = nullptr;
}

}  // namespace

TourGroup PickwellSteps() {
  TourGroup g;
  g.component = "pickwell";
  g.unavailable = [] { return Loaded().pickwell.lib.problem; };
  // Cleanup reaches a dialog left open by a failed step; the step also calls CloseDialogs itself
  // at its end.
  g.cleanup = &CloseDialogs;
  g.steps.push_back(
      {"pickwell: choose a file and a folder",
       "select_dialog_with_upload_to opens the upload dialog (OK button \"上传到Zenqo 团队\") in the folder "
       "remembered from the last upload; the keyboard types a file and a folder into the file-name box and "
       "Enter accepts both: the host receives their full paths joined by \"|\".",
       [](Tour& t) {
         // The fixture folder is rebuilt on every run with two files and an album folder holding
         // one file. The registry value names notes.txt inside it.
         const std::wstring folder = TempFolder() + L"\\zenqo-tour\\uploads";
         RemoveTree(folder);
         MakeDirs(folder + L"\\album");
         WriteBytes(folder + L"\\photo.png", "not really a picture");
         WriteBytes(folder + L"\\notes.txt", "notes");
         WriteBytes(folder + L"\\album\\one.txt", "one");
         // The dialog opens where the last upload came from.
         SetUserString(L"Software\\zenqobrowser\\LastOpenPath", L"LastOpenPath", folder + L"\\notes.txt");

         auto& api = Loaded().pickwell;
         // The DialogCall is heap-allocated and shared with the thread through the copied pointer
         // call, so the thread never reads g_call.
         g_call = new DialogCall;
         DialogCall* call = g_call;
         auto select = api.select_dialog_with_upload_to;
         // The dialog runs on its own thread with COM initialised for that thread, leaving the
         // tour thread free to find the dialog and send input. The buffer holds 8192 characters,
         // and its size is passed in characters.
         call->thread = std::thread([call, select] {
           const zq::ScopedCom com;
           std::vector<wchar_t> buffer(8192, L'\0');
           const int code = select(nullptr, buffer.data(), static_cast<int>(buffer.size()), kTarget,
                                   static_cast<int>(wcslen(kTarget)));
           // The result is taken from the buffer up to its first null character.
           call->result = buffer.data();
           call->code = code;
           Json::Value a;
           a["result"] = code;
           a["text"] = zq::WideToUtf8(call->result);
           Json::Value& paths = a["paths"] = Json::Value(Json::arrayValue);
           for (const auto& p : Split(call->result)) paths.append(zq::WideToUtf8(p));
           EventLog::Get().Emit("pickwell", "select_dialog_with_upload_to", a);
           call->done = true;
         });

         HWND dialog = nullptr;
         // dialog is assigned inside the predicate, so after the wait it holds the window that was
         // found.
         t.WaitUntil([&] { return (dialog = FindDialog()) != nullptr; }, 20000, "the upload dialog did not open");
         PumpFor(500);
         Activate(dialog);
         HWND edit = FileNameEdit(dialog);
         t.Check(edit != nullptr, "the dialog has a file-name box");
         Click(Centre(edit));
         // Both quoted names are typed into one box. The expected result lists their full paths in
         // the typed order, joined by "|".
         TypeText(L"\"photo.png\" \"album\"");
         t.Shot(dialog);
         PressKey(VK_RETURN);
         // Enter reaches the OK button through the dialog; a click does the same
         // should the box keep the key.
         if (!WaitUntil([&] { return call->done.load(); }, 5000)) {
           if (HWND ok = GetDlgItem(dialog, IDOK)) Click(Centre(ok));
         }
         const LogEntry e = t.Expect("pickwell", "select_dialog_with_upload_to", "the dialog did not return");
         // Only a result of 0 passes this check.
         t.Check(e.args["result"].asInt() == 0, "the dialog returned " + e.args["result"].asString());
         const std::string expected =
             zq::WideToUtf8(folder + L"\\photo.png") + "|" + zq::WideToUtf8(folder + L"\\album");
         t.Check(e.args["text"].asString() == expected,
                 "expected \"" + expected + "\", got \"" + e.args["text"].asString() + "\"");
         CloseDialogs();
       }});
  return g;
}

}  // namespace zqhost
