/*
 * Runs the text tool's box, a popup system EDIT subclassed through HookProc, which finds its
 * owning object through a window property. Open and ReEdit place the box (capture-client
 * coordinates converted to screen), show it and focus it. ApplyFont sets the scaled font.
 * GrowToText measures each line with DrawText and lets the core enlarge the box, but only up to
 * boundRight_/boundBottom_. Commit turns the text into an element and hides the box. Dragging the
 * box runs through the shared tracker, with the edit as the attached window.
 */
#include "win/text_box.h"

#include <algorithm>

#include "common/win/scoped.h"
#include "common/win/text_win.h"
#include "core/text_box.h"
#include "core/texts.h"
#include "win/capture_globals.h"
#include "win/capture_window.h"
#include "win/edit_bar.h"
#include "win/tracker_win.h"

namespace zc {

namespace {
// Name of the window property on the edit that holds its CResizeEdit pointer.
const wchar_t kSelfProp[] = L"ZenqoCaptureTextBox";
}

CResizeEdit::CResizeEdit() {
  // The tracker has style 0 and no handles, so it serves only to move the box. Its limit is set to
  // the selection in Open and ReEdit.
  tracker_.style = 0;
  tracker_.handlesEnabled = false;
  tracker_.limitToScreen = false;
  tracker_.listener = this;
}

CResizeEdit::~CResizeEdit() {
  if (edit_ && IsWindow(edit_)) DestroyWindow(edit_);
}

core::Size CResizeEdit::Minimum() const {
  return core::Size{CurrentSettings().textMinWidth, CurrentSettings().textMinHeight};
}

core::Rect CResizeEdit::BoxInClient() const {
  // With no edit the zero rectangle is converted, which gives the negated screen origin.
  RECT r{};
  if (edit_) GetWindowRect(edit_, &r);
  POINT a = ScreenToCapture(POINT{r.left, r.top});
  POINT b = ScreenToCapture(POINT{r.right, r.bottom});
  return core::Rect{a.x, a.y, b.x, b.y};
}

void CResizeEdit::MoveTo(const core::Rect& box) {
  POINT a = CaptureToScreen(POINT{box.left, box.top});
  // Kept above the topmost capture window, which a click would otherwise raise over it.
  SetWindowPos(edit_, HWND_TOPMOST, a.x, a.y, box.Width(), box.Height(), SWP_NOACTIVATE);
  // The tracker follows the box, so the next drag starts from where the box actually is.
  tracker_.rect = box;
}

void CResizeEdit::Create(const core::Rect& box) {
  CaptureWindow* cw = CaptureWindow::Instance();
  if (!cw) return;
  POINT a = CaptureToScreen(POINT{box.left, box.top});
  // The popup is owned by the capture window. Its position is converted to screen coordinates,
  // since a popup is placed on the screen.
  edit_ = CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_WANTRETURN, a.x,
                          a.y, box.Width(), box.Height(), cw->hwnd(), nullptr, g_module, nullptr);
  if (!edit_) return;
  // The property is set before subclassing, so HookProc can find the object from the first hooked
  // message on.
  SetPropW(edit_, kSelfProp, this);
  oldProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CResizeEdit::HookProc)));
  ApplyFont();
  PostMessageW(edit_, WM_SETFOCUS, 0, 0);
}

void CResizeEdit::Open(POINT p, const core::Rect& selection) {
  // The core picks the box from the click point, the minimum size and the selection. The
  // selection's right and bottom edges then bound later growth.
  core::Rect box = core::TextBoxOpenRect(core::Point{p.x, p.y}, Minimum(), selection);
  boundRight_ = selection.right;
  boundBottom_ = selection.bottom;
  tracker_.limit = selection;
  if (!edit_) Create(box);
  if (!edit_) return;
  MoveTo(box);
  ShowWindow(edit_, SW_SHOW);
  SetFocus(edit_);
}

void CResizeEdit::ApplyFont() {
  // The font height in pixels is the toolbar text size times the scale. Size 16 at scale 2 gives
  // 32 px.
  int px = CEditBarDlg::TextSize() * CurrentSettings().scale;
  HFONT f = CreateFontW(px, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH | FF_MODERN,
                        zq::Utf8ToWide(core::texts::kTextFont).c_str());
  if (!f) return;
  // font_ takes the new font only after the edit has switched to it, because the edit's font must
  // stay alive.
  if (edit_) SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
  font_.Reset(f);
  if (Shown()) {
    GrowToText();
    Repaint();
  }
}

void CResizeEdit::Repaint() {
  if (edit_) InvalidateRect(edit_, nullptr, TRUE);
}

std::vector<std::u16string> CResizeEdit::ReadLines() const {
  std::vector<std::u16string> lines;
  if (!edit_) return lines;
  int count = static_cast<int>(SendMessageW(edit_, EM_GETLINECOUNT, 0, 0));
  constexpr size_t kChars = core::kLineBufferBytes / sizeof(wchar_t);
  std::vector<wchar_t> buf(kChars);
  for (int i = 0; i < count; ++i) {
    // EM_GETLINE reads the buffer's capacity, in characters, from its first element. The call
    // overwrites that element, so it is set again for every line.
    buf[0] = static_cast<wchar_t>(kChars);
    LRESULT n = SendMessageW(edit_, EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf.data()));
    // The returned length is clamped to 0..kChars before the string is built.
    n = std::max<LRESULT>(0, std::min<LRESULT>(n, static_cast<LRESULT>(kChars)));
    std::u16string line(reinterpret_cast<const char16_t*>(buf.data()), static_cast<size_t>(n));
    // An empty line becomes "\n", so it still counts as a line; GrowToText marks it as blank.
    if (line.empty()) line = u"\n";
    lines.push_back(std::move(line));
  }
  return lines;
}

void CResizeEdit::GrowToText() {
  if (!edit_) return;
  std::vector<std::u16string> lines = ReadLines();
  std::vector<core::MeasuredLine> measured;
  {
    zq::ScopedGetDC dc(edit_);
    zq::ScopedSelect font(dc, font_);
    for (const std::u16string& l : lines) {
      RECT r{0, 0, 0, 0};
      std::wstring w(l.begin(), l.end());
      // DT_CALCRECT only measures into r and draws nothing. DT_NOPREFIX keeps '&' as a literal
      // character.
      DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r, DT_CALCRECT | DT_NOPREFIX);
      measured.push_back(core::MeasuredLine{core::Size{r.right - r.left, r.bottom - r.top}, l == u"\n"});
    }
  }
  core::Rect box = BoxInClient();
  // The box moves only when the core returns a new rectangle.
  if (auto grown = core::GrowTextBox(box, Minimum(), boundRight_, boundBottom_, measured)) MoveTo(*grown);
}

void CResizeEdit::Commit(core::ElementList& list, core::ColorRef colour, const core::Rect& selection) {
  if (!edit_) return;
  std::vector<std::u16string> lines = ReadLines();
  if (!lines.empty()) {
    int len = GetWindowTextLengthW(edit_);
    // The buffer has room for the terminator that GetWindowTextW writes; resize then drops it. The
    // UTF-8 text is cut to kMaxTextBytes.
    std::wstring text(static_cast<size_t>(std::max(0, len)) + 1, L'\0');
    GetWindowTextW(edit_, text.data(), len + 1);
    text.resize(static_cast<size_t>(std::max(0, len)));
    std::string utf8 = core::TruncateUtf8(zq::WideToUtf8(text), core::kMaxTextBytes);
    core::AddText(list, BoxInClient(), std::move(lines), std::move(utf8),
                  CEditBarDlg::TextSize() * CurrentSettings().scale, colour, selection);
  }
  HideAndClear();
}

void CResizeEdit::ReEdit(const core::CText& text) {
  CaptureWindow* cw = CaptureWindow::Instance();
  if (!cw) return;
  core::Rect sel = cw->SelectionRect();
  // The element stores its font size with the scale applied, so dividing gives back the toolbar
  // size: 32 at scale 2 gives 16. max(1, ...) keeps a zero scale from dividing by zero.
  int size = text.fontSize / std::max(1, CurrentSettings().scale);
  if (cw->bar()) cw->bar()->SelectTextSize(size);
  boundRight_ = sel.right;
  boundBottom_ = sel.bottom;
  tracker_.limit = sel;
  if (!edit_) Create(text.layout);
  if (!edit_) return;
  ApplyFont();
  SetWindowTextW(edit_, zq::Utf8ToWide(text.text).c_str());
  MoveTo(text.layout);
  ShowWindow(edit_, SW_SHOW);
  SetFocus(edit_);
  int len = GetWindowTextLengthW(edit_);
  // Setting the selection to (len, len) puts the caret after the last character.
  SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(len), static_cast<LPARAM>(len));
}

void CResizeEdit::HideAndClear() {
  if (!edit_) return;
  ShowWindow(edit_, SW_HIDE);
  SetWindowTextW(edit_, L"");
}

LRESULT CALLBACK CResizeEdit::HookProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages for a window without the property, or before oldProc_ is set, go to DefWindowProcW.
  auto* self = static_cast<CResizeEdit*>(GetPropW(hwnd, kSelfProp));
  if (!self || !self->oldProc_) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // Exceptions are caught here, so none leaves the window procedure.
  try {
    return self->Hook(msg, wParam, lParam);
  } catch (...) {
    // The capture ends like a cancel.
    if (CaptureWindow* cw = CaptureWindow::Instance()) PostMessageW(cw->hwnd(), kMsgClose, 0, 0);
    return 0;
  }
}

LRESULT CResizeEdit::Hook(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Copied into locals because the drag loop dispatches messages that may destroy the edit, and
  // WM_DESTROY clears edit_.
  HWND hwnd = edit_;
  WNDPROC old = oldProc_;
  switch (msg) {
    case WM_SETCURSOR: {
      POINT p;
      GetCursorPos(&p);
      RECT r;
      GetWindowRect(hwnd, &r);
      // The point is in edit-local pixels. On the edge, the move cursor replaces the text cursor.
      if (core::OnTextBoxEdge(core::Point{p.x - r.left, p.y - r.top},
                              core::Size{r.right - r.left, r.bottom - r.top})) {
        SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
        return TRUE;
      }
      break;
    }
    case WM_LBUTTONDOWN: {
      CaptureWindow* cw = CaptureWindow::Instance();
      POINT local{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (cw) {
        POINT screen = local;
        ClientToScreen(hwnd, &screen);
        tracker_.rect = BoxInClient();
        // A click anywhere in the box starts a move, as a middle hit. The tracker rectangle is
        // first synced from the window's actual position, and the edit follows as the attached
        // window.
        TrackDrag(tracker_, cw->hwnd(), core::kHitMiddle, ScreenToCapture(screen), false, nullptr, hwnd);
        InvalidateRect(cw->hwnd(), nullptr, FALSE);
      }
      // The edit may have been destroyed during the drag loop.
      if (!IsWindow(hwnd)) return 0;
      SetFocus(hwnd);
      // The caret goes to the character under the click. The low word of EM_CHARFROMPOS is the
      // character index. These calls go straight to the original procedure.
      LRESULT ch = CallWindowProcW(old, hwnd, EM_CHARFROMPOS, 0, MAKELPARAM(local.x, local.y));
      int index = LOWORD(ch);
      CallWindowProcW(old, hwnd, EM_SETSEL, static_cast<WPARAM>(index), static_cast<LPARAM>(index));
      return 0;
    }
    case WM_CONTEXTMENU:
      // The edit's own context menu is suppressed.
      return 0;
    case WM_NCDESTROY:
    case WM_DESTROY:
      // On WM_DESTROY the subclass is removed and edit_ forgotten, so later messages, WM_NCDESTROY
      // included, reach the original procedure directly.
      if (msg == WM_DESTROY) {
        RemovePropW(hwnd, kSelfProp);
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        edit_ = nullptr;
      }
      return CallWindowProcW(old, hwnd, msg, wParam, lParam);
    default:
      break;
  }
  return CallWindowProcW(old, hwnd, msg, wParam, lParam);
}

}  // namespace zc
