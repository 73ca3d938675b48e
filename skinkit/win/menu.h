#pragma once
// Pop-up menu window built from a layout (<Menu> with <MenuElement name=..
// text=.. icon=..> items). A chosen item is posted to the receiver window as
// kMenuClickMessage with wParam = the item's name as a heap string; the
// receiver takes it with TakeMenuItemName (which frees it).
#include <string>

#include "skinkit/win/paint_manager.h"

namespace skinkit {

constexpr UINT kMenuClickMessage = WM_USER + 121;

// Takes ownership of the name carried by a kMenuClickMessage's wParam.
std::wstring TakeMenuItemName(WPARAM wParam);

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
