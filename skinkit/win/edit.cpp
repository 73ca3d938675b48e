/*
 * Couples a skin control with a native Win32 EDIT child of the paint window. The child is created
 * lazily, on DoInit or on the first focus. It is subclassed through EditProc, which finds the
 * control through GWLP_USERDATA and forwards to OnNativeMessage, and it is registered with the
 * paint manager. Focus events show and focus the child; otherwise it stays hidden and PaintText
 * draws the text, the masked password or the prompt itself. Max length, read-only and password
 * mode live in fields and are pushed to the child whenever it exists, so they may be set before or
 * after creation. The multiline and want-return style bits, however, are fixed when the child is
 * created.
 */
#include <algorithm>

#include "skinkit/win/controls.h"
#include "skinkit/win/paint_manager.h"
#include "skinkit/win/render.h"
#include "skinkit/win/util.h"

namespace skinkit {

using util::IEquals;

namespace {
// Drops the alpha byte, since GDI colours have none; for example 0xFF336699 becomes RGB(0x33,
// 0x66, 0x99).
COLORREF ToRef(DWORD argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* edit = reinterpret_cast<Edit*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages arriving before the pointer is stored, or after the destructor clears it, get default
  // handling.
  if (!edit) return DefWindowProcW(hwnd, msg, wParam, lParam);
  bool handled = false;
  // The edit's handlers raise notifications: their receivers may remove the
  // edit or destroy the window, which must wait until this call unwinds.
  DispatchScope scope(edit->GetManager());
  try {
    return edit->OnNativeMessage(msg, wParam, lParam, handled);
  } catch (...) {
    return 0;  // a throwing handler fails this message only
  }
}
}  // namespace

Edit::Edit() { m_textStyle = DT_SINGLELINE | DT_VCENTER | DT_LEFT; }

// Order matters: the pointer is cleared and the original procedure restored before DestroyWindow,
// so the destroy messages never reach EditProc for a control that is going away.
Edit::~Edit() {
  if (m_hwnd) {
    if (m_manager) m_manager->UnregisterNativeEdit(m_hwnd);
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProc));
    DestroyWindow(m_hwnd);
  }
}

std::wstring Edit::GetClass() const { return L"Edit"; }
void* Edit::GetInterface(const std::wstring& name) {
  if (IEquals(name, L"Edit") || IEquals(name, L"RichEdit")) return this;
  return Label::GetInterface(name);
}

std::wstring Edit::GetText() const {
  // Before the child exists, or after it is gone, the stored copy is the text.
  if (!m_hwnd) return m_text;
  int n = GetWindowTextLengthW(m_hwnd);
  // One extra slot holds the terminator GetWindowTextW writes; the resize then trims the string
  // back to n characters.
  std::wstring s(n + 1, L'\0');
  GetWindowTextW(m_hwnd, s.data(), n + 1);
  s.resize(n);
  return s;
}

void Edit::SetText(const std::wstring& text) {
  m_text = text;
  // Compares first so that setting the same text does not raise a change in the child.
  if (m_hwnd && GetText() != text) SetWindowTextW(m_hwnd, text.c_str());  // EN_CHANGE -> "textchanged"
  Invalidate();
}

void Edit::SetMaxChar(int n) {
  m_maxChar = n;
  // Values of zero or below pass 0, which EM_LIMITTEXT treats as the control's maximum rather than
  // as an empty limit.
  if (m_hwnd) SendMessageW(m_hwnd, EM_LIMITTEXT, n > 0 ? n : 0, 0);
}
void Edit::SetReadOnly(bool ro) {
  m_readOnly = ro;
  if (m_hwnd) SendMessageW(m_hwnd, EM_SETREADONLY, ro, 0);
}
void Edit::SetPasswordMode(bool pw) {
  m_password = pw;
  if (m_hwnd) SendMessageW(m_hwnd, EM_SETPASSWORDCHAR, pw ? L'*' : 0, 0);
  Invalidate();
}
void Edit::SetSel(int start, int end) {
  if (m_hwnd) SendMessageW(m_hwnd, EM_SETSEL, start, end);
}

void Edit::CreateNative() {
  // Needs a paint window to parent to; when there is none yet, a later DoInit or focus event
  // retries.
  if (m_hwnd || !m_manager || !m_manager->GetPaintWindow()) return;
  DWORD style = WS_CHILD | ES_AUTOHSCROLL;
  // Multiline drops horizontal auto-scroll and wraps instead; ES_WANTRETURN is only added for
  // multiline children.
  if (m_multiline) style = (style & ~ES_AUTOHSCROLL) | ES_MULTILINE | ES_AUTOVSCROLL | (m_wantReturn ? ES_WANTRETURN : 0);
  if (m_password) style |= ES_PASSWORD;
  if (m_readOnly) style |= ES_READONLY;
  // Created 1x1 and hidden; SetPos below gives it its real place.
  m_hwnd = CreateWindowExW(0, L"EDIT", m_text.c_str(), style, 0, 0, 1, 1, m_manager->GetPaintWindow(), nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  if (!m_hwnd) return;
  // The pointer is stored before the procedure is swapped, so EditProc can find the control from
  // the first subclassed message on.
  SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_manager->RegisterNativeEdit(m_hwnd, this);
  m_oldProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
  SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_manager->GetFont(m_font)), FALSE);
  SendMessageW(m_hwnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  if (m_maxChar > 0) SendMessageW(m_hwnd, EM_LIMITTEXT, m_maxChar, 0);
  if (m_password) SendMessageW(m_hwnd, EM_SETPASSWORDCHAR, L'*', 0);
  // Passes false because the control itself was already placed; this call only positions the
  // child.
  SetPos(m_rcItem, false);
  UpdateNativeVisibility();
}

void Edit::DoInit() { CreateNative(); }

// The native edit shows while the control has the focus; otherwise the kit
// paints the text (or the cue text) itself, so screenshots and layered
// windows show it too.
void Edit::UpdateNativeVisibility() {
  if (!m_hwnd) return;
  bool show = IsVisible() && IsFocused();
  ::ShowWindow(m_hwnd, show ? SW_SHOWNA : SW_HIDE);
}

void Edit::SetFocus() {
  if (!m_manager) return;
  m_manager->SetFocus(this);
}

bool Edit::IsFocused() const { return Control::IsFocused(); }

void Edit::SetVisible(bool visible) {
  Label::SetVisible(visible);
  UpdateNativeVisibility();
}

void Edit::SetEnabled(bool enabled) {
  Label::SetEnabled(enabled);
  if (m_hwnd) EnableWindow(m_hwnd, enabled);
}

void Edit::SetPos(RECT rc, bool needInvalidate) {
  Label::SetPos(rc, needInvalidate);
  if (!m_hwnd || !m_manager) return;
  // The child is inset by the text padding, scaled to the screen's DPI like the rest of the
  // layout.
  RECT pad = ScaleRect(m_textPadding);
  RECT r{rc.left + pad.left, rc.top + pad.top, rc.right - pad.right, rc.bottom - pad.bottom};
  if (!m_multiline) {
    const FontInfo* fi = m_manager->GetFontInfo(m_font);
    // A single-line child is one font line tall plus 2 and is centred vertically. For example,
    // with a rect from 0 to 30 and tmHeight 16, h is 18, top is (0+30-18)/2 = 6 and bottom is 24.
    int h = fi ? fi->tm.tmHeight + 2 : r.bottom - r.top;
    h = std::min<int>(h, r.bottom - r.top);
    r.top = (r.top + r.bottom - h) / 2;
    r.bottom = r.top + h;
  }
  // Width and height never go below 1, even when the padding is larger than the rect.
  SetWindowPos(m_hwnd, nullptr, r.left, r.top, std::max<LONG>(1, r.right - r.left), std::max<LONG>(1, r.bottom - r.top),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Edit::SetAttribute(const std::wstring& name, const std::wstring& value) {
  bool b;
  int i;
  DWORD col;
  // tipvalue and tipvaluecolor are accepted as other names for the prompt attributes. The
  // wantctrlreturn, rich, autovscroll and vscrollbar attributes are accepted and ignored, so they
  // never reach Label.
  if (IEquals(name, L"prompttext")) SetPromptText(value);
  else if (IEquals(name, L"prompttextcolor") || IEquals(name, L"tipvaluecolor")) { if (util::ParseColor(value, col)) SetPromptTextColor(col); }
  else if (IEquals(name, L"tipvalue")) SetPromptText(value);
  else if (IEquals(name, L"maxchar")) { if (util::ParseInt(value, i)) SetMaxChar(i); }
  else if (IEquals(name, L"password")) { if (util::ParseBool(value, b)) SetPasswordMode(b); }
  else if (IEquals(name, L"readonly")) { if (util::ParseBool(value, b)) SetReadOnly(b); }
  else if (IEquals(name, L"multiline")) { if (util::ParseBool(value, b)) m_multiline = b; }
  else if (IEquals(name, L"wantreturn")) { if (util::ParseBool(value, b)) m_wantReturn = b; }
  else if (IEquals(name, L"wanttab")) { if (util::ParseBool(value, b)) m_wantTab = b; }
  else if (IEquals(name, L"wantctrlreturn") || IEquals(name, L"rich") || IEquals(name, L"autovscroll") ||
           IEquals(name, L"vscrollbar")) { }
  else Label::SetAttribute(name, value);
}

void Edit::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case EventType::SetFocus:
      // Creation may have been deferred, so the first focus builds the child.
      if (!m_hwnd) CreateNative();
      UpdateNativeVisibility();
      // Skips the call when the child already has the Win32 focus, for example when a click put it
      // there and WM_SETFOCUS routed focus back here.
      if (m_hwnd && GetFocus() != m_hwnd) ::SetFocus(m_hwnd);
      Invalidate();
      if (m_manager) m_manager->SendNotify(this, L"setfocus");
      return;
    case EventType::KillFocus:
      // Copies the typed text back before the child is hidden, so m_text matches what the user
      // entered.
      if (m_hwnd) m_text = GetText();
      UpdateNativeVisibility();
      Invalidate();
      if (m_manager) m_manager->SendNotify(this, L"killfocus");
      return;
    case EventType::ButtonDown:
    case EventType::DoubleClick:
      if (IsEnabled()) SetFocus();
      return;
    case EventType::SetCursor:
      ::SetCursor(LoadCursor(nullptr, IDC_IBEAM));
      return;
    default:
      break;
  }
  Label::DoEvent(event);
}

void Edit::PaintText(HDC hdc) {
  if (!m_manager) return;
  // While the child is visible it draws its own text; painting here too would show the text twice.
  if (m_hwnd && IsWindowVisible(m_hwnd)) return;  // the native edit shows it
  std::wstring text = GetText();
  DWORD color;
  if (text.empty()) {
    if (m_prompt.empty()) return;
    text = m_prompt;
    color = m_promptColor;
  } else {
    // One '*' for each character, the same mask the child uses through EM_SETPASSWORDCHAR.
    if (m_password) text.assign(text.size(), L'*');
    // A colour of 0 means unset and falls back to the manager's default for the enabled state.
    color = IsEnabled() ? (m_textColor ? m_textColor : m_manager->GetDefaultTextColor())
                        : (m_disabledTextColor ? m_disabledTextColor : m_manager->GetDefaultDisabledColor());
  }
  RECT pad = ScaleRect(m_textPadding);
  RECT rc{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right, m_rcItem.bottom - pad.bottom};
  render::DrawText(hdc, m_manager, rc, text, color, m_font,
                   m_multiline ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS));
}

HBRUSH Edit::OnCtlColor(HDC hdc) {
  DWORD text = m_textColor ? m_textColor : (m_manager ? m_manager->GetDefaultTextColor() : 0xFF000000);
  DWORD bk = m_bkColor ? m_bkColor : 0xFFFFFFFF;
  ::SetTextColor(hdc, ToRef(text));
  ::SetBkColor(hdc, ToRef(bk));
  // The brush follows bkcolor changes made after the edit was first drawn.
  if (m_bkBrush && m_bkBrushColor != bk) m_bkBrush.Reset();
  if (!m_bkBrush) {
    m_bkBrush.Reset(CreateSolidBrush(ToRef(bk)));
    m_bkBrushColor = bk;
  }
  return m_bkBrush;
}

LRESULT Edit::OnNativeMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  // Copies are taken before any notification runs, so the final CallWindowProcW uses these locals
  // rather than members read after receivers have run.
  HWND self = m_hwnd;
  WNDPROC old = m_oldProc;
  switch (msg) {
    case WM_KEYDOWN:
      if (wParam == VK_RETURN && !m_wantReturn) {
        handled = true;
        if (m_manager) m_manager->SendNotify(this, L"return");
        return 0;
      }
      if (wParam == VK_TAB && !m_wantTab) {
        handled = true;
        // GetKeyState is negative while Shift is down, so Tab moves forward and Shift+Tab moves
        // back.
        if (m_manager && m_manager->IsTabCycling()) m_manager->SetNextTabControl(GetKeyState(VK_SHIFT) >= 0);
        return 0;
      }
      break;
    case WM_CHAR:
      // Enter and Tab are not taken as input in single-line mode.
      if ((wParam == L'\r' && !m_wantReturn) || (wParam == L'\t' && !m_wantTab)) return 0;
      break;
    case WM_SETFOCUS:
      // Focus given to the child directly, for instance by a click, is reported to the manager so
      // both agree on the focused control.
      if (m_manager && m_manager->GetFocus() != this) m_manager->SetFocus(this);
      break;
    case WM_GETDLGCODE:
      // Asks the dialog manager to pass every key, including Enter and Tab, to the child so the
      // checks above see them.
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    default:
      break;
  }
  return CallWindowProcW(old, self, msg, wParam, lParam);
}

}  // namespace skinkit
