#pragma once
// Base control of the skin kit, the notification record and the input event
// record. All controls live on their window's thread; none is thread-safe.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace skinkit {

class Control;
class Container;
class PaintManager;

// A notification a control sends to its window ("click", "selectchanged",
// "textchanged", "setfocus", "killfocus", "return", "itemclick",
// "itemactivate", "itemselect", "itemunselect", "scroll", "menu", "tabselect",
// "windowinit", "dropdown", "valuechanged", "movevaluechanged"). Custom
// controls may send names of their own.
// Always delivered on the window's thread.
struct TNotifyUI {
  std::wstring sType;          // the notification's name
  Control* pSender = nullptr;  // the control it is about (never null except "windowinit": the root)
  DWORD dwTimestamp = 0;       // GetTickCount() when it was raised
  POINT ptMouse{};             // cursor, client coordinates, when raised
  WPARAM wParam = 0;           // type-specific: "itemselect" new index, "tabselect" new index, "scroll" SB_ code...
  LPARAM lParam = 0;           // type-specific: "itemselect" old index, "tabselect" old index...
};
using Notification = TNotifyUI;

// Receiver of notifications (a window implements it).
class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

// Sees every window message before the kit (key-down reaches the window's
// handler before the focused control). Set handled to stop the kit's handling.
class IMessageFilterUI {
 public:
  virtual ~IMessageFilterUI() = default;
  virtual LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
};

// Creates controls for custom element names in layouts; return null to let
// the kit report the element as unknown (it is then skipped with its children).
class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  virtual Control* CreateControl(const wchar_t* className) = 0;
};

// Input events the kit routes to controls.
enum class EventType {
  MouseMove, MouseLeave, MouseEnter, MouseHover,
  ButtonDown, ButtonUp, DoubleClick, RButtonDown, RButtonUp, ContextMenu,
  ScrollWheel, KeyDown, KeyUp, Char, SetFocus, KillFocus, SetCursor, Timer,
};

struct TEventUI {
  EventType Type = EventType::MouseMove;
  Control* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse{};          // client coordinates
  TCHAR chKey = 0;          // KeyDown/KeyUp: virtual key; Char: character
  WORD wKeyState = 0;       // MK_* flags
  WPARAM wParam = 0;        // raw message parameters (ScrollWheel: SB_LINEUP/SB_LINEDOWN in wParam)
  LPARAM lParam = 0;
};

// Flags for Control::FindControl walks.
enum : UINT {
  kFindVisible = 0x1,
  kFindEnabled = 0x2,
  kFindHitTest = 0x4,   // only controls that take the mouse
  kFindTopFirst = 0x8,  // children drawn last are tried first
  kFindMeFirst = 0x80,
};

// Base of every control: a rectangle with a name, text, background, border
// and tooltip, laid out by its parent container. Sizes given to setters are at
// 100 %; the kit scales them by the window's DPI factor.
class Control {
 public:
  Control();
  virtual ~Control();

  // Class name as used in layouts ("Control", "Label", "Button"...).
  virtual std::wstring GetClass() const;
  // Cast helper for names used in layouts: returns this when the control is
  // (or derives from) the given class name, else null.
  virtual void* GetInterface(const std::wstring& name);

  const std::wstring& GetName() const { return m_name; }
  void SetName(const std::wstring& name);  // FindControl follows renames

  virtual std::wstring GetText() const { return m_text; }
  virtual void SetText(const std::wstring& text);
  const std::wstring& GetToolTip() const { return m_tooltip; }
  void SetToolTip(const std::wstring& tip) { m_tooltip = tip; }
  // What a screen reader calls the control when it shows no text and has no
  // tooltip (attribute "accname"), and a role the kind alone does not give
  // (attribute "accrole": "pagetab", "list", "listitem"...).
  const std::wstring& GetAccessibleName() const { return m_accName; }
  void SetAccessibleName(const std::wstring& name);
  const std::wstring& GetAccessibleRole() const { return m_accRole; }
  void SetAccessibleRole(const std::wstring& role) { m_accRole = role; }
  // A control that is an item of a list the kit does not build itself (a
  // strip of thumbnails): it takes part in that list's selection, tells
  // whether it is the selected item, and a click is its default action.
  virtual bool IsSelectableItem() const { return false; }
  virtual bool IsItemSelected() const { return false; }

  // Visibility: a hidden control takes no room in its parent's layout.
  virtual bool IsVisible() const;  // false also when an ancestor is hidden
  virtual void SetVisible(bool visible = true);
  bool IsOwnVisible() const { return m_visible; }
  virtual bool IsEnabled() const;
  virtual void SetEnabled(bool enabled = true);
  bool IsMouseEnabled() const { return m_mouse; }
  void SetMouseEnabled(bool enabled = true) { m_mouse = enabled; }
  bool IsKeyboardEnabled() const { return m_keyboard; }
  void SetKeyboardEnabled(bool enabled = true) { m_keyboard = enabled; }
  virtual bool IsFocused() const;
  virtual void SetFocus();
  bool IsFloat() const { return m_float; }
  void SetFloat(bool f = true);

  // Rectangle in client pixels (already scaled), set by layout.
  const RECT& GetPos() const { return m_rcItem; }
  virtual void SetPos(RECT rc, bool needInvalidate = true);
  // Fixed sizes at 100 % (0 = stretch); the layout scales them.
  int GetFixedWidth() const { return m_fixedW; }
  int GetFixedHeight() const { return m_fixedH; }
  void SetFixedWidth(int cx);
  void SetFixedHeight(int cy);
  void SetMinWidth(int cx);
  void SetMaxWidth(int cx);
  void SetMinHeight(int cy);
  void SetMaxHeight(int cy);
  // Float controls: position relative to the parent's top-left, at 100 %.
  void SetFloatPos(RECT rc);
  RECT GetFloatPos() const { return m_floatPos; }
  // Relative float anchors (fractions of the parent's size), when given.
  bool GetFloatAnchors(double out[4]) const {
    for (int i = 0; i < 4; ++i) out[i] = m_anchors[i];
    return m_anchored;
  }
  int GetMinWidth() const { return m_minW; }
  int GetMaxWidth() const { return m_maxW; }
  int GetMinHeight() const { return m_minH; }
  int GetMaxHeight() const { return m_maxH; }
  RECT GetPadding() const { return m_padding; }
  void SetPadding(RECT rc);

  // Background: colour 0xAARRGGBB (0 = none); image descriptor, either a file
  // name or "file='x.png' dest='l,t,r,b' source='l,t,r,b' corner='l,t,r,b' fade='255'".
  DWORD GetBkColor() const { return m_bkColor; }
  void SetBkColor(DWORD argb);
  const std::wstring& GetBkImage() const { return m_bkImage; }
  void SetBkImage(const std::wstring& descriptor);
  void SetBorderColor(DWORD argb);
  DWORD GetBorderColor() const { return m_borderColor; }
  void SetFocusBorderColor(DWORD argb);
  void SetBorderSize(int width);
  void SetBorderRound(SIZE radii);

  // Any layout attribute by its layout name ("bkcolor", "padding"...).
  virtual void SetAttribute(const std::wstring& name, const std::wstring& value);
  // A list as written in <Default value="...">: name="value" name2="value2".
  void ApplyAttributeList(const std::wstring& list);

  Control* GetParent() const { return m_parent; }
  PaintManager* GetManager() const { return m_manager; }
  // Called by containers when the control joins a window.
  virtual void SetManager(PaintManager* manager, Control* parent, bool init = true);
  // Called once when the control has joined a window whose layout is built.
  virtual void DoInit() {}
  void Init();

  void SetUserData(const std::wstring& data) { m_userData = data; }
  const std::wstring& GetUserData() const { return m_userData; }
  void SetTag(UINT_PTR tag) { m_tag = tag; }
  UINT_PTR GetTag() const { return m_tag; }

  // Repaint this control's rectangle; NeedUpdate re-lays out this control,
  // NeedParentUpdate its parent (sizes changed).
  void Invalidate();
  void NeedUpdate();
  void NeedParentUpdate();
  bool IsUpdateNeeded() const { return m_updateNeeded; }

  // Layout: the size this control wants given the space available (pixels).
  virtual SIZE EstimateSize(SIZE available);

  // Input, painting and lookup; override to make a custom control.
  virtual void DoEvent(TEventUI& event);
  void Event(TEventUI& event);  // runs OnEvent listeners, then DoEvent
  virtual bool DoPaint(HDC hdc, const RECT& rcPaint, Control* stopAt = nullptr);
  virtual void PaintBkColor(HDC hdc);
  virtual void PaintBkImage(HDC hdc);
  virtual void PaintStatusImage(HDC hdc);
  virtual void PaintText(HDC hdc);
  virtual void PaintBorder(HDC hdc);
  // Walk used by lookups: proc returns the control to stop at, or null.
  virtual Control* FindControl(const std::function<Control*(Control*)>& proc, UINT flags);
  // Topmost visible control under pt that takes the mouse (client pixels).
  virtual Control* FindControlAt(POINT pt);

  // Draws an image descriptor (see SetBkImage) into this control's rectangle.
  bool DrawImage(HDC hdc, const std::wstring& descriptor, const RECT* dest = nullptr);

  // Listeners run before DoEvent; returning false stops the event.
  std::vector<std::function<bool(TEventUI&)>> OnEvent;

  // Scaled helpers for subclasses.
  int Scale(int v) const;
  RECT ScaleRect(RECT rc) const;

 protected:
  PaintManager* m_manager = nullptr;
  Control* m_parent = nullptr;
  std::wstring m_name;
  std::wstring m_text;
  std::wstring m_tooltip;
  std::wstring m_accName;
  std::wstring m_accRole;
  std::wstring m_userData;
  UINT_PTR m_tag = 0;
  bool m_visible = true;
  bool m_enabled = true;
  bool m_mouse = true;
  bool m_keyboard = true;
  bool m_float = false;
  bool m_updateNeeded = true;
  bool m_inited = false;
  RECT m_rcItem{};
  RECT m_rcPaint{};
  RECT m_padding{};
  RECT m_floatPos{};  // 100 %
  bool m_anchored = false;       // float="l,t,r,b" fractions of the parent
  double m_anchors[4] = {0, 0, 0, 0};
  int m_fixedW = 0, m_fixedH = 0;
  int m_minW = 0, m_minH = 0, m_maxW = 99999, m_maxH = 99999;
  DWORD m_bkColor = 0;
  DWORD m_bkColor2 = 0;
  DWORD m_borderColor = 0;
  DWORD m_focusBorderColor = 0;
  int m_borderSize = 0;
  SIZE m_borderRound{};
  std::wstring m_bkImage;
  std::wstring m_cursor;  // "hand", "arrow", "ibeam"...
  bool m_contextMenu = false;  // sends "menu" on a right click / context-menu key
};

}  // namespace skinkit
