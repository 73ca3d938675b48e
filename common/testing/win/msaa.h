#pragma once
// Reading windows through MSAA in tests, as a screen reader would.
//
// How to read a window in a test:
//   zq::msaa::ComApartment com;                       // 1. this thread uses COM (an STA)
//   auto client = zq::msaa::AccObject::FromWindow(hwnd);   // 2. the window's client area
//   auto ok = client.Find(L"确定", ROLE_SYSTEM_PUSHBUTTON); // 3. a control by name (and role)
//   EXPECT_FALSE(ok.Has(STATE_SYSTEM_UNAVAILABLE)) << ok.Describe();
//   ok.DoDefaultAction();                             // 4. what a click does; it runs on the
//   zq::msaa::PumpUntil([&] { return ...; });         //    window's thread: wait for the result
// Events: construct a WinEventRecorder before acting, then WaitFor the
// event; resolve recorded events with AccObject::FromEvent afterwards (never
// from inside the hook: it is re-entered while a COM call waits).
// Rules: the reading thread must have initialised COM (ComApartment); a
// window on another thread is read through a proxy, which needs that thread
// to be an STA that keeps pumping messages. A window on this thread is read
// directly, but its posted work (default actions, events) only happens while
// this thread pumps (PumpUntil, WaitFor). wine's objects for standard
// controls are incomplete: assert only on the kit's own objects.
#include <windows.h>
#include <oleacc.h>

#include <functional>
#include <string>
#include <vector>

#include "common/win/scoped.h"

namespace zq::msaa {

// COM for this thread as a single-threaded apartment, for the scope.
class ComApartment : public zq::ScopedCom {
 public:
  ComApartment() : zq::ScopedCom(COINIT_APARTMENTTHREADED) {}
  // This scope made the apartment (a thread already in another one is not ok).
  bool ok() const { return SUCCEEDED(Result()); }
};

// Pumps this thread's messages until done() holds or timeoutMs passes.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

// One accessible object (or a simple child element of one). Empty when a
// lookup found nothing; every reader then answers empty values.
class AccObject {
 public:
  AccObject() = default;
  AccObject(IAccessible* acc, long child);  // adds a reference
  AccObject(const AccObject& o);
  AccObject& operator=(const AccObject& o);
  ~AccObject();

  // The object of a window part (OBJID_CLIENT: what a window draws).
  static AccObject FromWindow(HWND hwnd, LONG objectId = OBJID_CLIENT);
  // The object an event was about.
  static AccObject FromEvent(HWND hwnd, LONG objectId, LONG childId);
  // The object at a screen point (physical pixels).
  static AccObject FromPoint(POINT screen);

  explicit operator bool() const { return m_acc != nullptr; }
  IAccessible* get() const { return m_acc; }
  long child() const { return m_child; }

  std::wstring Name() const;
  std::wstring Value() const;
  std::wstring Description() const;
  std::wstring DefaultAction() const;
  long Role() const;   // ROLE_SYSTEM_..., 0 when unknown
  long State() const;  // STATE_SYSTEM_... bits
  bool Has(long stateBits) const { return (State() & stateBits) == stateBits; }
  RECT Location() const;  // screen rectangle, physical pixels
  HWND Window() const;    // WindowFromAccessibleObject

  std::vector<AccObject> Children() const;
  AccObject Parent() const;
  // Depth-first, in child order: the first object with this name (empty:
  // any) and role (0: any).
  AccObject Find(const std::wstring& name, long role = 0, int maxDepth = 12) const;
  std::vector<AccObject> FindAll(long role, int maxDepth = 12) const;
  AccObject Focus() const;
  std::vector<AccObject> Selection() const;
  AccObject HitTest(POINT screen) const;
  AccObject Navigate(long navDir) const;

  HRESULT DoDefaultAction() const;
  HRESULT Select(long selFlags) const;

  // "push button \"OK\" [focusable focused]" (UTF-8) for failure messages.
  std::string Describe() const;

 private:
  AccObject FromVariant(VARIANT& v) const;  // takes v's reference
  IAccessible* m_acc = nullptr;
  long m_child = CHILDID_SELF;
};

// A WinEvent as the hook saw it.
struct WinEvent {
  DWORD event = 0;
  HWND hwnd = nullptr;
  LONG objectId = 0;
  LONG childId = 0;
};

// Records WinEvents through an out-of-context hook installed on this
// thread: they arrive while this thread pumps messages (WaitFor pumps).
class WinEventRecorder {
 public:
  // Events of process pid (0: every process) between eventMin and eventMax.
  explicit WinEventRecorder(DWORD pid = GetCurrentProcessId(), DWORD eventMin = EVENT_OBJECT_CREATE,
                            DWORD eventMax = EVENT_OBJECT_END);
  ~WinEventRecorder();
  WinEventRecorder(const WinEventRecorder&) = delete;
  WinEventRecorder& operator=(const WinEventRecorder&) = delete;
  bool ok() const { return m_hook != nullptr; }

  const std::vector<WinEvent>& Events() const { return m_events; }
  void Clear() { m_events.clear(); }
  // Pumps until an event matching pred has been recorded; returns it (an
  // empty record on timeout). Events already recorded count.
  WinEvent WaitFor(const std::function<bool(const WinEvent&)>& pred, DWORD timeoutMs = 5000);
  // Same for an event kind about window hwnd (null: any window).
  WinEvent WaitFor(DWORD event, HWND hwnd, DWORD timeoutMs = 5000);

 private:
  static void CALLBACK Hook(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG idObject, LONG idChild, DWORD thread,
                            DWORD time);
  HWINEVENTHOOK m_hook = nullptr;
  std::vector<WinEvent> m_events;
};

// Readable names for failure messages.
std::string RoleName(long role);
std::string EventName(DWORD event);

}  // namespace zq::msaa
