#pragma once
// Pop-up menu window built from a layout (<Menu> with <MenuElement name=..
// text=.. icon=..> items). A chosen item is posted to the receiver window as
// kMenuClickMessage; its wParam is only an id (any process may post that
// message), and the receiver takes the item's name with TakeMenuItemName.
#include <string>

#include "skinkit/win/paint_manager.h"

namespace skinkit {

constexpr UINT kMenuClickMessage = WM_USER + 121;

// The name of the item chosen for `receiver` that a kMenuClickMessage's
// wParam stands for, taken once; empty for a message no menu of ours sent.
std::wstring TakeMenuItemName(HWND receiver, WPARAM wParam);
// The receiver is going: choices it has not taken are freed. Windows of the
// kit do this when they are destroyed.
void DropMenuChoices(HWND receiver);

class MenuWnd {
 public:
  // Opens the menu of layout xmlFile (from package, or the process-wide
  // package when null) with its top-left corner at screenPt (moved to stay on
  // the monitor). The menu closes itself on a choice, Escape, or when it loses
  // activation, and deletes itself. Returns the menu window, or null.
  static HWND Show(HWND receiver, const std::wstring& xmlFile, POINT screenPt,
                   std::shared_ptr<Package> package = nullptr);
  // Same for a layout given as XML text (UTF-8); used by tests.
  static HWND ShowFromString(HWND receiver, const std::string& xml, POINT screenPt,
                             std::shared_ptr<Package> package = nullptr);
};

}  // namespace skinkit
