/*
 * Shows a pop-up menu window whose layout comes from a file or from XML text, and reports the
 * chosen entry to a receiver window. MenuWindow builds a tree in which MenuBody holds MenuItem
 * entries. MenuBody fills in each entry's unset style from its own attributes as the entry is
 * added, and InitWindow then sizes and places the window from those entries. A click stores the
 * entry's name in a process-wide mailbox keyed by receiver and posts kMenuClickMessage carrying
 * only the mailbox id. The window closes on a click, Escape or loss of activation, and deletes
 * itself in OnFinalMessage.
 */
#include "skinkit/win/menu.h"

#include <algorithm>

#include "common/mailbox.h"
#include "skinkit/win/containers.h"
#include "skinkit/win/package.h"
#include "skinkit/win/render.h"
#include "skinkit/win/util.h"
#include "skinkit/win/window_base.h"

namespace skinkit {

using util::IEquals;

namespace {

using ChoiceBox = zq::Mailbox<std::wstring>;

ChoiceBox& Choices() {
  static ChoiceBox* box = new ChoiceBox;  // lives for the process
  return *box;
}

// The receiver's handle becomes the mailbox key, so each receiver window's choices are kept apart.
ChoiceBox::Window Key(HWND wnd) { return reinterpret_cast<ChoiceBox::Window>(wnd); }

}  // namespace

std::wstring TakeMenuItemName(HWND receiver, WPARAM wParam) {
  // An id the mailbox does not hold for this receiver yields an empty string rather than an error.
  return Choices().Take(Key(receiver), static_cast<ChoiceBox::Id>(wParam)).value_or(std::wstring());
}

void DropMenuChoices(HWND receiver) { (void)Choices().DropFor(Key(receiver)); }

namespace {

// One menu entry: a left-aligned button with an optional icon.
class MenuItem : public Button {
 public:
  std::wstring GetClass() const override { return L"MenuElement"; }
  void* GetInterface(const std::wstring& name) override {
    if (IEquals(name, L"MenuElement")) return this;
    return Button::GetInterface(name);
  }
  void SetAttribute(const std::wstring& name, const std::wstring& value) override {
    // Other attributes go to Button unchanged; the icon is only stored here and drawn in
    // PaintStatusImage.
    if (IEquals(name, L"icon")) m_icon = value;
    else Button::SetAttribute(name, value);
  }
  void PaintStatusImage(HDC hdc) override {
    Button::PaintStatusImage(hdc);
    if (m_icon.empty()) return;
    // The icon is centred vertically in the item. At scale 100, a 30-pixel item with a 16-pixel
    // icon puts the icon's top at m_rcItem.top + 7, and its left edge is m_iconLeft scaled from
    // the item's left.
    int h = m_rcItem.bottom - m_rcItem.top;
    int isz = Scale(m_iconSize.cy);
    int left = m_rcItem.left + Scale(m_iconLeft);
    RECT icon{left, m_rcItem.top + (h - isz) / 2, left + Scale(m_iconSize.cx), m_rcItem.top + (h - isz) / 2 + isz};
    DrawImage(hdc, m_icon, &icon);
  }
  std::wstring m_icon;
  SIZE m_iconSize{16, 16};
  int m_iconLeft = 12;
};

// The menu body: holds the entries and styles them.
class MenuBody : public VerticalLayout {
 public:
  std::wstring GetClass() const override { return L"Menu"; }
  void SetAttribute(const std::wstring& name, const std::wstring& value) override {
    SIZE sz;
    DWORD col;
    int i;
    if (IEquals(name, L"itemheight")) { if (util::ParseInt(value, i) && i > 0) itemHeight = i; }
    else if (IEquals(name, L"width")) { if (util::ParseInt(value, i) && i > 0) width = i; }
    else if (IEquals(name, L"itemhotbkcolor") || IEquals(name, L"itemselectedbkcolor")) { if (util::ParseColor(value, col)) hotBk = col; }
    else if (IEquals(name, L"itembkcolor")) { if (util::ParseColor(value, col)) itemBk = col; }
    else if (IEquals(name, L"itemtextcolor") || IEquals(name, L"textcolor")) { if (util::ParseColor(value, col)) textColor = col; }
    else if (IEquals(name, L"textindent")) { if (util::ParseInt(value, i)) textIndent = i; }
    else if (IEquals(name, L"iconsize")) { if (util::ParseSize(value, sz)) iconSize = sz; }
    else if (IEquals(name, L"itemfont") || IEquals(name, L"font")) { if (util::ParseInt(value, i)) font = i; }
    else VerticalLayout::SetAttribute(name, value);
  }
  bool AddAt(Control* child, int index) override {
    // Only children exposing the MenuElement interface are styled; other controls are added as
    // they are.
    if (auto* item = static_cast<MenuItem*>(child->GetInterface(L"MenuElement"))) {
      // Each default applies only where the entry left the value unset (zero height or colour,
      // negative font, zero left padding), so values set on an item win. The body's values are
      // read at the moment each child is added.
      if (item->GetFixedHeight() == 0) item->SetFixedHeight(itemHeight);
      // An itemBk of zero means no item background is applied.
      if (itemBk && !item->GetBkColor()) item->SetBkColor(itemBk);
      if (!item->GetHotBkColor()) item->SetHotBkColor(hotBk);
      if (!item->GetTextColor()) item->SetTextColor(textColor);
      if (item->GetFont() < 0) item->SetFont(font);
      item->SetTextStyle(DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
      RECT pad = item->GetTextPadding();
      if (pad.left == 0) item->SetTextPadding(RECT{textIndent, pad.top, pad.right, pad.bottom});
      item->m_iconSize = iconSize;
      // Centres the icon within the text indent: with the defaults, (40 - 16) / 2 = 12. An icon
      // wider than the indent gives 0.
      item->m_iconLeft = std::max(0, static_cast<int>((textIndent - iconSize.cx) / 2));
    }
    return VerticalLayout::AddAt(child, index);
  }
  int itemHeight = 30;
  int width = 160;
  DWORD hotBk = 0xFFF5F5F5;
  DWORD itemBk = 0;
  DWORD textColor = 0xFF333333;
  int textIndent = 40;
  SIZE iconSize{16, 16};
  int font = -1;
};

class MenuWindow : public WindowImplBase {
 public:
  MenuWindow(HWND receiver, std::wstring file, std::string xml, POINT pt, std::shared_ptr<Package> package)
      : m_receiver(receiver), m_file(std::move(file)), m_xml(std::move(xml)), m_pt(pt), m_package(std::move(package)) {}
  const wchar_t* GetWindowClassName() const override { return L"SkinKitMenu"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS | CS_DROPSHADOW; }
  std::wstring GetSkinFile() override { return m_file; }
  Control* CreateControl(const wchar_t* cls) override {
    if (IEquals(cls, L"Menu")) return new MenuBody;
    if (IEquals(cls, L"MenuElement")) return new MenuItem;
    return nullptr;
  }
  // A non-empty XML string takes precedence over the file name. The package is set on the paint
  // manager before building, so the layout is loaded with it.
  Control* BuildRoot() override {
    if (m_package) m_pm.SetPackage(m_package);
    DialogBuilder b;
    if (!m_xml.empty()) return b.CreateFromString(m_xml, this, &m_pm);
    return b.Create(m_file, this, &m_pm);
  }
  void InitWindow() override {
    // Size from the entries; place at the point, kept on its monitor.
    auto* body = FindBody(m_pm.GetRoot());
    // Height is the body's top and bottom inset plus each visible child's fixed height, or
    // itemHeight where a child has none. For example, three visible 30-pixel items and no inset
    // give 90. Without a body the window is 160 wide and 1 high before scaling.
    int w = 160, h = 0;
    if (body) {
      w = body->width;
      RECT inset = body->GetInset();
      h = inset.top + inset.bottom;
      for (int i = 0; i < body->GetCount(); ++i) {
        Control* c = body->GetItemAt(i);
        if (c->IsOwnVisible()) h += c->GetFixedHeight() > 0 ? c->GetFixedHeight() : body->itemHeight;
      }
      if (body->GetBorderColor() == 0) {
        body->SetBorderColor(0xFFDDDDDD);
        body->SetBorderSize(1);
      }
      if (!body->GetBkColor()) body->SetBkColor(0xFFFFFFFF);
    }
    // A non-zero init size from the layout overrides the computed width or height.
    SIZE init = m_pm.GetInitSize();
    if (init.cx > 0) w = init.cx;
    if (init.cy > 0) h = init.cy;
    w = m_pm.Scale(w);
    h = m_pm.Scale(std::max(h, 1));
    MONITORINFO mi{};
  mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromPoint(m_pt, MONITOR_DEFAULTTONEAREST), &mi);
    int x = m_pt.x, y = m_pt.y;
    // When the menu would cross the monitor's work area it opens to the left of or above the
    // point, clamped to the work area. For example, with x = 1900, w = 160 and a right edge of
    // 1920, x becomes 1740.
    if (x + w > mi.rcWork.right) x = std::max<int>(mi.rcWork.left, x - w);
    if (y + h > mi.rcWork.bottom) y = std::max<int>(mi.rcWork.top, y - h);
    // SWP_NOACTIVATE leaves activation to the SetForegroundWindow call in ShowMenu.
    SetWindowPos(m_hwnd, HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE);
  }
  void Notify(TNotifyUI& msg) override {
    if (msg.sType == L"click" && msg.pSender && msg.pSender->GetInterface(L"MenuElement")) {
      const std::wstring& name = msg.pSender->GetName();
      // The choice is only delivered while the receiver window still exists; the menu closes
      // either way.
      if (m_receiver && IsWindow(m_receiver)) {
        (void)Choices().Deliver(Key(m_receiver), name, [](ChoiceBox::Window w, ChoiceBox::Id id) {
          return PostMessageW(reinterpret_cast<HWND>(w), kMenuClickMessage, static_cast<WPARAM>(id), 0) != 0;
        });
      }
      Close(IDOK);
    }
  }
  LRESULT ResponseDefaultKeyEvent(WPARAM key) override {
    if (key == VK_ESCAPE) {
      Close(IDCANCEL);
      return TRUE;
    }
    return FALSE;
  }
  LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM, BOOL& handled) override {
    handled = FALSE;
    // m_closing makes the close happen once, even if deactivation is reported again while closing.
    // handled stays FALSE, so the base class still processes the message.
    if (msg == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE && !m_closing) {
      m_closing = true;
      Close(IDCANCEL);
    }
    return 0;
  }
  // MenuWnd always creates MenuWindow with new, so the window frees itself once its last message
  // is handled.
  void OnFinalMessage(HWND) override { delete this; }

 private:
  static MenuBody* FindBody(Control* root) {
    if (!root) return nullptr;
    // Matches by interface or by class name; dynamic_cast then returns null for anything that is
    // not a MenuBody.
    Control* c = root->FindControl([](Control* x) { return x->GetInterface(L"Menu") || x->GetClass() == L"Menu" ? x : nullptr; },
                                   kFindMeFirst);
    return dynamic_cast<MenuBody*>(c);
  }
  HWND m_receiver;
  std::wstring m_file;
  std::string m_xml;
  POINT m_pt;
  std::shared_ptr<Package> m_package;
  bool m_closing = false;
};

HWND ShowMenu(MenuWindow* w, HWND receiver) {
  // Created at 10x10; InitWindow sets the real size and position.
  HWND hwnd = w->Create(receiver, L"", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 0, 0, 10, 10);
  if (!hwnd) {
    // Only a failed Create leaves the object without a window, so it is deleted here; otherwise
    // OnFinalMessage deletes it.
    delete w;
    return nullptr;
  }
  ::ShowWindow(hwnd, SW_SHOW);
  // Bringing the menu to the foreground gives it activation, and losing that activation later is
  // what closes it.
  SetForegroundWindow(hwnd);
  return hwnd;
}

}  // namespace

HWND MenuWnd::Show(HWND receiver, const std::wstring& xmlFile, POINT screenPt, std::shared_ptr<Package> package) {
  return ShowMenu(new MenuWindow(receiver, xmlFile, std::string(), screenPt, std::move(package)), receiver);
}

HWND MenuWnd::ShowFromString(HWND receiver, const std::string& xml, POINT screenPt, std::shared_ptr<Package> package) {
  // Empty XML is refused here, since BuildRoot would otherwise fall back to loading an empty file
  // name.
  if (xml.empty()) return nullptr;
  return ShowMenu(new MenuWindow(receiver, L"", xml, screenPt, std::move(package)), receiver);
}

}  // namespace skinkit
