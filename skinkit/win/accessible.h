#pragma once
// MSAA for kit windows: the client area of every kit window is an
// accessible object whose children are the window's visible controls in
// layout order. Used inside the kit; components get it by deriving from
// WindowImplBase (the window answers WM_GETOBJECT itself).
#include <windows.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "skinkit/core/accessible.h"

namespace skinkit {

class Control;
class PaintManager;

// Numbers a window's controls for MSAA clients. Accessible objects hold the
// bridge and a number, never a control: a control that leaves the tree is
// forgotten here, and once the window is gone every call on its objects
// fails. Lives on the window's thread, like the controls.
class AccessBridge {
 public:
  AccessBridge(PaintManager* pm, HWND hwnd);
  // A positive number for c, the same for as long as c is in the tree.
  long IdOf(Control* c);
  // The control numbered id, or null when it is gone.
  Control* ControlOf(long id) const;
  void Forget(Control* c);
  // The window is going away: nothing resolves any more.
  void Detach();
  PaintManager* Manager() const { return m_pm; }
  HWND Window() const { return m_hwnd; }
  DWORD Thread() const { return m_thread; }

 private:
  PaintManager* m_pm;
  HWND m_hwnd;
  DWORD m_thread;
  long m_next = 1;
  std::unordered_map<Control*, long> m_ids;
  std::unordered_map<long, Control*> m_controls;
};

// How a client sees control c right now (facts gathered from the tree).
core::AccDescription DescribeControl(PaintManager* pm, Control* c);
// Objects a client sees under node (null: the window's client area), in
// layout order: exposed, visible controls; arranging containers flattened.
std::vector<Control*> ListAccessibleChildren(PaintManager* pm, Control* node);
// The exposed ancestor a client sees as c's parent (null: the client area).
Control* AccessibleParentOf(PaintManager* pm, Control* c);
// What a click on c does; false when c has no default action or is disabled.
bool RunDefaultAction(PaintManager* pm, Control* c);
// The object returned for WM_GETOBJECT / OBJID_CLIENT (an LresultFromObject
// result), or 0 when the window's thread cannot serve it.
LRESULT ServeClientObject(const std::shared_ptr<AccessBridge>& bridge, WPARAM wParam);

}  // namespace skinkit
