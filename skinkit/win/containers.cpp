/*
 * Holds an ordered list of child controls and lays them out, scrolls them, paints them and
 * hit-tests them. SetPos hands the children's sizes and flags to core::LayoutChildren, reserves
 * room for a vertical scroll bar when content overflows, and recomputes the scroll range before
 * placing each visible child. The vertical bar is drawn and driven by the container itself, and
 * each change of scroll position triggers a fresh layout. Painting and hit testing both treat
 * floating children as lying above flow children. TabLayout keeps exactly one item shown, tracked
 * in m_curSel, with a pending index for a selection named before its item exists.
 */
#include "skinkit/win/containers.h"

#include <algorithm>

#include "common/win/scoped.h"
#include "skinkit/core/layout.h"
#include "skinkit/win/paint_manager.h"
#include "skinkit/win/render.h"
#include "skinkit/win/util.h"

namespace skinkit {

using util::IEquals;

// The list is swapped out first, so m_items is already empty while children are destroyed.
// Children are deleted only when m_autoDestroy is set.
Container::~Container() {
  std::vector<Control*> items;
  items.swap(m_items);
  if (m_autoDestroy)
    for (Control* c : items) delete c;
}

std::wstring Container::GetClass() const { return L"Container"; }
// Derived classes answer their own name and then defer here, which lets callers test for a
// capability by name.
void* Container::GetInterface(const std::wstring& name) {
  if (IEquals(name, L"Container")) return this;
  return Control::GetInterface(name);
}

Control* Container::GetItemAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_items[index];
}

int Container::GetItemIndex(Control* child) const {
  auto it = std::find(m_items.begin(), m_items.end(), child);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// The index is a position after removal: moving A in [A,B,C] to 2 erases it to get [B,C], then
// inserts to get [B,C,A]. Index must be below the count.
bool Container::SetItemIndex(Control* child, int index) {
  int cur = GetItemIndex(child);
  if (cur < 0 || index < 0 || index >= GetCount()) return false;
  m_items.erase(m_items.begin() + cur);
  m_items.insert(m_items.begin() + index, child);
  NeedUpdate();
  return true;
}

bool Container::Add(Control* child) { return AddAt(child, GetCount()); }

// Index may equal the count, which appends. A null child or an out-of-range index is rejected, and
// the caller keeps the child. Without a manager the child only gets this as its parent.
bool Container::AddAt(Control* child, int index) {
  if (!child || index < 0 || index > GetCount()) return false;
  m_items.insert(m_items.begin() + index, child);
  if (m_manager) m_manager->InitControls(child, this);
  else child->SetManager(nullptr, this, false);
  NeedUpdate();
  return true;
}

bool Container::Remove(Control* child, bool doNotDestroy) {
  int idx = GetItemIndex(child);
  if (idx < 0) return false;
  // This qualified call skips any derived RemoveAt.
  return Container::RemoveAt(idx, doNotDestroy);
}

// doNotDestroy, or a container without m_autoDestroy, hands the removed child back to the caller.
// ReapObjects runs before any release.
bool Container::RemoveAt(int index, bool doNotDestroy) {
  Control* c = GetItemAt(index);
  if (!c) return false;
  m_items.erase(m_items.begin() + index);
  if (m_manager) m_manager->ReapObjects(c);
  if (m_autoDestroy && !doNotDestroy) {
    if (m_manager) m_manager->ReleaseControl(c);  // may be the control whose handler is running
    else delete c;
  }
  NeedUpdate();
  return true;
}

// The list is swapped out before teardown, and the scroll position resets to zero without a
// notification.
void Container::RemoveAll() {
  std::vector<Control*> items;
  items.swap(m_items);
  for (Control* c : items) {
    if (m_manager) m_manager->ReapObjects(c);
    if (m_autoDestroy) {
      if (m_manager) m_manager->ReleaseControl(c);
      else delete c;
    }
  }
  m_scrollPos = SIZE{0, 0};
  NeedUpdate();
}

void Container::SetInset(RECT rc) {
  // Inset and padding are stored unscaled; layout applies Scale to them each time.
  m_inset = util::CutLayout(rc);
  NeedUpdate();
}

void Container::SetChildPadding(int padding) {
  m_childPadding = util::CutLayout(padding);
  NeedUpdate();
}

void Container::EnableScrollBar(bool vertical, bool horizontal) {
  m_vscroll = vertical;
  m_hscroll = horizontal;
  NeedUpdate();
}

// The position is clamped to 0..range, and an unchanged position does nothing. The notification
// carries only a direction: the vertical change, or the horizontal one if the vertical did not
// change. For example, (0,40)→(0,10) sends SB_LINEUP.
void Container::SetScrollPos(SIZE pos, bool sendNotify) {
  pos.cx = std::max<LONG>(0, std::min<LONG>(pos.cx, m_scrollRange.cx));
  pos.cy = std::max<LONG>(0, std::min<LONG>(pos.cy, m_scrollRange.cy));
  if (pos.cx == m_scrollPos.cx && pos.cy == m_scrollPos.cy) return;
  int dy = pos.cy - m_scrollPos.cy;
  SIZE old = m_scrollPos;
  m_scrollPos = pos;
  SetPos(m_rcItem, false);
  Invalidate();
  if (dy == 0) dy = pos.cx - old.cx;
  if (sendNotify && m_manager) m_manager->SendNotify(this, L"scroll", dy > 0 ? SB_LINEDOWN : SB_LINEUP);
}

// A step of zero or less falls back to 30 before scaling.
static int LineStep(const Container* c, int step) { return step > 0 ? c->Scale(step) : c->Scale(30); }

void Container::LineUp() { SetScrollPos(SIZE{m_scrollPos.cx, m_scrollPos.cy - LineStep(this, m_scrollStep)}); }
void Container::LineDown() { SetScrollPos(SIZE{m_scrollPos.cx, m_scrollPos.cy + LineStep(this, m_scrollStep)}); }
void Container::PageUp() {
  // A page is the item height less the vertical inset, never less than one line. For example,
  // height 300 with inset 10+10 gives 280 when Scale leaves values unchanged.
  int page = std::max<int>(LineStep(this, m_scrollStep), (m_rcItem.bottom - m_rcItem.top) - Scale(m_inset.top + m_inset.bottom));
  SetScrollPos(SIZE{m_scrollPos.cx, m_scrollPos.cy - page});
}
void Container::PageDown() {
  int page = std::max<int>(LineStep(this, m_scrollStep), (m_rcItem.bottom - m_rcItem.top) - Scale(m_inset.top + m_inset.bottom));
  SetScrollPos(SIZE{m_scrollPos.cx, m_scrollPos.cy + page});
}
void Container::LineLeft() { SetScrollPos(SIZE{m_scrollPos.cx - LineStep(this, m_scrollStep), m_scrollPos.cy}); }
void Container::LineRight() { SetScrollPos(SIZE{m_scrollPos.cx + LineStep(this, m_scrollStep), m_scrollPos.cy}); }
void Container::HomeUp() { SetScrollPos(SIZE{m_scrollPos.cx, 0}); }
void Container::EndDown() { SetScrollPos(SIZE{m_scrollPos.cx, m_scrollRange.cy}); }

// Scrolls by the least amount that brings the child's edge to the view's edge, checking the top
// first. For example, view top 100 and child top 70 scrolls up 30. This relies on the child's
// current position, so layout must be up to date.
void Container::EnsureVisible(Control* child) {
  if (!child || !m_vscroll) return;
  RECT inset = ScaleRect(m_inset);
  int viewTop = m_rcItem.top + inset.top, viewBottom = m_rcItem.bottom - inset.bottom;
  RECT rc = child->GetPos();
  if (rc.top < viewTop) SetScrollPos(SIZE{m_scrollPos.cx, m_scrollPos.cy - (viewTop - rc.top)});
  else if (rc.bottom > viewBottom) SetScrollPos(SIZE{m_scrollPos.cx, m_scrollPos.cy + (rc.bottom - viewBottom)});
}

void Container::SetVisible(bool visible) {
  // The walk goes from the focused control through its parents; a match includes this container
  // itself.
  if (!visible && m_manager && m_manager->GetFocus()) {
    // Focus inside a hidden subtree would receive keys it cannot show.
    for (Control* c = m_manager->GetFocus(); c; c = c->GetParent())
      if (c == this) {
        m_manager->SetFocus(nullptr);
        break;
      }
  }
  Control::SetVisible(visible);
}

void Container::SetEnabled(bool enabled) { Control::SetEnabled(enabled); }

// With no children, the range becomes zero and layout is skipped; m_scrollPos is left as it is.
void Container::SetPos(RECT rc, bool needInvalidate) {
  Control::SetPos(rc, needInvalidate);
  if (m_items.empty()) {
    m_scrollRange = SIZE{0, 0};
    return;
  }
  LayoutChildren(rc);
}

SIZE Container::LayoutChildren(RECT rc) {
  core::LayoutParams params;
  // Interfaces are tested in this order because a derived layout also answers Container's name; a
  // class that matches none overlays its children.
  if (GetInterface(L"TabLayout")) params.kind = core::LayoutKind::Tab;
  else if (GetInterface(L"VerticalLayout")) params.kind = core::LayoutKind::Vertical;
  else if (GetInterface(L"HorizontalLayout")) params.kind = core::LayoutKind::Horizontal;
  else params.kind = core::LayoutKind::Overlay;
  RECT inset = ScaleRect(m_inset);
  params.inset = core::Rect{inset.left, inset.top, inset.right, inset.bottom};
  params.childPadding = Scale(m_childPadding);
  params.scrollV = m_vscroll;
  params.scrollH = m_hscroll;
  if (params.kind == core::LayoutKind::Tab) {
    // Selection is the last item that is visible itself, or -1 when none is.
    params.selected = -1;
    for (size_t i = 0; i < m_items.size(); ++i)
      if (m_items[i]->IsOwnVisible()) params.selected = static_cast<int>(i);
  }
  // Each call re-estimates every child against the given area. Anchored children have no wanted
  // size. A maximum of 99999 means unbounded and is not scaled, so scaling cannot push it past the
  // marker.
  auto build = [&](int availW, int availH) {
    std::vector<core::LayoutItem> items;
    for (Control* c : m_items) {
      core::LayoutItem it;
      it.visible = c->IsOwnVisible();
      it.floating = c->IsFloat();
      RECT fp = c->ScaleRect(c->GetFloatPos());
      it.floatPos = core::Rect{fp.left, fp.top, fp.right, fp.bottom};
      double anchors[4];
      if (c->GetFloatAnchors(anchors)) {
        it.anchored = true;
        it.anchors = core::Anchors{anchors[0], anchors[1], anchors[2], anchors[3]};
      }
      SIZE want = c->EstimateSize(SIZE{availW, availH});
      it.want = it.anchored ? core::Size{} : core::Size{want.cx, want.cy};
      it.minW = c->Scale(c->GetMinWidth());
      it.minH = c->Scale(c->GetMinHeight());
      it.maxW = c->GetMaxWidth() >= 99999 ? 99999 : c->Scale(c->GetMaxWidth());
      it.maxH = c->GetMaxHeight() >= 99999 ? 99999 : c->Scale(c->GetMaxHeight());
      RECT pad = c->ScaleRect(c->GetPadding());
      it.padding = core::Rect{pad.left, pad.top, pad.right, pad.bottom};
      items.push_back(it);
    }
    return items;
  };
  core::Rect area{rc.left, rc.top, rc.right, rc.bottom};
  int viewH = std::max(0, static_cast<int>(area.Height() - inset.top - inset.bottom));
  params.scroll = core::Size{m_scrollPos.cx, m_scrollPos.cy};
  auto items = build(area.Width(), area.Height());
  core::LayoutResult res = core::LayoutChildren(area, params, items);
  // There is one retry only. The bar's width comes off the right edge: a 200-wide area with bar
  // size 8 lays out in 192.
  if (m_vscroll && res.content.cy > viewH) {
    // Content overflows: make room for the bar and lay out again.
    area.right -= Scale(m_scrollBarSize);
    items = build(area.Width(), area.Height());
    res = core::LayoutChildren(area, params, items);
  }
  // The original rc is passed, not the narrowed area, so the horizontal range is measured against
  // the full width.
  ProcessScrollBar(rc, res.content.cx, res.content.cy);
  if (m_scrollPos.cy != params.scroll.cy || m_scrollPos.cx != params.scroll.cx) {
    // The range shrank below the position: lay out at the clamped position.
    params.scroll = core::Size{m_scrollPos.cx, m_scrollPos.cy};
    res = core::LayoutChildren(area, params, items);
  }
  // items shares indexes with m_items. Hidden children keep their previous positions.
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (!items[i].visible) continue;
    const core::Rect& r = res.rects[i];
    m_items[i]->SetPos(RECT{r.left, r.top, r.right, r.bottom}, false);
  }
  return SIZE{res.content.cx, res.content.cy};
}

// The range is content minus view, and zero when the axis is off or the content fits. For example,
// content 900 over view 300 gives 600. The position is clamped down when the range shrinks.
void Container::ProcessScrollBar(RECT rc, int contentW, int contentH) {
  RECT inset = ScaleRect(m_inset);
  int viewH = std::max<int>(0, (rc.bottom - rc.top) - inset.top - inset.bottom);
  int viewW = std::max<int>(0, (rc.right - rc.left) - inset.left - inset.right);
  // Horizontal scrolling has no bar of its own: wheel, keys and the API move it.
  m_scrollRange.cx = m_hscroll ? std::max(0, contentW - viewW) : 0;
  m_scrollRange.cy = m_vscroll ? std::max(0, contentH - viewH) : 0;
  if (m_scrollPos.cy > m_scrollRange.cy) m_scrollPos.cy = m_scrollRange.cy;
  if (m_scrollPos.cx > m_scrollRange.cx) m_scrollPos.cx = m_scrollRange.cx;
}

// The strip is empty whenever there is nothing to scroll, which hides the bar for painting, hit
// testing and events alike. It spans the full item height on the right, ignoring the inset.
RECT Container::GetVScrollBarRect() const {
  if (!m_vscroll || m_scrollRange.cy <= 0) return RECT{};
  return RECT{m_rcItem.right - Scale(m_scrollBarSize), m_rcItem.top, m_rcItem.right, m_rcItem.bottom};
}

// Thumb height is barH·view/(view+range), at least Scale(20) and at most the bar's height. For
// barH 300 and range 600 it is 100, and at position 300 its top sits 200·300/600 = 100 down. A
// non-empty bar means the range is positive, so the divisions are defined.
RECT Container::GetVThumbRect() const {
  RECT bar = GetVScrollBarRect();
  if (IsRectEmpty(&bar)) return bar;
  int barH = bar.bottom - bar.top;
  int view = barH;
  int total = view + m_scrollRange.cy;
  int thumbH = std::max<int>(Scale(20), static_cast<int>(static_cast<long long>(barH) * view / total));
  thumbH = std::min(thumbH, barH);
  int top = bar.top + static_cast<int>(static_cast<long long>(barH - thumbH) * m_scrollPos.cy / m_scrollRange.cy);
  return RECT{bar.left, top, bar.right, top + thumbH};
}

void Container::PaintScrollBar(HDC hdc) {
  RECT bar = GetVScrollBarRect();
  if (IsRectEmpty(&bar)) return;
  render::FillColor(hdc, bar, m_trackColor);
  RECT thumb = GetVThumbRect();
  // The hot image is used while hovering or dragging, falling back to the normal image when it is
  // unset.
  const std::wstring& img = (m_thumbHot || m_thumbDrag) && !m_thumbHotImage.empty() ? m_thumbHotImage : m_thumbImage;
  if (!img.empty()) {
    render::DrawImage(hdc, m_manager, thumb, thumb, img);
  } else {
    // Without an image, the colored thumb is narrowed by one scaled pixel on each side.
    InflateRect(&thumb, -Scale(1), 0);
    render::FillColor(hdc, thumb, (m_thumbHot || m_thumbDrag) ? m_thumbHotColor : m_thumbColor);
  }
}

// Returns true when the bar consumed the event. A press on the thumb starts a drag, remembering
// where in the thumb it was grabbed. A press on the track pages toward the click. A double click
// acts as a press.
bool Container::ScrollBarEvent(TEventUI& event) {
  RECT bar = GetVScrollBarRect();
  // A bar that vanished mid-drag clears the drag, so later moves are not captured.
  if (IsRectEmpty(&bar)) {
    m_thumbDrag = false;
    return false;
  }
  RECT thumb = GetVThumbRect();
  switch (event.Type) {
    case EventType::ButtonDown:
    case EventType::DoubleClick:
      if (!PtInRect(&bar, event.ptMouse)) return false;
      if (PtInRect(&thumb, event.ptMouse)) {
        m_thumbDrag = true;
        m_dragOffset = event.ptMouse.y - thumb.top;
      } else if (event.ptMouse.y < thumb.top) {
        PageUp();
      } else {
        PageDown();
      }
      return true;
    case EventType::MouseMove:
      if (m_thumbDrag) {
        int barH = bar.bottom - bar.top, thumbH = thumb.bottom - thumb.top;
        int travel = barH - thumbH;
        if (travel > 0) {
          // The thumb's top maps linearly onto the range. With travel 200 and range 600, a top 50
          // below the bar gives position 150. SetScrollPos clamps drags past either end.
          int top = event.ptMouse.y - m_dragOffset - bar.top;
          SetScrollPos(SIZE{m_scrollPos.cx, static_cast<LONG>(static_cast<long long>(top) * m_scrollRange.cy / travel)});
        }
        return true;
      } else {
        bool hot = PtInRect(&thumb, event.ptMouse) != FALSE;
        if (hot != m_thumbHot) {
          m_thumbHot = hot;
          Invalidate();
        }
        // A hover move is consumed only over the bar, so children still see moves elsewhere.
        return PtInRect(&bar, event.ptMouse) != FALSE;
      }
    case EventType::ButtonUp:
      if (m_thumbDrag) {
        m_thumbDrag = false;
        Invalidate();
        return true;
      }
      return false;
    case EventType::MouseLeave:
      if (m_thumbHot) {
        m_thumbHot = false;
        Invalidate();
      }
      return false;
    default:
      return false;
  }
}

void Container::DoEvent(TEventUI& event) {
  // The order is bar, then vertical wheel, then horizontal wheel, then keys. The wheel scrolls
  // sideways only when there is nothing to scroll vertically.
  if (m_vscroll && ScrollBarEvent(event)) return;
  if (event.Type == EventType::ScrollWheel && m_vscroll && m_scrollRange.cy > 0) {
    if (LOWORD(event.wParam) == SB_LINEUP) LineUp();
    else LineDown();
    return;
  }
  if (event.Type == EventType::ScrollWheel && m_hscroll && m_scrollRange.cx > 0) {
    if (LOWORD(event.wParam) == SB_LINEUP) LineLeft();
    else LineRight();
    return;
  }
  if (event.Type == EventType::KeyDown && m_vscroll && m_scrollRange.cy > 0) {
    switch (event.chKey) {
      case VK_PRIOR: PageUp(); return;
      case VK_NEXT: PageDown(); return;
      case VK_HOME: HomeUp(); return;
      case VK_END: EndDown(); return;
      default: break;
    }
  }
  Control::DoEvent(event);
}

// Values that fail to parse, and negative sizes, are ignored. Image names are stored as given.
// Unknown names go to Control.
void Container::SetAttribute(const std::wstring& name, const std::wstring& value) {
  RECT rc;
  int i;
  bool b;
  DWORD col;
  if (IEquals(name, L"inset")) { if (util::ParseRect(value, rc)) SetInset(rc); }
  else if (IEquals(name, L"childpadding")) { if (util::ParseInt(value, i)) SetChildPadding(i); }
  else if (IEquals(name, L"vscrollbar")) { if (util::ParseBool(value, b)) EnableScrollBar(b, m_hscroll); }
  else if (IEquals(name, L"hscrollbar")) { if (util::ParseBool(value, b)) EnableScrollBar(m_vscroll, b); }
  else if (IEquals(name, L"scrollbarsize")) { if (util::ParseInt(value, i) && i >= 0) m_scrollBarSize = util::CutLayout(i); }
  else if (IEquals(name, L"scrollstepsize")) { if (util::ParseInt(value, i) && i >= 0) m_scrollStep = util::CutLayout(i); }
  else if (IEquals(name, L"scrollthumbcolor")) { if (util::ParseColor(value, col)) m_thumbColor = col; }
  else if (IEquals(name, L"scrollthumbhotcolor")) { if (util::ParseColor(value, col)) m_thumbHotColor = col; }
  else if (IEquals(name, L"scrolltrackcolor")) { if (util::ParseColor(value, col)) m_trackColor = col; }
  else if (IEquals(name, L"scrollthumbimage")) m_thumbImage = value;
  else if (IEquals(name, L"scrollthumbhotimage")) m_thumbHotImage = value;
  else if (IEquals(name, L"mousechild")) { if (util::ParseBool(value, b)) SetMouseChildEnabled(b); }
  else Control::SetAttribute(name, value);
}

void Container::SetManager(PaintManager* manager, Control* parent, bool init) {
  // Children are moved to the manager before the container itself.
  for (Control* c : m_items) c->SetManager(manager, this, init);
  Control::SetManager(manager, parent, init);
}

// Returns false once stopAt is reached, which ends painting all the way up the tree; nothing
// intersecting counts as success. The saved DC restores the clip on exit. The scroll bar and
// border are drawn over the children.
bool Container::DoPaint(HDC hdc, const RECT& rcPaint, Control* stopAt) {
  RECT paint;
  if (!IntersectRect(&paint, &rcPaint, &m_rcItem)) return true;
  const zq::ScopedSaveDC saved(hdc);
  IntersectClipRect(hdc, paint.left, paint.top, paint.right, paint.bottom);
  m_rcPaint = paint;
  PaintBkColor(hdc);
  PaintBkImage(hdc);
  PaintStatusImage(hdc);
  PaintText(hdc);
  // Flow children first, floating ones above them.
  for (int pass = 0; pass < 2; ++pass) {
    for (Control* c : m_items) {
      if (c->IsFloat() != (pass == 1)) continue;
      // This check comes before the visibility test, so even a hidden stopAt ends painting.
      if (c == stopAt) return false;
      if (!c->IsOwnVisible()) continue;
      RECT tmp;
      if (!IntersectRect(&tmp, &paint, &c->GetPos())) continue;
      if (!c->DoPaint(hdc, paint, stopAt)) return false;
    }
  }
  PaintScrollBar(hdc);
  PaintBorder(hdc);
  return true;
}

// A hidden or disabled container prunes its whole subtree under those flags. kFindMeFirst tests
// this container before its children rather than after, and kFindTopFirst visits the last-added
// child first.
Control* Container::FindControl(const std::function<Control*(Control*)>& proc, UINT flags) {
  if ((flags & kFindVisible) && !IsVisible()) return nullptr;
  if ((flags & kFindEnabled) && !IsEnabled()) return nullptr;
  if (flags & kFindMeFirst) {
    if (Control* r = proc(this)) return r;
  }
  if (flags & kFindTopFirst) {
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
      if (Control* r = (*it)->FindControl(proc, flags)) return r;
  } else {
    for (Control* c : m_items)
      if (Control* r = c->FindControl(proc, flags)) return r;
  }
  if (!(flags & kFindMeFirst)) return proc(this);
  return nullptr;
}

// A point on the scroll bar belongs to the container. Children are searched last-added first,
// floating before flow, so the control drawn on top wins. Without m_mouseChild no child is hit,
// and without m_mouse neither is the container.
Control* Container::FindControlAt(POINT pt) {
  if (!m_visible || !PtInRect(&m_rcItem, pt)) return nullptr;
  RECT bar = GetVScrollBarRect();
  if (PtInRect(&bar, pt)) return this;
  if (m_mouseChild) {
    // Floating children lie above the flow, as they are painted.
    for (int pass = 0; pass < 2; ++pass)
      for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if ((*it)->IsFloat() == (pass == 0))
          if (Control* r = (*it)->FindControlAt(pt)) return r;
  }
  return m_mouse ? this : nullptr;
}

SIZE Container::EstimateSize(SIZE available) { return Control::EstimateSize(available); }

std::wstring VerticalLayout::GetClass() const { return L"VerticalLayout"; }
// Answering this name is what makes LayoutChildren stack the children vertically.
void* VerticalLayout::GetInterface(const std::wstring& name) {
  if (IEquals(name, L"VerticalLayout")) return this;
  return Container::GetInterface(name);
}
std::wstring HorizontalLayout::GetClass() const { return L"HorizontalLayout"; }
void* HorizontalLayout::GetInterface(const std::wstring& name) {
  if (IEquals(name, L"HorizontalLayout")) return this;
  return Container::GetInterface(name);
}

// ---- TabLayout -----------------------------------------------------------
std::wstring TabLayout::GetClass() const { return L"TabLayout"; }
// LayoutChildren tests this name first, so tab behavior wins over any other layout name.
void* TabLayout::GetInterface(const std::wstring& name) {
  if (IEquals(name, L"TabLayout")) return this;
  return Container::GetInterface(name);
}

// Add goes through TabLayout::AddAt so that the selection bookkeeping runs.
bool TabLayout::Add(Control* child) { return AddAt(child, GetCount()); }

// The first item into an empty tab becomes the selected, shown item; later items are hidden. An
// insert at or before the selection shifts it: selected 1, insert at 0 gives selected 2. A pending
// selectedid takes effect only when an item lands at exactly that index.
bool TabLayout::AddAt(Control* child, int index) {
  if (!Container::AddAt(child, index)) return false;
  if (m_curSel < 0) {
    m_curSel = index;
    child->SetVisible(true);
  } else {
    if (index <= m_curSel) ++m_curSel;
    child->SetVisible(false);
  }
  if (m_pendingSel == index) {
    m_pendingSel = -1;
    SelectItem(index, false);
  }
  return true;
}

bool TabLayout::Remove(Control* child, bool doNotDestroy) {
  int idx = GetItemIndex(child);
  if (idx < 0) return false;
  // This is captured before removal, because the index is gone afterwards.
  bool wasSel = idx == m_curSel;
  if (!Container::Remove(child, doNotDestroy)) return false;
  if (idx < m_curSel) --m_curSel;
  if (wasSel) {
    // Clearing m_curSel stops SelectItem's already-selected shortcut, so the survivor at the same
    // index, or the last one, is shown. Removing item 2 of three selects 1.
    m_curSel = -1;
    if (GetCount() > 0) SelectItem(std::min(idx, GetCount() - 1), false);
  }
  return true;
}

void TabLayout::RemoveAll() {
  // This is reset first so that the next Add selects its item.
  m_curSel = -1;
  Container::RemoveAll();
}

// Shows only index and hides the rest. Reselecting the current item returns true without
// notifying. The notification carries the new and old index, where the old is -1 if there was
// none.
bool TabLayout::SelectItem(int index, bool sendNotify) {
  if (index < 0 || index >= GetCount()) return false;
  if (index == m_curSel) return true;
  int old = m_curSel;
  m_curSel = index;
  for (int i = 0; i < GetCount(); ++i) m_items[i]->SetVisible(i == index);
  NeedUpdate();
  if (m_manager && sendNotify) m_manager->SendNotify(this, L"tabselect", index, old);
  return true;
}

// A control that is not an item gives -1, which fails.
bool TabLayout::SelectItem(Control* child, bool sendNotify) { return SelectItem(GetItemIndex(child), sendNotify); }

void TabLayout::SetAttribute(const std::wstring& name, const std::wstring& value) {
  int i;
  if (IEquals(name, L"selectedid")) {
    if (util::ParseInt(value, i)) {
      // An index within range is applied now; a negative one reaches SelectItem and fails. A
      // larger one waits in m_pendingSel for AddAt.
      if (i < GetCount()) SelectItem(i, false);
      else m_pendingSel = i;
    }
  } else {
    Container::SetAttribute(name, value);
  }
}

}  // namespace skinkit
