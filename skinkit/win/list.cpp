/*
 * Implements list rows, the List that holds them, and the Combo with its drop-down popup. A
 * ListContainerElement keeps its own hot and selected flags and paints with colours and fonts
 * taken from its owner List. Clicks and keys go to that owner, whose SelectItem moves the
 * selection, scrolls the row into view, and raises accessibility events and "itemselect". List
 * keeps m_curSel in step with insertions and removals and renumbers rows after each change. Combo
 * holds items but lays none of them out; Activate opens a ComboDrop popup that lists them. The
 * popup's window owns the ComboDrop, which deletes itself on WM_NCDESTROY, and each side clears
 * its pointer to the other when it goes away.
 */
#include <algorithm>

#include "common/win/scoped.h"
#include "skinkit/win/containers.h"
#include "skinkit/win/paint_manager.h"
#include "skinkit/win/render.h"
#include "skinkit/win/util.h"

namespace skinkit {

using util::IEquals;

// ---- ListContainerElement ------------------------------------------------
std::wstring ListContainerElement::GetClass() const { return L"ListContainerElement"; }
void* ListContainerElement::GetInterface(const std::wstring& name) {
  if (IEquals(name, L"ListContainerElement") || IEquals(name, L"ListItem")) return this;
  return HorizontalLayout::GetInterface(name);
}

bool ListContainerElement::Select(bool select, bool sendNotify) {
  // A repeated call changes nothing and sends nothing.
  if (m_selected == select) return true;
  m_selected = select;
  Invalidate();
  // Only deselection is announced here; the owner list sends "itemselect" for the row that gains
  // the selection.
  if (!select && sendNotify && m_manager) m_manager->SendNotify(this, L"itemunselect", m_index);
  return true;
}

void ListContainerElement::SetAttribute(const std::wstring& name, const std::wstring& value) {
  bool b;
  if (IEquals(name, L"selected")) {
    // Sets the flag directly, with no repaint and no notification. Combo::AddAt reads this flag to
    // adopt a row marked selected.
    if (util::ParseBool(value, b)) m_selected = b;
  } else {
    HorizontalLayout::SetAttribute(name, value);
  }
}

void ListContainerElement::DoEvent(TEventUI& event) {
  // With the mouse disabled, events from MouseMove up to but not including ScrollWheel bypass the
  // row handling below.
  if (!IsMouseEnabled() && event.Type >= EventType::MouseMove && event.Type <= EventType::ScrollWheel &&
      event.Type != EventType::ScrollWheel) {
    HorizontalLayout::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case EventType::ButtonDown:
      // Selection happens on button down; the matching ButtonUp is swallowed below.
      if (IsEnabled() && m_owner) m_owner->OnRowClicked(this, false);
      return;
    case EventType::DoubleClick:
      if (IsEnabled() && m_owner) m_owner->OnRowClicked(this, true);
      return;
    case EventType::ButtonUp:
      return;
    case EventType::MouseEnter:
      if (!m_hot) {
        m_hot = true;
        Invalidate();
      }
      return;
    case EventType::MouseLeave:
      if (m_hot) {
        m_hot = false;
        Invalidate();
      }
      return;
    case EventType::KeyDown:
      if (m_owner) {
        // Keys pressed on a row reach the owning list, so arrow keys still move the selection.
        m_owner->DoEvent(event);
        return;
      }
      break;
    default:
      break;
  }
  HorizontalLayout::DoEvent(event);
}

bool ListContainerElement::DoPaint(HDC hdc, const RECT& rcPaint, Control* stopAt) {
  RECT paint;
  if (!IntersectRect(&paint, &rcPaint, &m_rcItem)) return true;
  // A child under the mouse keeps its row hot.
  bool hot = m_hot;
  if (!hot && m_manager) {
    // Walks up from the hot control through its parents.
    for (Control* c = m_manager->GetHotControl(); c; c = c->GetParent())
      if (c == this) hot = true;
  }
  if (m_owner) {
    // Selected takes precedence over hot. A colour of 0 falls back to the owner's item background;
    // for example, a selected row with no selected colour set paints with itembkcolor.
    DWORD bk = m_selected ? m_owner->m_itemSelectedBkColor : hot ? m_owner->m_itemHotBkColor : 0;
    if (!bk) bk = m_owner->m_itemBkColor;
    render::FillColor(hdc, m_rcItem, bk);
  }
  bool ok = HorizontalLayout::DoPaint(hdc, rcPaint, stopAt);
  // The row line is drawn after the children, so it stays on top of them. It is only drawn where
  // it crosses the area being painted.
  if (m_owner && m_owner->m_showRowLine && m_owner->m_itemLineColor) {
    RECT line{m_rcItem.left, m_rcItem.bottom - 1, m_rcItem.right, m_rcItem.bottom};
    RECT clip;
    if (IntersectRect(&clip, &line, &rcPaint)) render::FillColor(hdc, line, m_owner->m_itemLineColor);
  }
  return ok;
}

// ---- ListLabelElement ------------------------------------------------------
std::wstring ListLabelElement::GetClass() const { return L"ListLabelElement"; }
void* ListLabelElement::GetInterface(const std::wstring& name) {
  if (IEquals(name, L"ListLabelElement")) return this;
  return ListContainerElement::GetInterface(name);
}

void ListLabelElement::PaintText(HDC hdc) {
  if (m_text.empty() || !m_manager) return;
  int font = m_owner ? m_owner->m_itemFont : -1;
  // The selected text colour is used only when it is set; otherwise the normal item colour
  // applies, and 0 falls back to the manager's default.
  DWORD color = m_owner ? (m_selected && m_owner->m_itemSelectedTextColor ? m_owner->m_itemSelectedTextColor
                                                                          : m_owner->m_itemTextColor)
                        : 0;
  if (!color) color = m_manager->GetDefaultTextColor();
  RECT pad = m_owner ? ScaleRect(m_owner->m_itemTextPadding) : RECT{};
  // A row without an owner gets a 4-pixel left inset, scaled for DPI.
  if (!m_owner) pad.left = Scale(4);
  RECT rc{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right, m_rcItem.bottom - pad.bottom};
  render::DrawText(hdc, m_manager, rc, m_text, color, font, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

// ---- List ----------------------------------------------------------------------
List::List() { m_vscroll = true; }
std::wstring List::GetClass() const { return L"List"; }
void* List::GetInterface(const std::wstring& name) {
  if (IEquals(name, L"List")) return this;
  return VerticalLayout::GetInterface(name);
}

void List::Renumber() {
  for (int i = 0; i < GetCount(); ++i) {
    // The index is the position among all items, so rows are numbered the same way GetItemAt
    // counts. Items that are not rows are skipped but still take up a position.
    if (auto* row = static_cast<ListContainerElement*>(m_items[i]->GetInterface(L"ListContainerElement"))) {
      row->SetIndex(i);
      row->SetOwnerList(this);
    }
  }
}

bool List::Add(Control* row) { return AddAt(row, GetCount()); }

bool List::AddAt(Control* row, int index) {
  if (!VerticalLayout::AddAt(row, index)) return false;
  // Insertion at or before the selection moves it down. For example, with the selection at 2,
  // inserting at 1 or at 2 moves it to 3.
  if (m_curSel >= index) ++m_curSel;
  Renumber();
  if (m_manager) m_manager->NotifyAccessible(EVENT_OBJECT_REORDER, this);
  return true;
}

bool List::Remove(Control* row, bool doNotDestroy) {
  int idx = GetItemIndex(row);
  if (idx < 0) return false;
  return RemoveAt(idx, doNotDestroy);
}

bool List::RemoveAt(int index, bool doNotDestroy) {
  if (!GetItemAt(index)) return false;
  // Removing the selected row clears the selection, and removing an earlier row shifts it up by
  // one.
  if (index == m_curSel) m_curSel = -1;
  else if (index < m_curSel) --m_curSel;
  if (!Container::RemoveAt(index, doNotDestroy)) return false;
  Renumber();
  if (m_manager) m_manager->NotifyAccessible(EVENT_OBJECT_REORDER, this);
  return true;
}

void List::RemoveAll() {
  m_curSel = -1;
  VerticalLayout::RemoveAll();
  if (m_manager) m_manager->NotifyAccessible(EVENT_OBJECT_REORDER, this);
}

ListContainerElement* List::GetRow(int index) const {
  Control* c = GetItemAt(index);
  return c ? static_cast<ListContainerElement*>(c->GetInterface(L"ListContainerElement")) : nullptr;
}

bool List::SelectItem(int index, bool takeFocus, bool sendNotify) {
  // An index of -1 is accepted and clears the selection. An index that names an item which is not
  // a row is rejected.
  if (index < -1 || index >= GetCount()) return false;
  if (index >= 0 && !GetRow(index)) return false;
  // Focus is taken even when the selection does not change.
  if (takeFocus && m_manager) SetFocus();
  if (index == m_curSel) return true;
  int old = m_curSel;
  if (ListContainerElement* prev = GetRow(old)) prev->Select(false, sendNotify);
  m_curSel = index;
  if (ListContainerElement* row = GetRow(index)) {
    row->Select(true, sendNotify);
    if (m_manager) {
      // Layout runs first so that EnsureVisible scrolls to the row's current rect.
      m_manager->UpdateLayout();
      EnsureVisible(row);
    }
  }
  if (m_manager) {
    // Screen readers follow the selection, and the focus when the list has it.
    if (ListContainerElement* row = GetRow(index)) {
      m_manager->NotifyAccessible(EVENT_OBJECT_SELECTION, row);
      if (m_manager->GetFocus() == this && ::GetFocus() == m_manager->GetPaintWindow())
        m_manager->NotifyAccessible(EVENT_OBJECT_FOCUS, row);
    } else if (ListContainerElement* prev = GetRow(old)) {
      m_manager->NotifyAccessible(EVENT_OBJECT_SELECTIONREMOVE, prev);
    }
  }
  // Clearing the selection sends no "itemselect"; the previous row's "itemunselect" is the only
  // notice.
  if (sendNotify && m_manager && index >= 0) m_manager->SendNotify(this, L"itemselect", index, old);
  return true;
}

void List::OnRowClicked(ListContainerElement* row, bool activate) {
  if (!m_manager || !row) return;
  if (activate) {
    m_manager->SendNotify(row, L"itemactivate");
    return;
  }
  // The row is selected before "itemclick" is sent, so receivers see the new selection.
  SelectItem(row->GetIndex(), true, true);
  m_manager->SendNotify(row, L"itemclick");
}

void List::SetScrollPos(SIZE pos, bool sendNotify) { VerticalLayout::SetScrollPos(pos, sendNotify); }

void List::SetAttribute(const std::wstring& name, const std::wstring& value) {
  DWORD col;
  bool b;
  int i;
  RECT rc;
  if (IEquals(name, L"header")) { /* the kit draws no header row */ }
  else if (IEquals(name, L"itembkcolor")) { if (util::ParseColor(value, col)) m_itemBkColor = col; }
  else if (IEquals(name, L"itemhotbkcolor")) { if (util::ParseColor(value, col)) m_itemHotBkColor = col; }
  else if (IEquals(name, L"itemselectedbkcolor")) { if (util::ParseColor(value, col)) m_itemSelectedBkColor = col; }
  else if (IEquals(name, L"itemlinecolor")) { if (util::ParseColor(value, col)) m_itemLineColor = col; }
  else if (IEquals(name, L"itemshowrowline")) { if (util::ParseBool(value, b)) m_showRowLine = b; }
  else if (IEquals(name, L"itemfont")) { if (util::ParseInt(value, i)) m_itemFont = i; }
  else if (IEquals(name, L"itemtextcolor")) { if (util::ParseColor(value, col)) m_itemTextColor = col; }
  else if (IEquals(name, L"itemselectedtextcolor")) { if (util::ParseColor(value, col)) m_itemSelectedTextColor = col; }
  else if (IEquals(name, L"itemtextpadding")) { if (util::ParseRect(value, rc)) m_itemTextPadding = rc; }
  else if (IEquals(name, L"multiexpanding") || IEquals(name, L"itemalign")) { }
  else VerticalLayout::SetAttribute(name, value);
  // Repaints after any attribute, including ones handled by the base layout.
  Invalidate();
}

void List::DoEvent(TEventUI& event) {
  if (event.Type == EventType::KeyDown) {
    switch (event.chKey) {
      case VK_UP:
        // Up on the first row and Down on the last do nothing.
        if (m_curSel > 0) SelectItem(m_curSel - 1, true, true);
        return;
      case VK_DOWN:
        if (m_curSel + 1 < GetCount()) SelectItem(m_curSel + 1, true, true);
        return;
      case VK_HOME:
        if (GetCount() > 0) SelectItem(0, true, true);
        return;
      case VK_END:
        if (GetCount() > 0) SelectItem(GetCount() - 1, true, true);
        return;
      case VK_RETURN:
        // Enter activates the current row and does nothing when there is no selection.
        if (ListContainerElement* row = GetRow(m_curSel)) {
          if (m_manager) m_manager->SendNotify(row, L"itemactivate");
        }
        return;
      default:
        break;
    }
  }
  VerticalLayout::DoEvent(event);
}

// ---- Combo -------------------------------------------------------------------
// The drop-down window of a combo: a plain popup listing the items.
struct ComboDrop {
  // Set to null by Combo's destructor, so every use below checks for null.
  Combo* owner;
  // Row under the mouse, as an absolute item index; -1 means none.
  int hot = -1;
  int top = 0;  // first visible item
  // Row height in pixels; Activate replaces it with a DPI-scaled value.
  int itemH = 22;
  // Number of rows the popup's height can show.
  int visible = 1;

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
      // Exceptions are caught here so none crosses back into the system's window procedure
      // dispatch.
      return Handle(hwnd, msg, wParam, lParam);
    } catch (...) {
      return 0;  // a throwing handler fails this message only
    }
  }
  static LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ComboDrop*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // lpCreateParams is the ComboDrop passed as the last argument of CreateWindowExW in
      // Activate; messages sent before this one find no pointer and get default handling.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    Combo* c = self->owner;
    switch (msg) {
      case WM_PAINT: {
        const zq::ScopedPaint dc(hwnd);
        RECT rc;
        GetClientRect(hwnd, &rc);
        // Painting goes to a memory bitmap first and is copied to the window in one BitBlt.
        const zq::ScopedMemDC mem(dc);
        const zq::ScopedBitmap bmp(CreateCompatibleBitmap(dc, rc.right, rc.bottom));
        const zq::ScopedSelect selected(mem, bmp);
        render::FillColor(mem, rc, 0xFFFFFFFF);
        PaintManager* pm = c ? c->GetManager() : nullptr;
        if (c && pm) {
          // Only the rows from top to top + visible - 1 are drawn.
          for (int i = self->top; i < c->GetCount() && i < self->top + self->visible; ++i) {
            // For example, with top 3 and itemH 22, item 5 spans y 44 to 66.
            RECT item{0, (i - self->top) * self->itemH, rc.right, (i - self->top + 1) * self->itemH};
            if (i == c->GetCurSel()) render::FillColor(mem, item, c->m_itemSelectedBkColor);
            else if (i == self->hot) render::FillColor(mem, item, c->m_itemHotBkColor);
            item.left += c->Scale(6);
            DWORD color = c->m_itemTextColor ? c->m_itemTextColor : pm->GetDefaultTextColor();
            render::DrawText(mem, pm, item, c->GetItemAt(i)->GetText(), color, c->m_itemFont,
                             DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
          }
        }
        BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
        return 0;
      }
      case WM_MOUSEMOVE: {
        // For example, y 50 with itemH 22 and top 3 gives item 3 + 2 = 5.
        int idx = self->top + GET_Y_LPARAM_(lParam) / self->itemH;
        if (idx != self->hot) {
          self->hot = idx;
          InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
      }
      case WM_LBUTTONUP: {
        int idx = self->top + GET_Y_LPARAM_(lParam) / self->itemH;
        // The owner window is read before DestroyWindow, which deletes this ComboDrop on
        // WM_NCDESTROY.
        HWND owner = c && c->GetManager() ? c->GetManager()->GetPaintWindow() : nullptr;
        if (c && idx >= 0 && idx < c->GetCount()) c->SelectItem(idx, true);
        DestroyWindow(hwnd);
        if (owner) SetActiveWindow(owner);
        return 0;
      }
      case WM_MOUSEWHEEL: {
        int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        int maxTop = c ? std::max(0, c->GetCount() - self->visible) : 0;
        // Each wheel message moves one row whatever the delta. top is kept between 0 and count
        // minus visible.
        self->top = std::max(0, std::min(maxTop, self->top + (delta > 0 ? -1 : 1)));
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      }
      case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
          DestroyWindow(hwnd);
          return 0;
        }
        // Enter picks the row under the mouse, if any.
        if (wParam == VK_RETURN && self->hot >= 0 && c && self->hot < c->GetCount()) {
          c->SelectItem(self->hot, true);
          DestroyWindow(hwnd);
          return 0;
        }
        break;
      case WM_ACTIVATE:
        // Losing activation posts a close rather than destroying the window inside WM_ACTIVATE.
        if (LOWORD(wParam) == WA_INACTIVE) PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
      case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
      case WM_NCDESTROY:
        // Clearing the combo's handle lets Activate open the popup again.
        if (c && c->m_dropWnd == hwnd) c->m_dropWnd = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete self;
        return 0;
      default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  // The y coordinate is sign-extended, so positions above the window come out negative.
  static int GET_Y_LPARAM_(LPARAM lp) { return static_cast<int>(static_cast<short>(HIWORD(lp))); }
};

Combo::~Combo() {
  if (m_dropWnd) {
    HWND w = m_dropWnd;
    // The combo forgets the popup and the popup forgets the combo before it is destroyed, so
    // WM_NCDESTROY touches neither.
    m_dropWnd = nullptr;
    auto* d = reinterpret_cast<ComboDrop*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (d) d->owner = nullptr;
    DestroyWindow(w);
  }
}

std::wstring Combo::GetClass() const { return L"Combo"; }
void* Combo::GetInterface(const std::wstring& name) {
  if (IEquals(name, L"Combo")) return this;
  return Container::GetInterface(name);
}

bool Combo::AddAt(Control* child, int index) {
  if (!Container::AddAt(child, index)) return false;
  // Appending leaves the selection alone. For example, with 3 items and the selection at 1,
  // inserting at 0 makes 4 items and moves the selection to 2.
  if (index < GetCount() - 1 && m_curSel >= index) ++m_curSel;  // an insertion moves the choice
  auto* row = static_cast<ListContainerElement*>(child->GetInterface(L"ListContainerElement"));
  // A row added already marked selected becomes the combo's choice.
  if (row && row->IsSelected()) {
    row->Select(false, false);
    SelectItem(index, false);
  }
  return true;
}

std::wstring Combo::GetText() const {
  // The combo shows the text of its current item, or nothing when none is chosen.
  Control* c = GetItemAt(m_curSel);
  return c ? c->GetText() : std::wstring();
}

bool Combo::SelectItem(int index, bool sendNotify) {
  if (index < 0 || index >= GetCount()) return false;
  if (index == m_curSel) return true;
  int old = m_curSel;
  m_curSel = index;
  // Every row's flag is updated, so only the chosen row stays selected.
  for (int i = 0; i < GetCount(); ++i) {
    if (auto* row = static_cast<ListContainerElement*>(m_items[i]->GetInterface(L"ListContainerElement")))
      row->Select(i == index, false);
  }
  Invalidate();
  if (m_manager) {
    m_manager->NotifyAccessible(EVENT_OBJECT_VALUECHANGE, this);
    m_manager->NotifyAccessible(EVENT_OBJECT_SELECTION, m_items[index]);
  }
  if (sendNotify && m_manager) m_manager->SendNotify(this, L"itemselect", index, old);
  return true;
}

void Combo::SetAttribute(const std::wstring& name, const std::wstring& value) {
  SIZE sz;
  RECT rc;
  int i;
  DWORD col;
  if (IEquals(name, L"dropboxsize")) { if (util::ParseSize(value, sz)) m_dropBoxSize = util::CutLayout(sz); }
  else if (IEquals(name, L"normalimage")) m_normalImage = value;
  else if (IEquals(name, L"hotimage")) m_hotImage = value;
  else if (IEquals(name, L"pushedimage")) m_pushedImage = value;
  else if (IEquals(name, L"disabledimage")) m_disabledImage = value;
  else if (IEquals(name, L"textpadding")) { if (util::ParseRect(value, rc)) m_textPadding = util::CutLayout(rc); }
  else if (IEquals(name, L"itemfont")) { if (util::ParseInt(value, i)) m_itemFont = i; }
  else if (IEquals(name, L"itemtextcolor")) { if (util::ParseColor(value, col)) m_itemTextColor = col; }
  else if (IEquals(name, L"itemhotbkcolor")) { if (util::ParseColor(value, col)) m_itemHotBkColor = col; }
  else if (IEquals(name, L"itemselectedbkcolor")) { if (util::ParseColor(value, col)) m_itemSelectedBkColor = col; }
  else if (IEquals(name, L"selectedid")) { if (util::ParseInt(value, i)) m_curSel = i; }
  else Container::SetAttribute(name, value);
}

SIZE Combo::LayoutChildren(RECT) {
  // Items live in the drop-down window, not in the box.
  for (Control* c : m_items) c->SetPos(RECT{}, false);
  return SIZE{};
}

bool Combo::Activate() {
  if (!IsEnabled() || !m_manager || m_dropWnd) return false;
  // The popup class is registered once per process, on the first open.
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.style = CS_DROPSHADOW;
    wc.lpfnWndProc = ComboDrop::Proc;
    wc.hInstance = util::KitModule();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = L"SkinKitComboDrop";
    RegisterClassW(&wc);
    registered = true;
  }
  // "dropdown" is sent before the popup window exists.
  m_manager->SendNotify(this, L"dropdown");
  auto* d = new ComboDrop{this};
  d->itemH = Scale(22);
  if (!m_items.empty() && m_items[0]->GetFixedHeight() > 0) d->itemH = Scale(m_items[0]->GetFixedHeight());
  // Rows shown are the drop box height divided by the row height, kept between 1 and the item
  // count. For example, at 100 % with no dropboxsize, 150 / 22 gives 6; with 10 items and the
  // selection at 8, top is min(8, 10 - 6) = 4.
  int maxH = Scale(m_dropBoxSize.cy > 0 ? m_dropBoxSize.cy : 150);
  d->visible = std::max(1, std::min(GetCount(), maxH / d->itemH));
  d->top = std::max(0, std::min(m_curSel, GetCount() - d->visible));
  // Without a drop box width, the popup matches the combo's own width.
  int w = m_dropBoxSize.cx > 0 ? Scale(m_dropBoxSize.cx) : (m_rcItem.right - m_rcItem.left);
  POINT pt{m_rcItem.left, m_rcItem.bottom};
  ClientToScreen(m_manager->GetPaintWindow(), &pt);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (GetMonitorInfoW(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &mi))
    w = std::max(1, std::min<int>(w, mi.rcWork.right - mi.rcWork.left));  // a drop-down wider than the screen helps nobody
  // The extra 2 pixels of height make room for the WS_BORDER frame.
  m_dropWnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"SkinKitComboDrop", L"", WS_POPUP | WS_BORDER,
                              pt.x, pt.y, w, d->visible * d->itemH + 2, m_manager->GetPaintWindow(), nullptr,
                              util::KitModule(), d);
  if (!m_dropWnd) {
    delete d;
    return false;
  }
  ::ShowWindow(m_dropWnd, SW_SHOW);
  // Activating the popup sends it keys, and WM_ACTIVATE closes it when activation leaves.
  SetActiveWindow(m_dropWnd);
  return true;
}

void Combo::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case EventType::ButtonDown:
      if (IsEnabled()) {
        // The pushed flag is set only while Activate runs.
        m_state |= kStatePushed;
        Invalidate();
        Activate();
        m_state &= ~kStatePushed;
      }
      return;
    case EventType::MouseEnter:
      m_state |= kStateHot;
      Invalidate();
      return;
    case EventType::MouseLeave:
      m_state &= ~kStateHot;
      Invalidate();
      return;
    case EventType::KeyDown:
      // At either end SelectItem rejects the out-of-range index, so nothing changes.
      if (event.chKey == VK_UP) { SelectItem(m_curSel - 1, true); return; }
      if (event.chKey == VK_DOWN) { SelectItem(m_curSel + 1, true); return; }
      if (event.chKey == VK_F4 || event.chKey == VK_SPACE) { Activate(); return; }
      break;
    case EventType::ScrollWheel:
      if (IsFocused()) {
        // The wheel changes the choice only while the combo has the focus.
        SelectItem(m_curSel + (LOWORD(event.wParam) == SB_LINEUP ? -1 : 1), true);
        return;
      }
      break;
    default:
      break;
  }
  Control::DoEvent(event);
}

bool Combo::DoPaint(HDC hdc, const RECT& rcPaint, Control*) {
  // The clip is narrowed to the painted part of the combo, and ScopedSaveDC restores the DC's
  // state on return.
  if (!IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem)) return true;
  const zq::ScopedSaveDC saved(hdc);
  IntersectClipRect(hdc, m_rcPaint.left, m_rcPaint.top, m_rcPaint.right, m_rcPaint.bottom);
  PaintBkColor(hdc);
  PaintBkImage(hdc);
  const std::wstring* img = &m_normalImage;
  // Image precedence is disabled, then pushed, then hot, then normal, each used only when set.
  if (!IsEnabled() && !m_disabledImage.empty()) img = &m_disabledImage;
  else if ((m_state & kStatePushed) && !m_pushedImage.empty()) img = &m_pushedImage;
  else if ((m_state & kStateHot) && !m_hotImage.empty()) img = &m_hotImage;
  if (!img->empty()) DrawImage(hdc, *img);
  if (m_manager) {
    RECT pad = ScaleRect(m_textPadding);
    RECT rc{m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right, m_rcItem.bottom - pad.bottom};
    // A disabled combo always uses the manager's disabled colour.
    DWORD color = IsEnabled() ? (m_itemTextColor ? m_itemTextColor : m_manager->GetDefaultTextColor())
                              : m_manager->GetDefaultDisabledColor();
    render::DrawText(hdc, m_manager, rc, GetText(), color, m_itemFont, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  }
  PaintBorder(hdc);
  return true;
}

}  // namespace skinkit
