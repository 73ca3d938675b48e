/*
 * Runs the capture's annotation toolbar: MainFrame handles the window buttons, and CEditBarDlg
 * turns clicks, slider moves and combo picks into messages posted to the capture window, which
 * does the drawing. Picking a tool is deferred: the click posts a private message to the toolbar's
 * own window, and HandleCustomMessage checks the pointer before PickTool expands the bar, points
 * current_ into the tool table and shows that tool's option rows. current_ is either null or a
 * pointer into tools_, so BuildToolSettings, which replaces the table, clears it. Text size, the
 * last save folder and the slider's first-use flag live in process-wide globals, so every toolbar
 * of the process shares them.
 */
#include "win/edit_bar.h"

#include <commdlg.h>
#include <shlobj.h>

#include <atomic>

#include "common/win/text_win.h"
#include "core/capture_state.h"
#include "core/texts.h"
#include "win/capture_globals.h"
#include "win/capture_helpers.h"
#include "win/capture_window.h"

namespace zc {

namespace {

// Kept for the life of the process.
std::atomic<int> g_textSize{core::kInitialTextSize};
// Folder of the last accepted save; RunSaveDialog uses the desktop instead when it is empty or no
// longer a directory.
std::string g_saveFolder;  // ANSI
// True until the first save dialog of the process has opened, and that first dialog always starts
// on the desktop.
bool g_firstSave = true;
// OnClick clears this only after it has found the slider control, so a click made before the
// slider exists tries again on the next click.
std::atomic<bool> g_sliderInitPending{true};

std::wstring W(const char* utf8) { return zq::Utf8ToWide(utf8); }
// Returns an empty string for a null control, so name comparisons fail instead of dereferencing
// it.
std::string Name(const skinkit::Control* c) { return c ? zq::WideToUtf8(c->GetName()) : std::string(); }

// Posted back to the toolbar with the picked tool's option control.
constexpr UINT kMsgPickTool = kMsgCommitText;

// Empty when the shell cannot report the folder; RunSaveDialog then leaves the dialog's initial
// folder unset.
std::string DesktopFolder() {
  char path[MAX_PATH] = {};
  if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, path))) return path;
  return std::string();
}

}  // namespace

// ---- MainFrame ----------------------------------------------------------------

const wchar_t* MainFrame::GetWindowClassName() const {
  // Built on the first call; because it is static, the returned pointer stays valid for the life
  // of the process.
  static const std::wstring name = W(core::texts::kFrameWindowClass);
  return name.c_str();
}

void MainFrame::Notify(skinkit::TNotifyUI& msg) {
  // Only click notifications that have a sender are handled; the window buttons are matched by
  // control name.
  if (msg.sType != W(core::texts::kNotifyClick) || !msg.pSender) return;
  std::string n = Name(msg.pSender);
  if (n == core::texts::kCloseBtn)
    Close();
  else if (n == core::texts::kMinBtn)
    SendMessageW(m_hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  else if (n == core::texts::kMaxBtn)
    SendMessageW(m_hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  else if (n == core::texts::kRestoreBtn)
    SendMessageW(m_hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
}

// ---- CEditBarDlg ----------------------------------------------------------------

CEditBarDlg::CEditBarDlg(CaptureWindow* owner) : owner_(owner), reserved_(owner->settings().reserved) {}

// Reads the process-wide size set by SelectTextSize and by the combo, so a text box sees the last
// choice even if it came from an earlier capture.
int CEditBarDlg::TextSize() { return g_textSize; }

std::wstring CEditBarDlg::GetSkinFile() {
  // A scale of 2 or more picks the doubled layout: scale 1 loads kToolbarLayout, while scale 2 or
  // 3 loads kToolbarLayout2x.
  return W(owner_->settings().scale >= 2 ? core::texts::kToolbarLayout2x : core::texts::kToolbarLayout);
}

int CEditBarDlg::GetResourceID() const { return kResSkin; }

bool CEditBarDlg::CreateBar(HWND captureWnd) {
  capture_ = captureWnd;
  // Creates an owned popup with zero size; WS_EX_TOOLWINDOW keeps it off the taskbar, and the
  // Resize below gives it the collapsed size while it stays hidden.
  HWND h = Create(captureWnd, W(core::texts::kToolbarTitle).c_str(), WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 0, 0, 0, 0);
  if (!h) return false;
  ShowWindow(false, false);
  Resize(false);
  return true;
}

void CEditBarDlg::BuildToolSettings(int penSize) {
  // current_ points into the old table, so it has to be cleared together with the replaced map.
  tools_ = core::BuildToolTable(penSize);
  current_ = nullptr;
  toolPicked_ = false;
}

skinkit::Control* CEditBarDlg::Find(const char* name) { return m_pm.FindControl(W(name)); }

void CEditBarDlg::InitWindow() {
  for (const char* b : core::FirstRowButtons()) {
    if (skinkit::Control* c = Find(b))
      if (const char* tip = core::ToolTipFor(b)) c->SetToolTip(W(tip));
  }
  // The option row's controls show pictures only: screen readers get plain
  // names (sizes, colours as seen, the combo and the slider).
  auto nameControl = [this](const char* n) {
    if (skinkit::Control* c = Find(n))
      if (const char* name = core::AccessibleNameFor(n)) c->SetAccessibleName(W(name));
  };
  for (const char* n : {core::texts::kOptSmall, core::texts::kOptMiddle, core::texts::kOptBig,
                        core::texts::kTextSizeCombo, core::texts::kSlider})
    nameControl(n);
  for (const char* n : core::ColorButtonsInRows()) nameControl(n);
  // Shows the remembered text size; a size that is not in the combo's list gives a negative index
  // and leaves the combo as the skin set it.
  if (auto* combo = m_pm.FindControlAs<skinkit::Combo>(W(core::texts::kTextSizeCombo))) {
    int index = core::TextSizeIndex(g_textSize);
    if (index >= 0) combo->SelectItem(index, false);
  }
  Resize(false);
}

void CEditBarDlg::Resize(bool expanded) {
  if (!m_hwnd) return;
  // The expanded size is used once a tool is picked and its option rows show; both sizes follow
  // the capture's scale.
  core::Size s = core::ToolbarSize(owner_->settings().scale, expanded);
  SetWindowPos(m_hwnd, nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CEditBarDlg::Post(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Does nothing until CreateBar has recorded the capture window.
  if (capture_) PostMessageW(capture_, msg, wParam, lParam);
}

void CEditBarDlg::PlaceToolbar(bool show, const core::Rect& selection, int scale) {
  if (!m_hwnd) return;
  if (!show) {
    ::ShowWindow(m_hwnd, SW_HIDE);
    return;
  }
  RECT r;
  // Placement uses the window's current size, so Resize must run first for an expanded bar to be
  // placed at its full height.
  GetWindowRect(m_hwnd, &r);
  // Placement is computed in capture-screen coordinates; adding the screen origin turns the result
  // into desktop coordinates for SetWindowPos.
  core::ToolbarPlacement p = core::PlaceToolbar(core::Normalized(selection),
                                                core::Size{r.right - r.left, r.bottom - r.top}, owner_->settings().gap,
                                                core::Size{owner_->screen().width, owner_->screen().height});
  // Raised as well (topmost, like its owner): an owned window is not kept above its owner everywhere
  // (wine without a window manager lets a click on the capture window cover it).
  SetWindowPos(m_hwnd, HWND_TOPMOST, p.pos.x + owner_->screen().originX, p.pos.y + owner_->screen().originY, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CEditBarDlg::ResetTools() {
  if (auto* first = m_pm.FindControlAs<skinkit::Option>(W(core::texts::kBtnRectangle))) {
    first->Selected(true, false);
    first->Selected(false, false);
  }
  Resize(false);
  toolPicked_ = false;
  current_ = nullptr;
  if (m_hwnd) ::ShowWindow(m_hwnd, SW_HIDE);
  owner_->ClearElements();
}

void CEditBarDlg::SelectTextSize(int size) {
  // The size is stored even when it is not in the combo list; in that case only the combo's
  // display is left unchanged.
  g_textSize = size;
  int index = core::TextSizeIndex(size);
  if (index < 0) return;
  if (auto* combo = m_pm.FindControlAs<skinkit::Combo>(W(core::texts::kTextSizeCombo)))
    combo->SelectItem(index, false);
}

void CEditBarDlg::ClickControl(const char* name) {
  if (skinkit::Control* c = Find(name)) OnClick(c);
}

void CEditBarDlg::Notify(skinkit::TNotifyUI& msg) {
  try {
    OnNotify(msg);
  } catch (...) {
    Post(kMsgClose);  // the capture ends like a cancel
  }
}

void CEditBarDlg::OnNotify(skinkit::TNotifyUI& msg) {
  if (!msg.pSender) return;
  if (msg.sType == L"click") {
    OnClick(msg.pSender);
  } else if (msg.sType == L"valuechanged" && Name(msg.pSender) == core::texts::kSlider) {
    if (auto* slider = dynamic_cast<skinkit::Slider*>(msg.pSender)) {
      // The slider's value travels in the wParam of kMsgMosaicCell.
      Post(kMsgMosaicCell, static_cast<WPARAM>(slider->GetValue()));
    }
  } else if (msg.sType == W(core::texts::kNotifyItemSelect) &&
             Name(msg.pSender) == core::texts::kTextSizeCombo) {
    // On Windows, wchar_t is 16 bits wide, so the item text is reinterpreted as char16_t; text
    // that yields no size changes nothing and posts nothing.
    if (auto size = core::TextSizeFromItem(std::u16string(
            reinterpret_cast<const char16_t*>(msg.pSender->GetText().c_str())))) {
      g_textSize = *size;
      Post(kMsgTextFont);
    }
  }
}

void CEditBarDlg::OnClick(skinkit::Control* sender) {
  // The slider starts at 50 the first time the toolbar is used in a process.
  if (g_sliderInitPending) {
    if (auto* slider = m_pm.FindControlAs<skinkit::Slider>(W(core::texts::kSlider))) {
      slider->SetValue(core::kSliderFirstValue);
      g_sliderInitPending = false;
    }
  }
  std::string n = Name(sender);
  if (n == core::texts::kBtnExit) {
    Post(kMsgClose);
    return;
  }
  // Tool button: pending text is committed first (wParam 1), then the tool is picked through the
  // toolbar's own queue so PickTool runs after this notification returns, then the cursor is
  // refreshed and text committed again.
  if (core::ToolFromButton(n) != core::kToolNone) {
    Post(kMsgCommitText, 1);
    // kMsgPickTool has the same value as kMsgCommitText but is posted to the toolbar's own window,
    // where HandleCustomMessage reads it as a pick.
    PostMessageW(m_hwnd, kMsgPickTool, reinterpret_cast<WPARAM>(sender), 0);
    Post(kMsgMosaicCursor);
    Post(kMsgCommitText);
    return;
  }
  // SizeFromOption gives 0 for names that are not size options, so those fall through; a size
  // clicked while no tool is picked is swallowed.
  if (int size = core::SizeFromOption(n)) {
    if (toolPicked_ && current_) {
      current_->size = size;
      Post(kMsgMosaicCursor);
      Post(kMsgCommitText);
    }
    return;
  }
  // The colour swatch updates even when no tool is picked, though in that case no tool settings
  // change.
  if (auto colour = core::ColorForButton(n)) {
    if (current_) current_->color = *colour;
    ShowSelectedColour();
    Post(kMsgTextColour, 1, 1);
    return;
  }
  // Undo, finish and save are bracketed by commits so that pending text is settled both before and
  // after the action.
  if (n == core::texts::kBtnUndo) {
    Post(kMsgCommitText);
    Post(kMsgUndo);
    Post(kMsgCommitText);
    return;
  }
  if (n == core::texts::kBtnFinish) {
    Post(kMsgCommitText);
    Post(kMsgFinish);
    Post(kMsgCommitText);
    return;
  }
  if (n == core::texts::kBtnSave) {
    Post(kMsgCommitText);
    // A cancelled dialog posts nothing more, and saveAsPath_ keeps its previous value.
    if (RunSaveDialog()) {
      Post(kMsgFinishSaveAs);
      Post(kMsgCommitText);
    }
    return;
  }
  // Any other button, such as the window buttons, reaches MainFrame's handling as a built click
  // notification after pending text is committed.
  Post(kMsgCommitText);
  skinkit::TNotifyUI msg;
  msg.sType = L"click";
  msg.pSender = sender;
  MainFrame::Notify(msg);
}

void CEditBarDlg::PickTool(skinkit::Control* option) {
  std::string n = Name(option);
  auto it = tools_.find(n);
  // Names that are not in the tool table are ignored, and the current tool stays as it was.
  if (it == tools_.end()) return;
  toolPicked_ = true;
  if (auto* o = dynamic_cast<skinkit::Option*>(option)) o->Selected(true, false);
  // The bar is expanded before the capture window is asked to place it, because PlaceToolbar
  // measures the window's current size.
  Resize(true);
  Post(kMsgPlaceToolbar, 1, 1);
  // std::map nodes do not move when other entries are looked up, so this pointer stays valid until
  // BuildToolSettings replaces the table.
  current_ = &it->second;
  ShowOptions();
}

void CEditBarDlg::ShowOptions() {
  if (!current_) return;
  core::OptionRows rows = core::OptionRowsFor(current_->tool);
  auto show = [this](const char* name, bool v) {
    if (skinkit::Control* c = Find(name)) c->SetVisible(v);
  };
  show(core::texts::kRowLineSize, rows.lineSize);
  show(core::texts::kRowTextSize, rows.textSize);
  show(core::texts::kRowBlur, rows.blur);
  show(core::texts::kRowColor, rows.color);
  // Checks the size option that matches the tool's size; a size with no matching option leaves the
  // checks unchanged.
  if (const char* opt = core::SizeOptionName(current_->size))
    if (auto* o = m_pm.FindControlAs<skinkit::Option>(W(opt))) o->Selected(true, false);
  ShowSelectedColour();
}

void CEditBarDlg::ShowSelectedColour() {
  if (!current_) return;
  skinkit::Control* c = Find(core::texts::kSelectedColor);
  if (!c) return;
  // Both the swatch's background and its screen-reader name come from the current tool's colour.
  c->SetAttribute(L"bkcolor", W(core::SelectedColorText(current_->color).c_str()));
  c->SetAccessibleName(W(core::SelectedColorName(current_->color).c_str()));
}

bool CEditBarDlg::RunSaveDialog() {
  std::string folder;
  if (g_firstSave) {
    folder = DesktopFolder();
    g_firstSave = false;
  } else {
    folder = g_saveFolder;
    DWORD attr = folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(folder.c_str());
    // Falls back to the desktop if the remembered folder is empty, missing or not a directory.
    if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) folder = DesktopFolder();
  }
  char file[MAX_PATH] = {};
  std::string name = AnsiFileName(LocalNow());
  // The default file name is cut to MAX_PATH - 1 characters so that it fits the buffer the dialog
  // writes back into.
  lstrcpynA(file, name.c_str(), MAX_PATH);
  std::string title = WideToAnsiDropping(W(core::texts::kSaveTitle));
  std::string filter;
  // Each display name and pattern ends with a null, and one more null closes the list, as the
  // common dialog requires.
  for (const char* part : {core::texts::kFilterPngName, core::texts::kFilterPng, core::texts::kFilterBmpName,
                           core::texts::kFilterBmp, core::texts::kFilterJpgName, core::texts::kFilterJpg}) {
    filter += part;
    filter.push_back('\0');
  }
  filter.push_back('\0');
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = m_hwnd;
  ofn.lpstrFilter = filter.c_str();
  // Index 1 selects the first name and pattern pair.
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();  // a code page without the title: the system's
  ofn.lpstrDefExt = core::texts::kDefaultExtension + 1;  // without the dot
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN |
              OFN_EXPLORER;
  // Returns false both when the user cancels and when the dialog fails.
  if (!GetSaveFileNameA(&ofn)) return false;
  saveAsPath_ = file;
  std::u16string wide;
  // The path is widened through the ANSI code page so FolderOfPath can split it, then narrowed
  // back to become the next dialog's initial folder.
  for (wchar_t c : zq::AnsiToWide(saveAsPath_)) wide.push_back(static_cast<char16_t>(c));
  std::u16string dir = core::FolderOfPath(wide);
  g_saveFolder = zq::WideToAnsi(std::wstring(dir.begin(), dir.end()));
  return true;
}

LRESULT CEditBarDlg::HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  if (msg == kMsgPickTool) {
    // Only one of our own tool options is taken as wParam.
    auto* sender = reinterpret_cast<skinkit::Control*>(wParam);
    for (const char* t : core::ToolButtonNames()) {
      // Only a pointer equal to a live tool control is passed on, so a stale wParam is compared
      // but never used as a control.
      if (Find(t) == sender && sender) {
        PickTool(sender);
        break;
      }
    }
    handled = TRUE;
    return 0;
  }
  if (msg == WM_SETCURSOR) {
    // Forwards the message to the capture window; handled = FALSE lets the default cursor handling
    // run here as well.
    Post(WM_SETCURSOR, 1, 1);
    handled = FALSE;
    return 0;
  }
  handled = FALSE;
  return 0;
}

LRESULT CEditBarDlg::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  if (msg == WM_CLOSE) {
    // Closing the toolbar (Alt+F4, a close request from outside) ends the
    // capture like a cancel; the capture destroys its windows itself.
    Post(kMsgClose);
    handled = true;
    return 0;
  }
  // Enter commits pending text and finishes, like the finish button but without the trailing
  // commit.
  if (msg == WM_KEYDOWN && wParam == VK_RETURN) {
    Post(kMsgCommitText, 1);
    Post(kMsgFinish);
    handled = true;
    return 0;
  }
  return MainFrame::MessageHandler(msg, wParam, lParam, handled);
}

// The capture window owns this object and deletes it after its own window.
void CEditBarDlg::OnFinalMessage(HWND) {}

}  // namespace zc
