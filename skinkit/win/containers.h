#pragma once
// Containers: plain container, vertical/horizontal/tab layouts with optional
// scroll bars, list with container rows, combo box.
#include <memory>

#include "skinkit/win/controls.h"

namespace skinkit {

// Holds children and lays them out. Owns its children (deleted with it, or
// by Remove unless auto-destroy is off). Attributes: inset, childpadding,
// vscrollbar, hscrollbar, scrollbarsize, scrollthumbcolor,
// scrollthumbhotcolor, scrolltrackcolor, scrollthumbimage, scrollthumbhotimage,
// scrollstepsize, mousechild.
class Container : public Control {
 public:
  ~Container() override;
  std::wstring GetClass() const override;
  void* GetInterface(const std::wstring& name) override;

  int GetCount() const { return static_cast<int>(m_items.size()); }
  Control* GetItemAt(int index) const;
  int GetItemIndex(Control* child) const;
  bool SetItemIndex(Control* child, int index);
  virtual bool Add(Control* child);
  virtual bool AddAt(Control* child, int index);
  // Removes and (unless doNotDestroy or auto-destroy is off) deletes child.
  virtual bool Remove(Control* child, bool doNotDestroy = false);
  virtual bool RemoveAt(int index, bool doNotDestroy = false);
  virtual void RemoveAll();
  void SetAutoDestroy(bool autoDestroy) { m_autoDestroy = autoDestroy; }

  RECT GetInset() const { return m_inset; }
  void SetInset(RECT rc);  // 100 %
  int GetChildPadding() const { return m_childPadding; }
  void SetChildPadding(int padding);  // 100 %
  void SetMouseChildEnabled(bool enabled) { m_mouseChild = enabled; }

  // Scrolling (pixels). Range is the content size beyond the view.
  void EnableScrollBar(bool vertical = true, bool horizontal = false);
  bool HasVScrollBar() const { return m_vscroll; }
  SIZE GetScrollPos() const { return m_scrollPos; }
  SIZE GetScrollRange() const { return m_scrollRange; }
  virtual void SetScrollPos(SIZE pos, bool sendNotify = true);
  void LineUp();
  void LineDown();
  void PageUp();
  void PageDown();
  void LineLeft();   // horizontal scrolling (hscrollbar="true"; no bar is drawn)
  void LineRight();
  void HomeUp();
  void EndDown();
  // Scrolls so that child's rectangle is inside the view.
  void EnsureVisible(Control* child);

  void SetVisible(bool visible = true) override;
  void SetEnabled(bool enabled = true) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void SetManager(PaintManager* manager, Control* parent, bool init = true) override;
  void DoEvent(TEventUI& event) override;
  bool DoPaint(HDC hdc, const RECT& rcPaint, Control* stopAt = nullptr) override;
  Control* FindControl(const std::function<Control*(Control*)>& proc, UINT flags) override;
  Control* FindControlAt(POINT pt) override;
  SIZE EstimateSize(SIZE available) override;

  // Scroll bar geometry, client pixels (empty when not shown).
  RECT GetVScrollBarRect() const;
  RECT GetVThumbRect() const;

 protected:
  // Lays children out inside rc (already without inset); returns content size.
  virtual SIZE LayoutChildren(RECT rc);
  void ProcessScrollBar(RECT rc, int contentW, int contentH);
  void PaintScrollBar(HDC hdc);
  bool ScrollBarEvent(TEventUI& event);

  std::vector<Control*> m_items;
  RECT m_inset{};
  int m_childPadding = 0;
  bool m_autoDestroy = true;
  bool m_mouseChild = true;
  bool m_vscroll = false;
  bool m_hscroll = false;
  SIZE m_scrollPos{};
  SIZE m_scrollRange{};
  int m_scrollBarSize = 8;
  int m_scrollStep = 0;  // 0 = 30 px per line
  DWORD m_thumbColor = 0xFFC7C7C7;
  DWORD m_thumbHotColor = 0xFFA0A0A0;
  DWORD m_trackColor = 0;
  std::wstring m_thumbImage, m_thumbHotImage;
  bool m_thumbHot = false;
  bool m_thumbDrag = false;
  int m_dragOffset = 0;
};

// Children stacked top to bottom.
class VerticalLayout : public Container {
 public:
  std::wstring GetClass() const override;
  void* GetInterface(const std::wstring& name) override;
};

// Children side by side, left to right.
class HorizontalLayout : public Container {
 public:
  std::wstring GetClass() const override;
  void* GetInterface(const std::wstring& name) override;
};

// Shows one child at a time. Sends "tabselect" (wParam new index, lParam old).
// Attribute: selectedid.
class TabLayout : public Container {
 public:
  std::wstring GetClass() const override;
  void* GetInterface(const std::wstring& name) override;
  int GetCurSel() const { return m_curSel; }
  bool SelectItem(int index, bool sendNotify = true);
  bool SelectItem(Control* child, bool sendNotify = true);
  bool Add(Control* child) override;
  bool AddAt(Control* child, int index) override;
  bool Remove(Control* child, bool doNotDestroy = false) override;
  void RemoveAll() override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;

 protected:
  int m_curSel = -1;
  int m_pendingSel = -1;  // selectedid given before its child was added
};

class List;

// A list row that holds controls (built from a row template). Selectable;
// subclasses may override Select to restyle their labels.
class ListContainerElement : public HorizontalLayout {
 public:
  std::wstring GetClass() const override;
  void* GetInterface(const std::wstring& name) override;
  int GetIndex() const { return m_index; }
  void SetIndex(int index) { m_index = index; }
  List* GetOwnerList() const { return m_owner; }
  void SetOwnerList(List* owner) { m_owner = owner; }
  bool IsSelected() const { return m_selected; }
  // Changes the row's selection state; sendNotify raises "itemselect" /
  // "itemunselect" through the owning list.
  virtual bool Select(bool select = true, bool sendNotify = true);
  bool IsHot() const { return m_hot; }
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;  // + "selected"
  void DoEvent(TEventUI& event) override;
  bool DoPaint(HDC hdc, const RECT& rcPaint, Control* stopAt = nullptr) override;

 protected:
  List* m_owner = nullptr;
  int m_index = -1;
  bool m_selected = false;
  bool m_hot = false;
};

// A text-only row (combo items, simple lists). Attribute: text.
class ListLabelElement : public ListContainerElement {
 public:
  std::wstring GetClass() const override;
  void* GetInterface(const std::wstring& name) override;
  void PaintText(HDC hdc) override;
};

// Vertical list of rows with a scroll bar. Notifications: "itemselect"
// (sender the list, wParam new index, lParam old index), "itemunselect"
// (sender the row), "itemclick" (sender the row), "itemactivate" (sender the
// row; double-click or Enter), "scroll" (sender the list, wParam SB_* code).
// Attributes: header (hidden|visible; the kit draws no header), itembkcolor,
// itemhotbkcolor, itemselectedbkcolor, itemlinecolor, itemshowrowline,
// itemfont, itemtextcolor, itemselectedtextcolor, itemtextpadding,
// multiexpanding (ignored).
class List : public VerticalLayout {
 public:
  List();
  std::wstring GetClass() const override;
  void* GetInterface(const std::wstring& name) override;
  bool Add(Control* row) override;
  bool AddAt(Control* row, int index) override;
  bool Remove(Control* row, bool doNotDestroy = false) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;
  int GetCurSel() const { return m_curSel; }
  // Selects row index (-1 clears); takeFocus gives the list the focus.
  virtual bool SelectItem(int index, bool takeFocus = false, bool sendNotify = true);
  void UnSelectAll(bool sendNotify = false) { SelectItem(-1, false, sendNotify); }
  ListContainerElement* GetRow(int index) const;
  void SetScrollPos(SIZE pos, bool sendNotify = true) override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoEvent(TEventUI& event) override;

  // Row styling, read by rows when they paint.
  DWORD m_itemBkColor = 0;
  DWORD m_itemHotBkColor = 0;
  DWORD m_itemSelectedBkColor = 0;
  DWORD m_itemLineColor = 0;
  bool m_showRowLine = false;
  int m_itemFont = -1;
  DWORD m_itemTextColor = 0;
  DWORD m_itemSelectedTextColor = 0;
  RECT m_itemTextPadding{};

  // Used by rows.
  void OnRowClicked(ListContainerElement* row, bool activate);

 protected:
  void Renumber();
  int m_curSel = -1;
};

// Drop-down selection: children are ListLabelElement items (or any rows);
// the closed box shows the selected item's text (an item may say
// selected="true"). Sends "dropdown" when opened
// and "itemselect" (wParam new index, lParam old) when the choice changes.
// Attributes: dropboxsize ("0,150"), normalimage, hotimage, pushedimage,
// disabledimage, textpadding, itemfont, itemtextcolor, itemhotbkcolor,
// itemselectedbkcolor, selectedid.
class Combo : public Container {
 public:
  ~Combo() override;
  std::wstring GetClass() const override;
  void* GetInterface(const std::wstring& name) override;
  int GetCurSel() const { return m_curSel; }
  bool SelectItem(int index, bool sendNotify = true);
  // An item added with selected="true" becomes the choice.
  bool AddAt(Control* child, int index) override;
  std::wstring GetText() const override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoEvent(TEventUI& event) override;
  bool DoPaint(HDC hdc, const RECT& rcPaint, Control* stopAt = nullptr) override;
  SIZE LayoutChildren(RECT rc) override;
  // Opens the drop-down window; it closes on a choice or on losing focus.
  bool Activate();

  SIZE m_dropBoxSize{0, 150};
  std::wstring m_normalImage, m_hotImage, m_pushedImage, m_disabledImage;
  RECT m_textPadding{2, 0, 2, 0};
  int m_itemFont = -1;
  DWORD m_itemTextColor = 0;
  DWORD m_itemHotBkColor = 0xFFE9F5FF;
  DWORD m_itemSelectedBkColor = 0xFFC1E3FF;

 protected:
  int m_curSel = -1;
  UINT m_state = 0;
  HWND m_dropWnd = nullptr;
  friend struct ComboDrop;
};

}  // namespace skinkit
