#include "win/dialog_win.h"

#include <commdlg.h>
#include <dlgs.h>

#include "core/name_rules.h"
#include "core/texts.h"
#include "win/shell_view_win.h"

namespace picker {
namespace {

constexpr wchar_t kStateProperty[] = L"pickwell.DialogState";

void DebugHook(const wchar_t* notification) {
  OutputDebugStringW((std::wstring(kDebugHookPrefix) + notification).c_str());
}

// The file-name box: the combo box of current dialogs, or the plain edit of
// templates that have no combo.
HWND FileNameBox(HWND dialog) {
  if (HWND combo = GetDlgItem(dialog, cmb13)) return combo;
  return GetDlgItem(dialog, edt1);
}

void SetFileNameBox(HWND dialog, const std::wstring& text) {
  if (HWND box = FileNameBox(dialog)) SetWindowTextW(box, text.c_str());
}

// A string the dialog answers through a CDM_ message, whole: the size is asked
// first, so long paths are never cut to a fixed buffer.
std::wstring DialogString(HWND dialog, UINT message) {
  const LRESULT needed = SendMessageW(dialog, message, 0, 0);
  if (needed <= 0) return {};
  std::wstring text(static_cast<std::size_t>(needed) + 1, L'\0');
  const LRESULT got = SendMessageW(dialog, message, static_cast<WPARAM>(text.size()),
                                   reinterpret_cast<LPARAM>(text.data()));
  if (got <= 0) return {};
  text.resize(wcsnlen(text.c_str(), text.size()));
  return text;
}

bool PathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ShowMessage(const DialogState& state, HWND dialog, const std::wstring& text) {
  const std::wstring caption = state.targetName + kCaptionSuffix;
  MessageBoxW(dialog, text.c_str(), caption.c_str(), MB_OK);
}

// Fills state.selectedPaths from the file-name box, or sets state.rejected
// after telling the user why.
void RunOkHandling(DialogState& state, HWND dialog) {
  FolderClues clues;
  clues.filePath = DialogString(dialog, CDM_GETFILEPATH);
  clues.dialogFolder = DialogString(dialog, CDM_GETFOLDERPATH);
  if (clues.dialogFolder.empty()) clues.viewFolder = ViewFolder(dialog);
  clues.home = state.home;
  clues.logonName = state.logonName;
  clues.desktopDir = state.desktopDir;

  NameContext context;
  context.folder = CurrentFolder(clues);
  context.twin = PublicTwin(context.folder, state.logonName);
  context.selection = state.selection;
  context.exists = PathExists;

  OkResult result = EvaluateFileNameBox(WindowText(FileNameBox(dialog)), context);
  switch (result.outcome) {
    case OkOutcome::kAccepted:
      state.selectedPaths = std::move(result.paths);
      return;
    case OkOutcome::kEmptyInput:
      break;
    case OkOutcome::kMissing:
      ShowMessage(state, dialog, MissingNamesMessage(result.missing));
      break;
    case OkOutcome::kFormatError:
      ShowMessage(state, dialog, kFormatMessage);
      break;
    case OkOutcome::kTooMany:
      ShowMessage(state, dialog, kTooManyMessage);
      break;
  }
  state.selectedPaths.clear();
  state.rejected = true;
}

// Runs the OK handling for a press of OK; true when the dialog may end.
bool AcceptOk(DialogState& state, HWND dialog) {
  state.rejected = false;
  state.okPressed = true;
  RunOkHandling(state, dialog);
  return !state.rejected;
}

LRESULT CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = static_cast<DialogState*>(GetPropW(dialog, kStateProperty));
  if (state == nullptr) return DefWindowProcW(dialog, message, wParam, lParam);
  const WNDPROC previous = state->previousProc;
  try {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
      if (AcceptOk(*state, dialog)) EndDialog(dialog, 0);
      return 0;  // the dialog's own OK handling never runs
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
      state->selectedPaths.clear();  // cancelling returns nothing, whatever came before
    }
  } catch (...) {
    // Nothing may unwind through the system's dialog code; the dialog stays open.
    state->rejected = true;
    return 0;
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropW(dialog, kStateProperty);
  }
  return CallWindowProcW(previous, dialog, message, wParam, lParam);
}

void OnInitDone(DialogState& state, HWND dialog) {
  state.dialog = dialog;
  const std::wstring okText = kOkButtonPrefix + state.targetName;
  SendMessageW(dialog, CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>(okText.c_str()));
  if (state.previousProc == nullptr && SetPropW(dialog, kStateProperty, &state)) {
    state.previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DialogProc)));
  }
}

void OnFolderChange(DialogState& state, HWND dialog) {
  SetFileNameBox(dialog, L"");
  state.currentFolderPath = DialogString(dialog, CDM_GETFOLDERPATH);
}

void OnSelectionChange(DialogState& state, HWND dialog) {
  SetFileNameBox(dialog, L"");
  const std::wstring filePath = DialogString(dialog, CDM_GETFILEPATH);
  if (!filePath.empty() && !state.home.empty() && SamePathText(filePath, state.home)) return;
  state.selection.clear();

  // The view knows the selection, folders included; the dialog's file path
  // is the fallback where the view cannot be asked.
  SelectionText shown;
  const auto items = SelectedItemPaths(dialog);
  if (items && items->size() == 1) {
    if (state.home.empty() || !SamePathText(items->front(), state.home)) {
      shown = DescribeSingleItem(items->front());
    }
  } else if (items && items->size() > 1) {
    shown = DescribeViewSelection(*items, state.home);
  } else if (!items && !filePath.empty() &&
             !SamePathText(TrimTrailingSeparators(filePath),
                           TrimTrailingSeparators(state.currentFolderPath))) {
    shown = DescribeSingleItem(filePath);
  }
  if (!shown.text.empty()) SetFileNameBox(dialog, shown.text);
  state.selection = std::move(shown.names);
  state.textLength = static_cast<int>(shown.text.size());
}

}  // namespace

std::wstring WindowText(HWND window) {
  if (window == nullptr) return {};
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), length + 1);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

UINT_PTR CALLBACK FolderHookProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_NOTIFY) return 0;
  try {
    const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lParam);
    if (notify == nullptr || notify->lpOFN == nullptr) return 0;
    auto* state = reinterpret_cast<DialogState*>(notify->lpOFN->lCustData);
    if (state == nullptr) return 0;
    const HWND dialog = GetParent(hook);
    switch (notify->hdr.code) {
      case CDN_INITDONE:
        DebugHook(L"CDN_INITDONE");
        OnInitDone(*state, dialog);
        break;
      case CDN_FOLDERCHANGE:
        DebugHook(L"CDN_FOLDERCHANGE");
        OnFolderChange(*state, dialog);
        break;
      case CDN_SELCHANGE:
        DebugHook(L"CDN_SELCHANGE");
        OnSelectionChange(*state, dialog);
        break;
      case CDN_FILEOK:
        DebugHook(L"CDN_FILEOK");
        // Reached when the dialog itself accepts (a double-click on a file).
        if (!AcceptOk(*state, dialog)) {
          SetWindowLongPtrW(hook, DWLP_MSGRESULT, 1);  // keep the dialog open
          return 1;
        }
        EndDialog(dialog, 0);
        break;
      default:
        break;
    }
  } catch (...) {
    // Nothing may unwind through the system's dialog code.
  }
  return 0;
}

}  // namespace picker
