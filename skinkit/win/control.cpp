/*
 * Implements the base Control that every widget builds on. Property setters either repaint the
 * control's own rectangle or ask the parent to lay out again, and they report name, show/hide and
 * state changes to the PaintManager for accessibility. SetAttribute turns layout-file name/value
 * pairs into those setter calls. Event runs the registered listeners and then DoEvent, which
 * passes mouse-button, wheel and unclaimed context-menu events up to the parent. DoPaint records
 * the visible part of the control and draws in a fixed order (background colour, background image,
 * status image, text, border), clipped to that part. SetManager with init runs DoInit once, and a
 * name is registered with the manager only after that.
 */
#include "skinkit/win/control.h"

#include <optional>

#include "common/win/scoped.h"
#include "skinkit/core/attr.h"
#include "skinkit/win/paint_manager.h"
#include "skinkit/win/render.h"
#include "skinkit/win/util.h"

namespace skinkit {

namespace {
// While alive, clips drawing to the control's rounded rectangle (borderround:
// avatars and panels with round corners show their background inside only).
class RoundClip {
 public:
  // Does nothing when either radius is zero or negative or the rectangle is empty, so
  // square-cornered controls pay no cost. Regions leave out their right and bottom edges, so the
  // +1 keeps the last row and column inside the clip.
  RoundClip(HDC hdc, const RECT& rc, SIZE radii) {
    if (radii.cx <= 0 || radii.cy <= 0 || rc.right <= rc.left || rc.bottom <= rc.top) return;
    const zq::ScopedRegion rgn(CreateRoundRectRgn(rc.left, rc.top, rc.right + 1, rc.bottom + 1, radii.cx, radii.cy));
    if (!rgn) return;
    // The DC is saved before the clip is narrowed, so destroying this object puts the previous
    // clip back once the caller's scope ends.
    saved_.emplace(hdc);
    // RGN_AND intersects with the clip already set (for example the paint rectangle from DoPaint),
    // so the round clip can only narrow it.
    ExtSelectClipRgn(hdc, rgn, RGN_AND);  // the DC keeps a copy of the region
  }

 private:
  // Stays empty when no clip was applied, so there is nothing to restore.
  std::optional<zq::ScopedSaveDC> saved_;  // the DC as it was, when clipped
};
}  // namespace

Control::Control() = default;

Control::~Control() {
  if (m_manager) m_manager->ReapObjects(this);
}

std::wstring Control::GetClass() const { return L"Control"; }

void* Control::GetInterface(const std::wstring& name) {
  if (util::IEquals(name, L"Control")) return this;
  return nullptr;
}

void Control::SetName(const std::wstring& name) {
  // The old name is dropped before the new one is stored. Before Init the new name is kept but not
  // registered with the manager.
  if (name == m_name) return;
  if (m_manager) m_manager->UnnameControl(this);
  m_name = name;
  if (m_manager && m_inited) m_manager->NameControl(this);
}

void Control::SetText(const std::wstring& text) {
  if (m_text == text) return;
  m_text = text;
  Invalidate();
  if (m_manager) {
    m_manager->NotifyAccessible(EVENT_OBJECT_NAMECHANGE, this);
    // A list row is named by the texts inside it.
    for (Control* p = m_parent; p; p = p->m_parent)
      if (p->GetInterface(L"ListContainerElement") || !p->m_accRole.empty())
        m_manager->NotifyAccessible(EVENT_OBJECT_NAMECHANGE, p);
  }
}

void Control::SetAccessibleName(const std::wstring& name) {
  if (m_accName == name) return;
  m_accName = name;
  if (m_manager) m_manager->NotifyAccessible(EVENT_OBJECT_NAMECHANGE, this);
}

bool Control::IsVisible() const {
  // One hidden ancestor is enough to make this control count as invisible, even though its own
  // flag is set.
  for (const Control* c = this; c; c = c->m_parent)
    if (!c->m_visible) return false;
  return true;
}

void Control::SetVisible(bool visible) {
  if (m_visible == visible) return;
  // Only focus held by this control itself is cleared. Focus held by a child of a hidden container
  // is not checked here.
  bool wasFocused = !visible && m_manager && m_manager->GetFocus() &&
                    (m_manager->GetFocus() == this);
  m_visible = visible;
  if (wasFocused) m_manager->SetFocus(nullptr);
  NeedParentUpdate();
  if (m_manager) m_manager->NotifyAccessible(visible ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE, this);
}

bool Control::IsEnabled() const { return m_enabled; }

void Control::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  if (!enabled && m_manager && m_manager->GetFocus() == this) m_manager->SetFocus(nullptr);
  Invalidate();
  if (m_manager) m_manager->NotifyAccessible(EVENT_OBJECT_STATECHANGE, this);
}

bool Control::IsFocused() const { return m_manager && m_manager->GetFocus() == this; }

void Control::SetFocus() {
  if (m_manager) m_manager->SetFocus(this);
}

void Control::SetFloat(bool f) {
  if (m_float == f) return;
  m_float = f;
  NeedParentUpdate();
}

void Control::SetPos(RECT rc, bool needInvalidate) {
  // A reversed rectangle collapses to zero size. For example {10,0,5,0} becomes {10,0,10,0}.
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  RECT old = m_rcItem;
  m_rcItem = rc;
  m_updateNeeded = false;
  // Both the old and the new rectangle are repainted, so the area the control moved away from is
  // redrawn too.
  if (needInvalidate && m_manager && !EqualRect(&old, &rc)) {
    m_manager->Invalidate(old);
    m_manager->Invalidate(rc);
  }
}

void Control::SetFixedWidth(int cx) {
  // Negative or unchanged values are ignored after CutLayout, so a bad width leaves the previous
  // one in place.
  cx = util::CutLayout(cx);
  if (cx < 0 || m_fixedW == cx) return;
  m_fixedW = cx;
  NeedParentUpdate();
}
void Control::SetFixedHeight(int cy) {
  cy = util::CutLayout(cy);
  if (cy < 0 || m_fixedH == cy) return;
  m_fixedH = cy;
  NeedParentUpdate();
}
// Negative limits clamp to 0 instead of being ignored, and the parent is asked to lay out again
// even if nothing changed.
void Control::SetMinWidth(int cx) { m_minW = cx < 0 ? 0 : util::CutLayout(cx); NeedParentUpdate(); }
void Control::SetMaxWidth(int cx) { m_maxW = cx < 0 ? 0 : util::CutLayout(cx); NeedParentUpdate(); }
void Control::SetMinHeight(int cy) { m_minH = cy < 0 ? 0 : util::CutLayout(cy); NeedParentUpdate(); }
void Control::SetMaxHeight(int cy) { m_maxH = cy < 0 ? 0 : util::CutLayout(cy); NeedParentUpdate(); }

void Control::SetFloatPos(RECT rc) {
  m_floatPos = util::CutLayout(rc);
  NeedParentUpdate();
}

void Control::SetPadding(RECT rc) {
  m_padding = util::CutLayout(rc);
  NeedParentUpdate();
}

void Control::SetBkColor(DWORD argb) {
  if (m_bkColor == argb) return;
  m_bkColor = argb;
  Invalidate();
}

void Control::SetBkImage(const std::wstring& descriptor) {
  if (m_bkImage == descriptor) return;
  m_bkImage = descriptor;
  Invalidate();
}

void Control::SetBorderColor(DWORD argb) { m_borderColor = argb; Invalidate(); }
void Control::SetFocusBorderColor(DWORD argb) { m_focusBorderColor = argb; Invalidate(); }
void Control::SetBorderSize(int width) { m_borderSize = width < 0 ? 0 : util::CutLayout(width); Invalidate(); }
void Control::SetBorderRound(SIZE radii) { m_borderRound = util::CutLayout(radii); Invalidate(); }

void Control::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using namespace util;
  RECT rc;
  SIZE sz;
  DWORD col;
  bool b;
  int i;
  // A value that fails to parse leaves the control unchanged.
  if (IEquals(name, L"pos")) {
    if (ParseRect(value, rc)) {
      rc = CutLayout(rc);
      m_floatPos = rc;
      // pos also supplies the fixed size when its width or height is positive. For example
      // "10,20,110,60" gives width 100 and height 40, while "10,20,10,20" keeps the previous fixed
      // size.
      m_fixedW = rc.right - rc.left > 0 ? rc.right - rc.left : m_fixedW;
      m_fixedH = rc.bottom - rc.top > 0 ? rc.bottom - rc.top : m_fixedH;
      NeedParentUpdate();
    }
  } else if (IEquals(name, L"float")) {
    core::Anchors a;
    // float takes either a boolean, which turns anchoring off, or an anchor list, which stores the
    // four anchors and makes the control float.
    if (ParseBool(value, b)) {
      m_anchored = false;
      SetFloat(b);
    } else if (core::ParseAnchors(ToUtf8(value), a)) {
      m_anchored = true;
      m_anchors[0] = a.left;
      m_anchors[1] = a.top;
      m_anchors[2] = a.right;
      m_anchors[3] = a.bottom;
      // Clearing m_float first makes SetFloat(true) see a change, so the parent lays out again
      // even when the control was already floating.
      m_float = false;
      SetFloat(true);
    }
  } else if (IEquals(name, L"padding")) {
    if (ParseRect(value, rc)) SetPadding(rc);
  } else if (IEquals(name, L"width")) {
    if (ParseInt(value, i)) SetFixedWidth(i);
  } else if (IEquals(name, L"height")) {
    if (ParseInt(value, i)) SetFixedHeight(i);
  } else if (IEquals(name, L"minwidth")) {
    if (ParseInt(value, i)) SetMinWidth(i);
  } else if (IEquals(name, L"maxwidth")) {
    if (ParseInt(value, i)) SetMaxWidth(i);
  } else if (IEquals(name, L"minheight")) {
    if (ParseInt(value, i)) SetMinHeight(i);
  } else if (IEquals(name, L"maxheight")) {
    if (ParseInt(value, i)) SetMaxHeight(i);
  } else if (IEquals(name, L"name")) {
    SetName(value);
  } else if (IEquals(name, L"text")) {
    SetText(value);
  } else if (IEquals(name, L"tooltip")) {
    SetToolTip(value);
  } else if (IEquals(name, L"accname")) {
    SetAccessibleName(value);
  } else if (IEquals(name, L"accrole")) {
    SetAccessibleRole(value);
  } else if (IEquals(name, L"userdata")) {
    SetUserData(value);
  } else if (IEquals(name, L"visible")) {
    if (ParseBool(value, b)) SetVisible(b);
  } else if (IEquals(name, L"enabled")) {
    if (ParseBool(value, b)) SetEnabled(b);
  } else if (IEquals(name, L"mouse")) {
    if (ParseBool(value, b)) SetMouseEnabled(b);
  } else if (IEquals(name, L"keyboard")) {
    if (ParseBool(value, b)) SetKeyboardEnabled(b);
  } else if (IEquals(name, L"menu")) {
    if (ParseBool(value, b)) m_contextMenu = b;
  } else if (IEquals(name, L"bkcolor") || IEquals(name, L"bkcolor1")) {
    if (ParseColor(value, col)) SetBkColor(col);
  } else if (IEquals(name, L"bkcolor2")) {
    if (ParseColor(value, col)) { m_bkColor2 = col; Invalidate(); }
  } else if (IEquals(name, L"bkimage")) {
    SetBkImage(value);
  } else if (IEquals(name, L"bordercolor")) {
    if (ParseColor(value, col)) SetBorderColor(col);
  } else if (IEquals(name, L"focusbordercolor")) {
    if (ParseColor(value, col)) SetFocusBorderColor(col);
  } else if (IEquals(name, L"bordersize")) {
    if (ParseInt(value, i)) SetBorderSize(i);
  } else if (IEquals(name, L"borderround")) {
    if (ParseSize(value, sz)) SetBorderRound(sz);
  } else if (IEquals(name, L"cursor")) {
    m_cursor = value;
  }
  // Unknown attributes are ignored so newer layouts load in older kits.
}

void Control::ApplyAttributeList(const std::wstring& list) {
  core::AttrList attrs;
  // A list that fails to parse applies none of its pairs. Otherwise the pairs are applied in the
  // order they were parsed.
  if (!core::ParseAttributeList(util::ToUtf8(list), attrs)) return;
  for (auto& [k, v] : attrs) SetAttribute(util::ToWide(k), util::ToWide(v));
}

void Control::SetManager(PaintManager* manager, Control* parent, bool init) {
  m_manager = manager;
  m_parent = parent;
  // Init runs only with init set and a non-null manager. Its m_inited guard keeps DoInit to a
  // single call when the control is attached again.
  if (init && manager) Init();
}

void Control::Init() {
  if (m_inited) return;
  m_inited = true;
  DoInit();
}

void Control::Invalidate() {
  if (m_manager) m_manager->Invalidate(m_rcItem);
}

void Control::NeedUpdate() {
  // Flags this control and the manager for layout and repaints the current rectangle. A control
  // without a parent ends up here from NeedParentUpdate.
  m_updateNeeded = true;
  if (m_manager) {
    m_manager->NeedUpdate();
    m_manager->Invalidate(m_rcItem);
  }
}

void Control::NeedParentUpdate() {
  if (m_parent) m_parent->NeedUpdate();
  else NeedUpdate();
}

// Ignores the available size and returns the fixed width and height, scaled through the manager.
SIZE Control::EstimateSize(SIZE) { return SIZE{Scale(m_fixedW), Scale(m_fixedH)}; }

void Control::Event(TEventUI& event) {
  // Listeners run in order and empty slots are skipped. The first listener that returns false
  // stops the rest and DoEvent.
  for (auto& listener : OnEvent)
    if (listener && !listener(event)) return;
  DoEvent(event);
}

void Control::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case EventType::SetCursor:
      ::SetCursor(::LoadCursor(nullptr, util::IEquals(m_cursor, L"hand") ? IDC_HAND
                                        : util::IEquals(m_cursor, L"ibeam") ? IDC_IBEAM : IDC_ARROW));
      return;
    case EventType::SetFocus:
    case EventType::KillFocus:
      Invalidate();
      return;
    case EventType::ContextMenu:
      // A context menu is claimed only when menu="true" and the control is enabled. Otherwise it
      // goes up to the parent below.
      if (m_contextMenu && IsEnabled()) {
        if (m_manager) m_manager->SendNotify(this, L"menu", event.wParam, event.lParam);
        return;
      }
      break;
    default:
      break;
  }
  // Mouse wheel and unclaimed context menus go up to the parent (scrolling
  // containers, lists).
  // Plain controls inside list rows pass clicks to the row as well.
  if (m_parent && (event.Type == EventType::ScrollWheel || event.Type == EventType::ContextMenu ||
                   event.Type == EventType::ButtonDown || event.Type == EventType::ButtonUp ||
                   event.Type == EventType::DoubleClick))
    m_parent->DoEvent(event);
}

bool Control::DoPaint(HDC hdc, const RECT& rcPaint, Control*) {
  // m_rcPaint keeps the visible part of the control for PaintBkImage and DrawImage. With no
  // overlap nothing is drawn and the method still returns true.
  if (!IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem)) return true;
  // Restoring the DC at the end of scope undoes this clip and any clip the paint steps add.
  const zq::ScopedSaveDC saved(hdc);
  IntersectClipRect(hdc, m_rcPaint.left, m_rcPaint.top, m_rcPaint.right, m_rcPaint.bottom);
  PaintBkColor(hdc);
  PaintBkImage(hdc);
  PaintStatusImage(hdc);
  PaintText(hdc);
  PaintBorder(hdc);
  return true;
}

void Control::PaintBkColor(HDC hdc) {
  RoundClip round(hdc, m_rcItem, SIZE{Scale(m_borderRound.cx), Scale(m_borderRound.cy)});
  // The gradient is used only when both colours are non-zero, running from bkcolor at the top to
  // bkcolor2 at the bottom. Each 8-bit channel moves into the high byte of COLOR16; for example a
  // red channel of 0x33 becomes 0x3300.
  if (m_bkColor2 && m_bkColor) {
    // Two-colour background: vertical gradient.
    TRIVERTEX v[2] = {
        {m_rcItem.left, m_rcItem.top, static_cast<COLOR16>(((m_bkColor >> 16) & 0xFF) << 8),
         static_cast<COLOR16>(((m_bkColor >> 8) & 0xFF) << 8), static_cast<COLOR16>((m_bkColor & 0xFF) << 8), 0xFF00},
        {m_rcItem.right, m_rcItem.bottom, static_cast<COLOR16>(((m_bkColor2 >> 16) & 0xFF) << 8),
         static_cast<COLOR16>(((m_bkColor2 >> 8) & 0xFF) << 8), static_cast<COLOR16>((m_bkColor2 & 0xFF) << 8),
         0xFF00}};
    GRADIENT_RECT g{0, 1};
    GradientFill(hdc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
    return;
  }
  render::FillColor(hdc, m_rcItem, m_bkColor);
}

void Control::PaintBkImage(HDC hdc) {
  if (m_bkImage.empty()) return;
  RoundClip round(hdc, m_rcItem, SIZE{Scale(m_borderRound.cx), Scale(m_borderRound.cy)});
  render::DrawImage(hdc, m_manager, m_rcItem, m_rcPaint, m_bkImage);
}

void Control::PaintStatusImage(HDC) {}
void Control::PaintText(HDC) {}

void Control::PaintBorder(HDC hdc) {
  // The focus colour replaces the border colour only while the control has focus and that colour
  // is non-zero. A zero size or zero colour draws no border.
  DWORD color = (IsFocused() && m_focusBorderColor) ? m_focusBorderColor : m_borderColor;
  if (m_borderSize > 0 && color)
    render::DrawBorder(hdc, m_rcItem, color, Scale(m_borderSize),
                       SIZE{Scale(m_borderRound.cx), Scale(m_borderRound.cy)});
}

Control* Control::FindControl(const std::function<Control*(Control*)>& proc, UINT flags) {
  // Each filter flag must pass before proc chooses the result. kFindVisible checks ancestors
  // through IsVisible.
  if ((flags & kFindVisible) && !IsVisible()) return nullptr;
  if ((flags & kFindEnabled) && !IsEnabled()) return nullptr;
  if ((flags & kFindHitTest) && !m_mouse) return nullptr;
  return proc(this);
}

Control* Control::FindControlAt(POINT pt) {
  // Unlike FindControl, only the control's own visible flag is checked here. A point inside a
  // control whose mouse input is off still returns null.
  if (!m_visible || !PtInRect(&m_rcItem, pt)) return nullptr;
  return m_mouse ? this : nullptr;
}

bool Control::DrawImage(HDC hdc, const std::wstring& descriptor, const RECT* dest) {
  const RECT& rc = dest ? *dest : m_rcItem;
  // Uses the rectangle from the last DoPaint. If that is empty, as before the first paint, the
  // whole destination is used.
  RECT paint = m_rcPaint;
  if (IsRectEmpty(&paint)) paint = rc;
  return render::DrawImage(hdc, m_manager, rc, paint, descriptor);
}

// Without a manager, values pass through unscaled.
int Control::Scale(int v) const { return m_manager ? m_manager->Scale(v) : v; }

RECT Control::ScaleRect(RECT rc) const { return m_manager ? m_manager->ScaleRect(rc) : rc; }

}  // namespace skinkit
