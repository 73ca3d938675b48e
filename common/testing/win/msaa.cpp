/*
 * Wraps MSAA for tests. AccObject holds a counted IAccessible reference plus a child id:
 * CHILDID_SELF means the object itself, and any other id means a simple element read through that
 * object. Every lookup that yields a VARIANT (children, parent, focus, selection, hit test,
 * navigation) goes through FromVariant, which turns an id or an IDispatch into an AccObject and
 * clears the VARIANT. WinEventRecorder installs an out-of-context hook whose static callback finds
 * its recorder in a mutex-guarded map and only appends the event. PumpUntil and WaitFor pump this
 * thread's messages, which is when those callbacks run, and then test a predicate.
 */
#include "common/testing/win/msaa.h"

#include <map>
#include <mutex>

#include "common/testing/win/wait.h"
#include "common/win/text_win.h"

namespace zq::msaa {

namespace {

// Builds the VT_I4 child argument every IAccessible getter takes; a VT_I4 holds no reference, so
// these temporaries need no VariantClear.
VARIANT ChildVariant(long child) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = child;
  return v;
}

// Takes ownership of a BSTR. It copies exactly SysStringLen characters, so embedded zeros survive,
// and frees the BSTR even when it is null.
std::wstring TakeBstr(BSTR b) {
  std::wstring s = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
  SysFreeString(b);
  return s;
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  // The timeout is replaced by whatever Deadline returns for it before the clock starts.
  timeoutMs = zq::test::Deadline(timeoutMs);
  DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // The predicate is checked after each drain, so a result that is already true returns at once
    // without waiting.
    if (done()) return true;
    // Unsigned tick subtraction still gives the elapsed time when GetTickCount wraps around. On
    // timeout, done() is asked once more so a result that arrived during the last pump still
    // counts.
    if (GetTickCount() - start > timeoutMs) return done();
    // Sleeps at most 10 ms, or less if messages arrive, so the predicate is polled even when no
    // message ever comes.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// ---- AccObject ---------------------------------------------------------------
AccObject::AccObject(IAccessible* acc, long child) : m_acc(acc), m_child(child) {
  // Each AccObject owns one reference; an empty object (null pointer) owns none.
  if (m_acc) m_acc->AddRef();
}
AccObject::AccObject(const AccObject& o) : AccObject(o.m_acc, o.m_child) {}
AccObject& AccObject::operator=(const AccObject& o) {
  if (this == &o) return *this;
  // AddRef before Release: when both objects share the same IAccessible, releasing first could
  // drop its last reference before it is taken again.
  if (o.m_acc) o.m_acc->AddRef();
  if (m_acc) m_acc->Release();
  m_acc = o.m_acc;
  m_child = o.m_child;
  return *this;
}
AccObject::~AccObject() {
  if (m_acc) m_acc->Release();
}

AccObject AccObject::FromWindow(HWND hwnd, LONG objectId) {
  IAccessible* acc = nullptr;
  if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(objectId), IID_IAccessible,
                                        reinterpret_cast<void**>(&acc))) ||
      !acc)
    return {};
  // The constructor took its own reference, so the one AccessibleObjectFromWindow handed over is
  // released right after.
  AccObject o(acc, CHILDID_SELF);
  acc->Release();
  return o;
}

AccObject AccObject::FromEvent(HWND hwnd, LONG objectId, LONG childId) {
  IAccessible* acc = nullptr;
  VARIANT child;
  VariantInit(&child);
  if (FAILED(AccessibleObjectFromEvent(hwnd, static_cast<DWORD>(objectId), static_cast<DWORD>(childId), &acc, &child)) ||
      !acc)
    return {};
  // A child id other than VT_I4 (for example VT_EMPTY) is read as the object itself.
  long id = child.vt == VT_I4 ? child.lVal : CHILDID_SELF;
  VariantClear(&child);
  AccObject o(acc, id);
  acc->Release();
  return o;
}

AccObject AccObject::FromPoint(POINT screen) {
  IAccessible* acc = nullptr;
  VARIANT child;
  VariantInit(&child);
  if (FAILED(AccessibleObjectFromPoint(screen, &acc, &child)) || !acc) return {};
  long id = child.vt == VT_I4 ? child.lVal : CHILDID_SELF;
  VariantClear(&child);
  AccObject o(acc, id);
  acc->Release();
  return o;
}

AccObject AccObject::FromVariant(VARIANT& v) const {
  AccObject out;
  if (v.vt == VT_I4) {
    // A VT_I4 id names a simple element of this same object, and CHILDID_SELF names this object
    // with its current child id.
    out = v.lVal == CHILDID_SELF ? AccObject(m_acc, m_child) : AccObject(m_acc, v.lVal);
    // A simple element may also be a full object of its own.
    if (v.lVal != CHILDID_SELF && m_acc) {
      IDispatch* d = nullptr;
      // Only S_OK with a pointer counts; S_FALSE means the child exists only as an element, so the
      // id-based object is kept.
      if (m_acc->get_accChild(v, &d) == S_OK && d) {
        IAccessible* acc = nullptr;
        if (SUCCEEDED(d->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&acc))) && acc) {
          out = AccObject(acc, CHILDID_SELF);
          acc->Release();
        }
        d->Release();
      }
    }
  } else if (v.vt == VT_DISPATCH && v.pdispVal) {
    IAccessible* acc = nullptr;
    if (SUCCEEDED(v.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&acc))) && acc) {
      out = AccObject(acc, CHILDID_SELF);
      acc->Release();
    }
  }
  // Consumes v whatever branch ran: callers must not clear it again and must VariantInit it before
  // reuse.
  VariantClear(&v);
  return out;
}

std::wstring AccObject::Name() const {
  if (!m_acc) return {};
  BSTR b = nullptr;
  if (FAILED(m_acc->get_accName(ChildVariant(m_child), &b))) return {};
  return TakeBstr(b);
}

std::wstring AccObject::Value() const {
  if (!m_acc) return {};
  BSTR b = nullptr;
  if (FAILED(m_acc->get_accValue(ChildVariant(m_child), &b))) return {};
  return TakeBstr(b);
}

std::wstring AccObject::Description() const {
  if (!m_acc) return {};
  BSTR b = nullptr;
  if (FAILED(m_acc->get_accDescription(ChildVariant(m_child), &b))) return {};
  return TakeBstr(b);
}

std::wstring AccObject::DefaultAction() const {
  if (!m_acc) return {};
  BSTR b = nullptr;
  if (FAILED(m_acc->get_accDefaultAction(ChildVariant(m_child), &b))) return {};
  return TakeBstr(b);
}

// A role given as a string (not VT_I4) and any failure both read as 0.
long AccObject::Role() const {
  if (!m_acc) return 0;
  VARIANT v;
  VariantInit(&v);
  if (FAILED(m_acc->get_accRole(ChildVariant(m_child), &v))) return 0;
  long r = v.vt == VT_I4 ? v.lVal : 0;
  VariantClear(&v);
  return r;
}

long AccObject::State() const {
  if (!m_acc) return 0;
  VARIANT v;
  VariantInit(&v);
  if (FAILED(m_acc->get_accState(ChildVariant(m_child), &v))) return 0;
  long s = v.vt == VT_I4 ? v.lVal : 0;
  VariantClear(&v);
  return s;
}

RECT AccObject::Location() const {
  RECT rc{};
  if (!m_acc) return rc;
  long x = 0, y = 0, cx = 0, cy = 0;
  if (FAILED(m_acc->accLocation(&x, &y, &cx, &cy, ChildVariant(m_child)))) return rc;
  // accLocation reports left, top, width and height; for example x=10, cx=20 gives left 10 and
  // right 30.
  return RECT{x, y, x + cx, y + cy};
}

HWND AccObject::Window() const {
  HWND hwnd = nullptr;
  if (m_acc && FAILED(WindowFromAccessibleObject(m_acc, &hwnd))) hwnd = nullptr;
  return hwnd;
}

std::vector<AccObject> AccObject::Children() const {
  std::vector<AccObject> out;
  // Only a full object has children; a simple element (a non-self child id) always returns an
  // empty list.
  if (!m_acc || m_child != CHILDID_SELF) return out;
  long count = 0;
  if (FAILED(m_acc->get_accChildCount(&count)) || count <= 0) return out;
  std::vector<VARIANT> kids(static_cast<size_t>(count));
  for (auto& v : kids) VariantInit(&v);
  long got = 0;
  // AccessibleChildren may return fewer than count entries, so only the first `got` are converted,
  // each consumed by FromVariant.
  if (FAILED(AccessibleChildren(m_acc, 0, count, kids.data(), &got))) return out;
  for (long i = 0; i < got; ++i) {
    AccObject o = FromVariant(kids[static_cast<size_t>(i)]);
    // Entries that turn out empty, such as an unsupported VARIANT type, are dropped.
    if (o) out.push_back(o);
  }
  return out;
}

AccObject AccObject::Parent() const {
  if (!m_acc) return {};
  // The parent of a simple element is the object that holds it.
  if (m_child != CHILDID_SELF) return AccObject(m_acc, CHILDID_SELF);
  IDispatch* d = nullptr;
  if (FAILED(m_acc->get_accParent(&d)) || !d) return {};
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = d;
  // FromVariant takes over the IDispatch reference from get_accParent and releases it.
  return FromVariant(v);
}

AccObject AccObject::Find(const std::wstring& name, long role, int maxDepth) const {
  if (!m_acc || maxDepth < 0) return {};
  for (const AccObject& c : Children()) {
    // Pre-order: a child is tested before its own subtree. maxDepth 0 still tests direct children,
    // because the recursive call with -1 returns empty at once.
    if ((name.empty() || c.Name() == name) && (role == 0 || c.Role() == role)) return c;
    if (AccObject deeper = c.Find(name, role, maxDepth - 1)) return deeper;
  }
  return {};
}

std::vector<AccObject> AccObject::FindAll(long role, int maxDepth) const {
  std::vector<AccObject> out;
  if (!m_acc || maxDepth < 0) return out;
  for (const AccObject& c : Children()) {
    if (role == 0 || c.Role() == role) out.push_back(c);
    // Pre-order like Find, so each match comes before the matches inside it; objects reachable
    // twice are listed twice.
    for (const AccObject& d : c.FindAll(role, maxDepth - 1)) out.push_back(d);
  }
  return out;
}

AccObject AccObject::Focus() const {
  if (!m_acc) return {};
  VARIANT v;
  VariantInit(&v);
  // Any success other than S_OK, such as S_FALSE for no focus, counts as nothing focused.
  if (m_acc->get_accFocus(&v) != S_OK) {
    VariantClear(&v);
    return {};
  }
  return FromVariant(v);
}

std::vector<AccObject> AccObject::Selection() const {
  std::vector<AccObject> out;
  if (!m_acc) return out;
  VARIANT v;
  VariantInit(&v);
  if (m_acc->get_accSelection(&v) != S_OK) {
    VariantClear(&v);
    return out;
  }
  if (v.vt == VT_UNKNOWN && v.punkVal) {
    // Several selected: an enumerator of child ids or objects.
    IEnumVARIANT* e = nullptr;
    // Each item the enumerator yields is converted and cleared by FromVariant, then reset with
    // VariantInit so the next Next call writes into a clean VARIANT.
    if (SUCCEEDED(v.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e))) && e) {
      VARIANT item;
      VariantInit(&item);
      ULONG fetched = 0;
      while (e->Next(1, &item, &fetched) == S_OK && fetched == 1) {
        AccObject o = FromVariant(item);
        if (o) out.push_back(o);
        VariantInit(&item);
      }
      e->Release();
    }
    // Releases the enumerator's owner object; a single selection takes the FromVariant path below
    // instead.
    VariantClear(&v);
    return out;
  }
  AccObject o = FromVariant(v);
  if (o) out.push_back(o);
  return out;
}

AccObject AccObject::HitTest(POINT screen) const {
  if (!m_acc) return {};
  VARIANT v;
  VariantInit(&v);
  // Coordinates are screen pixels; a point outside the object gives a non-S_OK result and so an
  // empty object.
  if (m_acc->accHitTest(screen.x, screen.y, &v) != S_OK) {
    VariantClear(&v);
    return {};
  }
  return FromVariant(v);
}

AccObject AccObject::Navigate(long navDir) const {
  if (!m_acc) return {};
  VARIANT v;
  VariantInit(&v);
  if (m_acc->accNavigate(navDir, ChildVariant(m_child), &v) != S_OK) {
    VariantClear(&v);
    return {};
  }
  return FromVariant(v);
}

// An empty object answers E_POINTER; otherwise the HRESULT comes back unchanged, and the action
// may only take effect once the window's thread pumps.
HRESULT AccObject::DoDefaultAction() const {
  return m_acc ? m_acc->accDoDefaultAction(ChildVariant(m_child)) : E_POINTER;
}

HRESULT AccObject::Select(long selFlags) const {
  return m_acc ? m_acc->accSelect(selFlags, ChildVariant(m_child)) : E_POINTER;
}

std::string AccObject::Describe() const {
  if (!m_acc) return "(nothing)";
  std::string out = RoleName(Role()) + " \"" + zq::WideToUtf8(Name()) + "\" [";
  static const struct {
    long bit;
    const char* name;
  } kStates[] = {{STATE_SYSTEM_UNAVAILABLE, "unavailable"}, {STATE_SYSTEM_SELECTED, "selected"},
                 {STATE_SYSTEM_FOCUSED, "focused"},         {STATE_SYSTEM_CHECKED, "checked"},
                 {STATE_SYSTEM_HOTTRACKED, "hot"},          {STATE_SYSTEM_INVISIBLE, "invisible"},
                 {STATE_SYSTEM_OFFSCREEN, "offscreen"},     {STATE_SYSTEM_FOCUSABLE, "focusable"},
                 {STATE_SYSTEM_SELECTABLE, "selectable"},   {STATE_SYSTEM_READONLY, "readonly"},
                 {STATE_SYSTEM_ANIMATED, "animated"}};
  // Only the states in the table are named, in table order; any other bits are left out. For
  // example, focusable and focused give "[focused focusable]".
  long s = State();
  bool first = true;
  for (const auto& st : kStates) {
    if (!(s & st.bit)) continue;
    if (!first) out += ' ';
    out += st.name;
    first = false;
  }
  return out + "]";
}

// ---- Events ------------------------------------------------------------------
namespace {
// The hook callback gets only its hook handle, so this map leads back to the recorder; the mutex
// guards the map, not m_events.
std::mutex g_hooksMutex;
std::map<HWINEVENTHOOK, WinEventRecorder*> g_hooks;
}  // namespace

WinEventRecorder::WinEventRecorder(DWORD pid, DWORD eventMin, DWORD eventMax) {
  // An out-of-context hook on this thread: events are delivered as messages to this thread, so
  // they are recorded only while it pumps.
  m_hook = SetWinEventHook(eventMin, eventMax, nullptr, &WinEventRecorder::Hook, pid, 0,
                           WINEVENT_OUTOFCONTEXT);
  if (m_hook) {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_hooks[m_hook] = this;
  }
}

WinEventRecorder::~WinEventRecorder() {
  if (!m_hook) return;
  // Unhooking before erasing means no callback for this hook can find the map entry once the
  // recorder is being destroyed.
  UnhookWinEvent(m_hook);
  std::lock_guard<std::mutex> lock(g_hooksMutex);
  g_hooks.erase(m_hook);
}

void CALLBACK WinEventRecorder::Hook(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG idObject, LONG idChild, DWORD,
                                     DWORD) {
  // Only queue: a COM call from here would be re-entered by the events its
  // own wait lets through.
  WinEventRecorder* self = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    auto it = g_hooks.find(hook);
    if (it != g_hooks.end()) self = it->second;
  }
  // An unknown handle (a recorder already gone) drops the event.
  if (self) self->m_events.push_back(WinEvent{event, hwnd, idObject, idChild});
}

WinEvent WinEventRecorder::WaitFor(const std::function<bool(const WinEvent&)>& pred, DWORD timeoutMs) {
  WinEvent found;
  // `seen` lives across the polls of PumpUntil, so each recorded event is tested once; events
  // recorded before the call are tested first.
  size_t seen = 0;
  PumpUntil(
      [&] {
        for (; seen < m_events.size(); ++seen) {
          if (pred(m_events[seen])) {
            found = m_events[seen];
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  // On timeout `found` keeps its default values: event 0 and a null window.
  return found;
}

WinEvent WinEventRecorder::WaitFor(DWORD event, HWND hwnd, DWORD timeoutMs) {
  return WaitFor([&](const WinEvent& e) { return e.event == event && (!hwnd || e.hwnd == hwnd); }, timeoutMs);
}

std::string RoleName(long role) {
  wchar_t buf[128] = {};
  // GetRoleTextW returns the text length, so 0 (no text) and role 0 both fall back to "role N".
  if (role && GetRoleTextW(static_cast<DWORD>(role), buf, 128) > 0) return zq::WideToUtf8(buf);
  return "role " + std::to_string(role);
}

std::string EventName(DWORD event) {
  switch (event) {
    case EVENT_OBJECT_CREATE: return "create";
    case EVENT_OBJECT_DESTROY: return "destroy";
    case EVENT_OBJECT_SHOW: return "show";
    case EVENT_OBJECT_HIDE: return "hide";
    case EVENT_OBJECT_REORDER: return "reorder";
    case EVENT_OBJECT_FOCUS: return "focus";
    case EVENT_OBJECT_SELECTION: return "selection";
    case EVENT_OBJECT_SELECTIONADD: return "selection add";
    case EVENT_OBJECT_SELECTIONREMOVE: return "selection remove";
    case EVENT_OBJECT_STATECHANGE: return "state change";
    case EVENT_OBJECT_LOCATIONCHANGE: return "location change";
    case EVENT_OBJECT_NAMECHANGE: return "name change";
    case EVENT_OBJECT_VALUECHANGE: return "value change";
    // Event kinds not listed show as their number, such as "event 32779".
    default: return "event " + std::to_string(event);
  }
}

}  // namespace zq::msaa
