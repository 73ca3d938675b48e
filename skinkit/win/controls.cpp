/*
 * Implements the basic skin-kit controls, each building on the one before. Label draws padded
 * text. Button adds hot, pushed and captured state bits, set from mouse and key events, and sends
 * "click" when activated. Option adds a selection that the paint manager's option groups keep to
 * one member per group. Progress draws a clamped value as a filled fraction, and Slider adds a
 * draggable, step-snapped thumb. Each SetAttribute parses its own layout names, ignores values
 * that fail to parse and passes other names to its base class; each paint override picks a colour
 * or image for the current state, falls back to its base, and every state change calls Invalidate
 * so the next paint shows it.
 */
#include "skinkit/win/controls.h"

#include <algorithm>
#include <cmath>

#include "common/win/scoped.h"
#include "skinkit/core/attr.h"
#include "skinkit/win/paint_manager.h"
#include "skinkit/win/render.h"
#include "skinkit/win/util.h"

namespace skinkit {

using util::IEquals;

// ---- Label -----------------------------------------------------------------
std::wstring Label::GetClass() const { return L"Label"; }
// Matches names case-insensitively, and both "Label" and "Text" cast to a Label; any other name
// goes to the base so "Control" still matches.
void* Label::GetInterface(const std::wstring& name) {
  if (IEquals(name, L"Label") || IEquals(name, L"Text")) return this;
  return Control::GetInterface(name);
}
void Label::SetTextStyle(UINT flags) { m_textStyle = flags; Invalidate(); }
void Label::SetTextColor(DWORD argb) { m_textColor = argb; Invalidate(); }
void Label::SetDisabledTextColor(DWORD argb) { m_disabledTextColor = argb; Invalidate(); }
void Label::SetFont(int index) { m_font = index; Invalidate(); }
// Padding is stored at 100 % and only scaled with ScaleRect when measuring or painting, so a DPI
// change needs no new value.
void Label::SetTextPadding(RECT rc) { m_textPadding = util::CutLayout(rc); Invalidate(); }
void Label::SetShowHtml(bool html) { m_showHtml = html; Invalidate(); }

void Label::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using namespace util;
  DWORD col;
  RECT rc;
  bool b;
  int i;
  if (IEquals(name, L"align")) {
    // ApplyAlign works on a copy of the flags, so m_textStyle changes only when the value is
    // accepted; the repaint is requested either way.
    unsigned f = m_textStyle;
    std::string v = ToUtf8(value);
    // "center" in align means horizontal centring.
    if (core::ApplyAlign(v, false, f)) m_textStyle = f;
    Invalidate();
  } else if (IEquals(name, L"valign")) {
    unsigned f = m_textStyle;
    if (core::ApplyAlign(ToUtf8(value), true, f)) m_textStyle = f;
    Invalidate();
  } else if (IEquals(name, L"textcolor")) {
    if (ParseColor(value, col)) SetTextColor(col);
  } else if (IEquals(name, L"disabledtextcolor")) {
    if (ParseColor(value, col)) SetDisabledTextColor(col);
  } else if (IEquals(name, L"font")) {
    if (ParseInt(value, i)) SetFont(i);
  } else if (IEquals(name, L"textpadding")) {
    if (ParseRect(value, rc)) SetTextPadding(rc);
  } else if (IEquals(name, L"endellipsis")) {
    // Only DT_END_ELLIPSIS changes here; every other style bit is kept.
    if (ParseBool(value, b)) m_textStyle = b ? (m_textStyle | DT_END_ELLIPSIS) : (m_textStyle & ~DT_END_ELLIPSIS);
  } else if (IEquals(name, L"wordwrap") || IEquals(name, L"multiline")) {
    if (ParseBool(value, b)) {
      // Word wrapping and single-line are kept exclusive: turning one on clears the other.
      // "multiline=false" forces DT_SINGLELINE, but "singleline=false" only clears it and does not
      // add DT_WORDBREAK.
      if (b) m_textStyle = (m_textStyle & ~DT_SINGLELINE) | DT_WORDBREAK;
      else m_textStyle = (m_textStyle & ~DT_WORDBREAK) | DT_SINGLELINE;
    }
  } else if (IEquals(name, L"singleline")) {
    if (ParseBool(value, b)) {
      if (b) m_textStyle = (m_textStyle & ~DT_WORDBREAK) | DT_SINGLELINE;
      else m_textStyle &= ~DT_SINGLELINE;
    }
  } else if (IEquals(name, L"showhtml")) {
    if (ParseBool(value, b)) SetShowHtml(b);
  } else if (IEquals(name, L"autocalcwidth")) {
    if (ParseBool(value, b)) m_autoCalcWidth = b;
  } else {
    Control::SetAttribute(name, value);
  }
}

// Height always comes from the base estimate. Width is replaced only with autocalcwidth, a manager
// and non-empty text: measured text width plus scaled left and right padding. For example, 80 px
// of text with padding 4,0,6,0 at 150 % gives 80 + 6 + 9 = 95.
SIZE Label::EstimateSize(SIZE available) {
  SIZE sz = Control::EstimateSize(available);
  if (m_autoCalcWidth && m_manager && !m_text.empty()) {
    const zq::ScopedGetDC dc(m_manager->GetPaintWindow());
    SIZE t = render::MeasureText(dc, m_manager, m_text, m_font, m_textStyle, 0, m_showHtml);
    RECT pad = ScaleRect(m_textPadding);
    sz.cx = t.cx + pad.left + pad.right;
  }
  return sz;
}

// Used by both Label and Button painting; "showhtml" chooses the markup renderer over plain text
// drawing.
void Label::DrawLabelText(HDC hdc, RECT rc, const std::wstring& text, DWORD color, int font, UINT style) {
  if (!m_manager || text.empty()) return;
  if (m_showHtml) render::DrawMarkupText(hdc, m_manager, rc, text, color, font, style);
  else render::DrawText(hdc, m_manager, rc, text, color, font, style);
}

void Label::PaintText(HDC hdc) {
  if (m_text.empty() || !m_manager) return;
  // A colour of 0 counts as unset and falls back to the manager's default, enabled or disabled, so
  // fully transparent black cannot be chosen as a text colour.
  DWORD color = IsEnabled() ? (m_textColor ? m_textColor : m_manager->GetDefaultTextColor())
                            : (m_disabledTextColor ? m_disabledTextColor : m_manager->GetDefaultDisabledColor());
  RECT pad = ScaleRect(m_textPadding);
  RECT rc{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right,
          m_rcItem.bottom - pad.bottom};
  DrawLabelText(hdc, rc, m_text, color, m_font, m_textStyle);
}

// ---- Button ------------------------------------------------------------------
Button::Button() { m_textStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }
std::wstring Button::GetClass() const { return L"Button"; }
void* Button::GetInterface(const std::wstring& name) {
  if (IEquals(name, L"Button")) return this;
  return Label::GetInterface(name);
}

// Refuses when disabled or hidden, including by a hidden ancestor. Returns true even without a
// manager, when no "click" can be sent; Option uses this result to decide whether to change its
// selection.
bool Button::Activate() {
  if (!IsEnabled() || !IsVisible()) return false;
  if (m_manager) m_manager->SendNotify(this, L"click");
  return true;
}

void Button::SetAttribute(const std::wstring& name, const std::wstring& value) {
  DWORD col;
  if (IEquals(name, L"normalimage")) SetNormalImage(value);
  else if (IEquals(name, L"hotimage")) SetHotImage(value);
  else if (IEquals(name, L"pushedimage")) SetPushedImage(value);
  else if (IEquals(name, L"focusedimage")) SetFocusedImage(value);
  else if (IEquals(name, L"disabledimage")) SetDisabledImage(value);
  else if (IEquals(name, L"foreimage")) SetForeImage(value);
  else if (IEquals(name, L"hotforeimage")) m_hotForeImage = value;
  else if (IEquals(name, L"hotbkcolor")) { if (util::ParseColor(value, col)) SetHotBkColor(col); }
  else if (IEquals(name, L"pushedbkcolor")) { if (util::ParseColor(value, col)) SetPushedBkColor(col); }
  else if (IEquals(name, L"hottextcolor")) { if (util::ParseColor(value, col)) SetHotTextColor(col); }
  else if (IEquals(name, L"pushedtextcolor")) { if (util::ParseColor(value, col)) SetPushedTextColor(col); }
  else Label::SetAttribute(name, value);
}

// With the mouse disabled, everything except KeyDown, SetFocus and KillFocus goes straight to
// Label, so keyboard activation and the focus repaint still work.
void Button::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() && event.Type != EventType::KeyDown && event.Type != EventType::SetFocus &&
      event.Type != EventType::KillFocus) {
    Label::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case EventType::SetFocus:
    case EventType::KillFocus:
      // Focus changes only repaint, because the focused image is chosen from IsFocused at paint
      // time.
      Invalidate();
      return;
    case EventType::KeyDown:
      // Space or Return activates on key down; other keys, or a disabled keyboard, fall through to
      // Label.
      if (IsKeyboardEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) {
        Activate();
        return;
      }
      break;
    case EventType::ButtonDown:
    case EventType::DoubleClick:
      // DoubleClick is handled as a second press, so a fast double click (down, up, double-click,
      // up) still yields two "click" notifications. Pressing outside the rectangle or while
      // disabled captures nothing.
      if (PtInRect(&m_rcItem, event.ptMouse) && IsEnabled()) {
        m_state |= kStatePushed | kStateCaptured;
        Invalidate();
      }
      return;
    case EventType::MouseMove:
      // While captured, the pushed bit follows whether the cursor is inside, so dragging out shows
      // the button released; a repaint happens only when the bits actually change.
      if (m_state & kStateCaptured) {
        UINT old = m_state;
        if (PtInRect(&m_rcItem, event.ptMouse)) m_state |= kStatePushed;
        else m_state &= ~kStatePushed;
        if (old != m_state) Invalidate();
      } else if (IsEnabled() && !(m_state & kStateHot) && PtInRect(&m_rcItem, event.ptMouse)) {
        // Enabled again while the mouse rests on it.
        m_state |= kStateHot;
        Invalidate();
      }
      return;
    case EventType::ButtonUp:
      if (m_state & kStateCaptured) {
        // Whether the release was inside is read before the bits are cleared; releasing outside
        // cancels the click.
        bool inside = PtInRect(&m_rcItem, event.ptMouse) != FALSE;
        m_state &= ~(kStatePushed | kStateCaptured);
        Invalidate();
        if (inside) Activate();
      }
      return;
    case EventType::MouseEnter:
      // Hot is set on enter only when enabled, but cleared on leave in any state.
      if (IsEnabled()) {
        m_state |= kStateHot;
        Invalidate();
      }
      return;
    case EventType::MouseLeave:
      if (m_state & kStateHot) {
        m_state &= ~kStateHot;
        Invalidate();
      }
      return;
    default:
      break;
  }
  Label::DoEvent(event);
}

// The pushed colour wins over the hot colour; while pushed with no pushed colour, the hot colour
// is used. When disabled, or with neither colour, the Label background is drawn.
void Button::PaintBkColor(HDC hdc) {
  if (IsEnabled()) {
    if ((m_state & kStatePushed) && m_pushedBkColor) {
      render::FillColor(hdc, m_rcItem, m_pushedBkColor);
      return;
    }
    if ((m_state & (kStateHot | kStatePushed)) && m_hotBkColor) {
      render::FillColor(hdc, m_rcItem, m_hotBkColor);
      return;
    }
  }
  Label::PaintBkColor(hdc);
}

// Image precedence: disabled image when disabled; otherwise pushed, then hot, while pushed; hot
// while hot; focused only when neither. Any empty slot leaves the normal image. The hot foreground
// image replaces the plain one while hot.
void Button::PaintStatusImage(HDC hdc) {
  const std::wstring* img = &m_normalImage;
  if (!IsEnabled()) {
    if (!m_disabledImage.empty()) img = &m_disabledImage;
  } else if (m_state & kStatePushed) {
    if (!m_pushedImage.empty()) img = &m_pushedImage;
    else if (!m_hotImage.empty()) img = &m_hotImage;
  } else if (m_state & kStateHot) {
    if (!m_hotImage.empty()) img = &m_hotImage;
  } else if (IsFocused() && !m_focusedImage.empty()) {
    img = &m_focusedImage;
  }
  if (!img->empty()) DrawImage(hdc, *img);
  if ((m_state & kStateHot) && !m_hotForeImage.empty()) DrawImage(hdc, m_hotForeImage);
  else if (!m_foreImage.empty()) DrawImage(hdc, m_foreImage);
}

void Button::PaintText(HDC hdc) {
  if (m_text.empty() || !m_manager) return;
  DWORD color;
  // Text colour precedence: disabled colour or manager default; then pushed; then hot; then
  // textcolor or manager default. A hot or pushed colour of 0 falls through to the next step.
  if (!IsEnabled()) color = m_disabledTextColor ? m_disabledTextColor : m_manager->GetDefaultDisabledColor();
  else if ((m_state & kStatePushed) && m_pushedTextColor) color = m_pushedTextColor;
  else if ((m_state & kStateHot) && m_hotTextColor) color = m_hotTextColor;
  else color = m_textColor ? m_textColor : m_manager->GetDefaultTextColor();
  RECT pad = ScaleRect(m_textPadding);
  RECT rc{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right,
          m_rcItem.bottom - pad.bottom};
  DrawLabelText(hdc, rc, m_text, color, m_font, m_textStyle);
}

// ---- Option / CheckBox ---------------------------------------------------
Option::~Option() {
  // Leaves the manager's group on destruction, so later group walks in Selected do not reach a
  // destroyed control.
  if (m_manager && !m_group.empty()) m_manager->RemoveOptionGroup(m_group, this);
}
std::wstring Option::GetClass() const { return L"Option"; }
void* Option::GetInterface(const std::wstring& name) {
  if (IEquals(name, L"Option")) return this;
  return Button::GetInterface(name);
}

void Option::SetManager(PaintManager* manager, Control* parent, bool init) {
  Button::SetManager(manager, parent, init);
  // Group membership is registered only once a manager exists; SetGroup before that just stores
  // the name.
  if (manager && !m_group.empty()) {
    manager->AddOptionGroup(m_group, this);
    if (m_selected) Selected(true, false);  // enforce one selected per group
  }
}

// Same name is a no-op. An empty name means no group, which makes Activate toggle instead of
// select.
void Option::SetGroup(const std::wstring& group) {
  if (group == m_group) return;
  if (m_manager && !m_group.empty()) m_manager->RemoveOptionGroup(m_group, this);
  m_group = group;
  if (m_manager && !m_group.empty()) m_manager->AddOptionGroup(m_group, this);
}

// Returns early when nothing changes, so repeated calls send no duplicate notifications. Selecting
// a grouped option first deselects every other selected member, passing on the same sendNotify, so
// their "selectchanged" goes out before this one's.
void Option::Selected(bool selected, bool sendNotify) {
  if (m_selected == selected) return;
  m_selected = selected;
  if (m_manager) {
    if (selected && !m_group.empty()) {
      if (auto* group = m_manager->GetOptionGroup(m_group)) {
        // The loop walks a copy, so if a handler reached through the nested calls changes the
        // group, the iteration is not disturbed.
        std::vector<Control*> members = *group;
        for (Control* c : members) {
          // Members that do not answer to "Option" are skipped; CheckBox answers through its base
          // chain.
          auto* o = static_cast<Option*>(c->GetInterface(L"Option"));
          if (o && o != this && o->IsSelected()) o->Selected(false, sendNotify);
        }
      }
    }
    // Accessibility gets a selection event only for grouped, radio-like options that are not check
    // boxes; a state-change event is raised for every change.
    if (selected && !m_group.empty() && !GetInterface(L"CheckBox"))
      m_manager->NotifyAccessible(EVENT_OBJECT_SELECTION, this);
    m_manager->NotifyAccessible(EVENT_OBJECT_STATECHANGE, this);
    if (sendNotify) m_manager->SendNotify(this, L"selectchanged");
  }
  Invalidate();
}

// The base sends "click" first and fails when disabled or hidden. A grouped option only selects,
// so clicking the selected one keeps it. An ungrouped option toggles.
bool Option::Activate() {
  if (!Button::Activate()) return false;
  if (!m_group.empty()) {
    if (!m_selected) Selected(true);
  } else {
    Selected(!m_selected);
  }
  return true;
}

void Option::SetAttribute(const std::wstring& name, const std::wstring& value) {
  bool b;
  DWORD col;
  // The "selected" attribute selects or deselects without sending "selectchanged".
  if (IEquals(name, L"selected")) { if (util::ParseBool(value, b)) Selected(b, false); }
  else if (IEquals(name, L"group")) SetGroup(value);
  else if (IEquals(name, L"selectedimage")) SetSelectedImage(value);
  else if (IEquals(name, L"selectedhotimage")) SetSelectedHotImage(value);
  else if (IEquals(name, L"selectedpushedimage")) m_selectedPushedImage = value;
  else if (IEquals(name, L"selectedforeimage")) m_selectedForeImage = value;
  else if (IEquals(name, L"selectedbkcolor")) { if (util::ParseColor(value, col)) SetSelectedBkColor(col); }
  else if (IEquals(name, L"selectedtextcolor")) { if (util::ParseColor(value, col)) SetSelectedTextColor(col); }
  else Button::SetAttribute(name, value);
}

// The selected background colour overrides every button state, including disabled.
void Option::PaintBkColor(HDC hdc) {
  if (m_selected && m_selectedBkColor) {
    render::FillColor(hdc, m_rcItem, m_selectedBkColor);
    return;
  }
  Button::PaintBkColor(hdc);
}

// Pushed and hot variants of the selected image are used only when enabled. If no selected image
// resolves, the Button images are painted instead. While selected, the selected foreground image
// takes priority over the plain one, and the hot foreground image is never used.
void Option::PaintStatusImage(HDC hdc) {
  if (m_selected) {
    const std::wstring* img = &m_selectedImage;
    if (IsEnabled() && (m_state & kStatePushed) && !m_selectedPushedImage.empty()) img = &m_selectedPushedImage;
    else if (IsEnabled() && (m_state & kStateHot) && !m_selectedHotImage.empty()) img = &m_selectedHotImage;
    if (!img->empty()) {
      DrawImage(hdc, *img);
      if (!m_selectedForeImage.empty()) DrawImage(hdc, m_selectedForeImage);
      else if (!m_foreImage.empty()) DrawImage(hdc, m_foreImage);
      return;
    }
  }
  Button::PaintStatusImage(hdc);
}

// The text colour is swapped for a moment, and hot and pushed are cleared, so Button::PaintText
// lands on the selected colour instead of a hot or pushed one. Both are restored before returning.
void Option::PaintText(HDC hdc) {
  if (m_selected && m_selectedTextColor && IsEnabled()) {
    DWORD saved = m_textColor;
    UINT state = m_state;
    m_textColor = m_selectedTextColor;
    m_state &= ~(kStateHot | kStatePushed);
    Button::PaintText(hdc);
    m_textColor = saved;
    m_state = state;
    return;
  }
  Button::PaintText(hdc);
}

std::wstring CheckBox::GetClass() const { return L"CheckBox"; }
// Adds only its own class name on top of Option.
void* CheckBox::GetInterface(const std::wstring& name) {
  if (IEquals(name, L"CheckBox")) return this;
  return Option::GetInterface(name);
}

// ---- Progress / Slider -------------------------------------------------------
std::wstring Progress::GetClass() const { return L"Progress"; }
void* Progress::GetInterface(const std::wstring& name) {
  if (IEquals(name, L"Progress")) return this;
  return Label::GetInterface(name);
}
// Clamps into [min, max]; for example, 150 with 0..100 becomes 100. An unchanged value triggers no
// repaint and no accessibility event.
void Progress::SetValue(int value) {
  value = std::max(m_min, std::min(value, m_max));
  if (value == m_value) return;
  m_value = value;
  Invalidate();
  if (m_manager) m_manager->NotifyAccessible(EVENT_OBJECT_VALUECHANGE, this);
}
// Raising min above max pushes max up, so 50 with max 20 gives 50..50 and the value is re-clamped.
// The extra Invalidate covers a fill fraction that changes while the value does not.
void Progress::SetMinValue(int v) {
  m_min = v;
  if (m_max < m_min) m_max = m_min;
  SetValue(m_value);
  Invalidate();
}
void Progress::SetMaxValue(int v) {
  m_max = v;
  if (m_min > m_max) m_min = m_max;
  SetValue(m_value);
  Invalidate();
}

void Progress::SetAttribute(const std::wstring& name, const std::wstring& value) {
  int i;
  bool b;
  DWORD col;
  if (IEquals(name, L"min")) { if (util::ParseInt(value, i)) SetMinValue(i); }
  else if (IEquals(name, L"max")) { if (util::ParseInt(value, i)) SetMaxValue(i); }
  else if (IEquals(name, L"value")) { if (util::ParseInt(value, i)) SetValue(i); }
  else if (IEquals(name, L"hor")) { if (util::ParseBool(value, b)) m_horizontal = b; }
  else if (IEquals(name, L"foreimage")) SetForeImage(value);
  else if (IEquals(name, L"forecolor")) { if (util::ParseColor(value, col)) m_foreColor = col; }
  else Label::SetAttribute(name, value);
}

// An empty range (min == max) draws nothing, which also avoids dividing by zero. For example, 25
// in 0..100 on a 200 px bar gives f = 0.25 and a 50 px fill. Vertical bars fill upward from the
// bottom.
void Progress::PaintStatusImage(HDC hdc) {
  if (m_max <= m_min) return;
  RECT fill = m_rcItem;
  // In double: min/max may span the whole int range.
  double f = (static_cast<double>(m_value) - m_min) / (static_cast<double>(m_max) - m_min);
  if (m_horizontal) fill.right = fill.left + static_cast<LONG>((m_rcItem.right - m_rcItem.left) * f + 0.5);
  else fill.top = fill.bottom - static_cast<LONG>((m_rcItem.bottom - m_rcItem.top) * f + 0.5);
  if (IsRectEmpty(&fill)) return;
  // Clipping to the filled part lets a foreground image laid over the whole control show only that
  // part; the saved DC brings the old clip back afterwards.
  const zq::ScopedSaveDC saved(hdc);
  IntersectClipRect(hdc, fill.left, fill.top, fill.right, fill.bottom);
  if (!m_foreImage.empty()) DrawImage(hdc, m_foreImage);
  else render::FillColor(hdc, fill, m_foreColor ? m_foreColor : 0xFF00BB5D);
}

std::wstring Slider::GetClass() const { return L"Slider"; }
void* Slider::GetInterface(const std::wstring& name) {
  if (IEquals(name, L"Slider")) return this;
  return Progress::GetInterface(name);
}

// The thumb's left edge travels over the width minus the thumb, so it stays inside the control.
// For example, 200 px wide, a 20 px thumb and value 50 of 0..100 give span 180 and left + 90.
// Vertically, min is at the bottom, and the thumb is centred across.
RECT Slider::GetThumbRect() const {
  SIZE t{Scale(m_thumbSize.cx), Scale(m_thumbSize.cy)};
  double f = m_max > m_min ? (static_cast<double>(m_value) - m_min) / (static_cast<double>(m_max) - m_min) : 0;
  RECT r;
  if (m_horizontal) {
    int span = (m_rcItem.right - m_rcItem.left) - t.cx;
    r.left = m_rcItem.left + static_cast<LONG>(span * f + 0.5);
    r.top = (m_rcItem.top + m_rcItem.bottom - t.cy) / 2;
  } else {
    int span = (m_rcItem.bottom - m_rcItem.top) - t.cy;
    r.left = (m_rcItem.left + m_rcItem.right - t.cx) / 2;
    r.top = m_rcItem.bottom - t.cy - static_cast<LONG>(span * f + 0.5);
  }
  r.right = r.left + t.cx;
  r.bottom = r.top + t.cy;
  return r;
}

// Inverse of GetThumbRect: the pointer is taken as the thumb's centre, hence the half-thumb
// offset. The fraction is clamped to 0..1 and snapped to whole steps from min. Final clamp
// example: 0..100, step 40, f = 1 gives floor(2.5 + 0.5) * 40 = 120, which becomes 100.
int Slider::ValueAt(POINT pt) const {
  SIZE t{Scale(m_thumbSize.cx), Scale(m_thumbSize.cy)};
  double f;
  if (m_horizontal) {
    int span = (m_rcItem.right - m_rcItem.left) - t.cx;
    f = span > 0 ? static_cast<double>(pt.x - m_rcItem.left - t.cx / 2) / span : 0;
  } else {
    int span = (m_rcItem.bottom - m_rcItem.top) - t.cy;
    f = span > 0 ? static_cast<double>(m_rcItem.bottom - pt.y - t.cy / 2) / span : 0;
  }
  f = std::max(0.0, std::min(1.0, f));
  double range = static_cast<double>(m_max) - m_min;
  double step = m_step > 0 ? m_step : 1;
  double snapped = m_min + std::floor(f * range / step + 0.5) * step;
  return static_cast<int>(std::max<double>(m_min, std::min<double>(snapped, m_max)));
}

void Slider::SetAttribute(const std::wstring& name, const std::wstring& value) {
  int i;
  SIZE sz;
  // A step of 0 or less is ignored and the old step kept.
  if (IEquals(name, L"step")) { if (util::ParseInt(value, i) && i > 0) m_step = i; }
  else if (IEquals(name, L"thumbimage")) m_thumbImage = value;
  else if (IEquals(name, L"thumbhotimage")) m_thumbHotImage = value;
  else if (IEquals(name, L"thumbpushedimage")) m_thumbPushedImage = value;
  else if (IEquals(name, L"thumbsize")) { if (util::ParseSize(value, sz)) m_thumbSize = util::CutLayout(sz); }
  else Progress::SetAttribute(name, value);
}

// A disabled or mouse-disabled slider passes every event, keys included, to Progress.
void Slider::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() || !IsEnabled()) {
    Progress::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case EventType::ButtonDown:
    case EventType::DoubleClick:
      if (PtInRect(&m_rcItem, event.ptMouse)) {
        // A press anywhere in the control jumps to the pointer and starts a drag; "valuechanged"
        // waits for the release.
        m_dragging = true;
        SetValue(ValueAt(event.ptMouse));
      }
      return;
    case EventType::MouseMove:
      if (m_dragging) {
        // During a drag, "movevaluechanged" is sent only when the snapped value actually moves.
        int v = ValueAt(event.ptMouse);
        if (v != m_value) {
          SetValue(v);
          if (m_manager) m_manager->SendNotify(this, L"movevaluechanged");
        }
      } else {
        // Outside a drag, only hovering over the thumb changes hot state, which drives the thumb's
        // hot image.
        RECT t = GetThumbRect();
        bool hot = PtInRect(&t, event.ptMouse) != FALSE;
        if (hot != m_thumbHot) {
          m_thumbHot = hot;
          Invalidate();
        }
      }
      return;
    case EventType::ButtonUp:
      if (m_dragging) {
        // Release settles on the pointer's value and always sends "valuechanged", even if the
        // value did not change.
        m_dragging = false;
        SetValue(ValueAt(event.ptMouse));
        Invalidate();
        if (m_manager) m_manager->SendNotify(this, L"valuechanged");
      }
      return;
    case EventType::MouseLeave:
      if (m_thumbHot) {
        m_thumbHot = false;
        Invalidate();
      }
      return;
    case EventType::KeyDown: {
      // Computed in long long so that adding a step near the int limits cannot overflow before the
      // clamp. "valuechanged" is sent even when already at a limit.
      long long v = m_value;
      if (event.chKey == VK_LEFT || event.chKey == VK_DOWN) v -= m_step;
      else if (event.chKey == VK_RIGHT || event.chKey == VK_UP) v += m_step;
      else break;
      SetValue(static_cast<int>(std::max<long long>(m_min, std::min<long long>(v, m_max))));
      if (m_manager) m_manager->SendNotify(this, L"valuechanged");
      return;
    }
    default:
      break;
  }
  Progress::DoEvent(event);
}

// The filled bar is drawn first so the thumb sits on top. Thumb image precedence: pushed while
// dragging, then hot, then normal; with no image, a built-in solid colour that differs when hot.
void Slider::PaintStatusImage(HDC hdc) {
  Progress::PaintStatusImage(hdc);
  RECT t = GetThumbRect();
  const std::wstring* img = &m_thumbImage;
  if (m_dragging && !m_thumbPushedImage.empty()) img = &m_thumbPushedImage;
  else if (m_thumbHot && !m_thumbHotImage.empty()) img = &m_thumbHotImage;
  if (!img->empty()) {
    DrawImage(hdc, *img, &t);
  } else {
    render::FillColor(hdc, t, m_thumbHot ? 0xFF0A84D8 : 0xFF1E90FF);
  }
}

}  // namespace skinkit
