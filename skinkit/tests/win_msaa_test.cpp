// The kit's windows as a screen reader sees them: a kit window runs on its
// own apartment-threaded thread (as a component's window does inside the
// host) and the test reads and operates it through MSAA from the main
// thread, and watches its WinEvents through an out-of-context hook.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/testing/win/msaa.h"
#include "common/win/text_win.h"
#include "skinkit/win/skinkit.h"

using namespace skinkit;
using zq::msaa::AccObject;
using zq::msaa::PumpUntil;
using zq::msaa::WinEventRecorder;

namespace {

// Built from this string rather than from a package. It holds one control per case the tests
// check: a title with markup, buttons named by text, by tooltip and by accname, a disabled and a
// hidden button, and an unnamed coloured Control. It also has buttons whose clicks throw or
// refill, checked and grouped options, a combo, a layout with accrole listitem, an empty list, an
// empty status label and a floating button.
const char kLayout[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="420,320">
  <Font name="Tahoma" size="13" default="true"/>
  <VerticalLayout bkcolor="#FFFFFFFF">
    <Label name="title" text="&lt;b&gt;Report&lt;/b&gt; ready" showhtml="true" height="24"/>
    <HorizontalLayout height="30">
      <Button name="ok" text="OK" width="50"/>
      <Button name="next" tooltip="Next" width="30"/>
      <Button name="close" accname="Close" width="30"/>
      <Button name="off" text="Off" enabled="false" width="40"/>
      <Button name="gone" text="Gone" visible="false" width="40"/>
      <Control bkcolor="#FF00FF00" width="20"/>
      <Button name="throw" text="Throw" width="50"/>
      <Button name="refill" text="Refill" width="50"/>
    </HorizontalLayout>
    <HorizontalLayout height="24">
      <CheckBox name="remember" text="Remember" width="90" selected="true"/>
      <Option name="alpha" text="Alpha" group="g" selected="true" width="60"/>
      <Option name="beta" text="Beta" group="g" accrole="pagetab" width="60"/>
      <Combo name="size" accname="Size" width="70">
        <ListLabelElement text="Small"/>
        <ListLabelElement text="Large" selected="true"/>
      </Combo>
    </HorizontalLayout>
    <HorizontalLayout accrole="listitem" height="24">
      <CheckBox name="tick" text="Clean cache" width="120" selected="true"/>
      <Label name="result" text="done" width="60"/>
    </HorizontalLayout>
    <List name="list" height="100" accname="Tasks"/>
    <Label name="status" text="" height="20"/>
    <Button name="float" float="true" pos="300,270,380,300" text="Float"/>
  </VerticalLayout>
</Window>)";

// Runs on the window thread: each notification is logged under the mutex shared with WindowThread,
// since the test thread reads the log through Logged while this thread writes it.
class MsaaWindow : public WindowImplBase {
 public:
  const wchar_t* GetWindowClassName() const override { return L"SkinKitMsaaTestWnd"; }
  std::wstring GetSkinFile() override { return L""; }
  Control* BuildRoot() override {
    DialogBuilder b;
    // The root comes from kLayout; GetSkinFile returns an empty name, so no file is read.
    return b.CreateFromString(kLayout, this, &m_pm);
  }
  // The list starts with ten rows before any test runs.
  void InitWindow() override { Fill(10); }
  // Replaces every row with rows of three HTML labels, each row 30 px high; the tests expect a
  // row's name to be its labels' texts without markup, e.g. Task 1 Zhang 10:00.
  void Fill(int rows) {
    auto* list = m_pm.FindControlAs<List>(L"list");
    list->RemoveAll();
    for (int i = 1; i <= rows; ++i) {
      auto* row = new ListContainerElement;
      row->SetFixedHeight(30);
      for (const std::wstring& t : {L"Task " + std::to_wstring(i), std::wstring(L"<b>Zhang</b>"), std::wstring(L"10:00")}) {
        auto* l = new Label;
        l->SetShowHtml(true);
        l->SetText(t);
        row->Add(l);
      }
      list->Add(row);
    }
  }
  void Notify(TNotifyUI& msg) override {
    std::wstring name = msg.pSender ? msg.pSender->GetName() : L"";
    {
      // The lock covers only the append, so the click handlers below run unlocked.
      std::lock_guard<std::mutex> lock(mutex);
      log.push_back(msg.sType + L":" + name);
    }
    // Only clicks have behaviour; every other notification is just logged.
    if (msg.sType != L"click") return;
    // The exception leaves Notify; AThrowingHandlerFailsItsMessageAndTheWindowLivesOn checks that
    // the window keeps working afterwards.
    if (name == L"throw") throw std::runtime_error("a handler that fails");
    if (name == L"refill") {
      // The three new rows and the status text are what the reorder and name-change event checks
      // wait for.
      Fill(3);
      m_pm.FindControl(L"status")->SetText(L"3 rows");
    }
  }
  // The window owns itself and is freed when its HWND is destroyed, so nothing else may delete it
  // once Create has succeeded.
  void OnFinalMessage(HWND) override { delete this; }
  // References into WindowThread's members, which outlive the window because the destructor joins
  // the thread before the members are destroyed.
  std::mutex& mutex;
  std::vector<std::wstring>& log;
  MsaaWindow(std::mutex& m, std::vector<std::wstring>& l) : mutex(m), log(l) {}
};

// A kit window on its own STA thread that pumps messages until it closes.
class WindowThread {
 public:
  // Starts the window thread and blocks until the thread has published its HWND and thread id, so
  // hwnd() is usable as soon as construction returns; m_hwnd stays null if Create failed.
  WindowThread() {
    std::mutex ready;
    std::condition_variable cv;
    bool done = false;
    m_thread = std::thread([&] {
      // The thread holds its own COM apartment for as long as the lambda runs.
      zq::msaa::ComApartment com;
      // A fixed 100 % scale makes locations match the layout's numbers.
      PaintManager::SetDpiOverride(100);
      auto* w = new MsaaWindow(m_mutex, m_log);
      HWND hwnd = w->Create(nullptr, L"MSAA kit test", WS_POPUP | WS_VISIBLE, 0, 60, 60, 100, 100);
      // A window that failed to create never receives its final message, so it is deleted here.
      if (!hwnd) delete w;
      else {
        // Foreground and focus are requested so focus events can be checked; tests that need the
        // foreground check whether they got it.
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
        UpdateWindow(hwnd);
      }
      {
        std::lock_guard<std::mutex> lock(ready);
        // Written under the lock the constructor waits on, with done set last, so the test thread
        // reads both fields only after they are written.
        m_hwnd = hwnd;
        m_tid = GetCurrentThreadId();
        done = true;
      }
      cv.notify_one();
      // The thread (and its apartment) outlives the window, as a host's
      // thread does: objects of a closed window must fail by themselves.
      if (hwnd) PaintManager::MessageLoop();
      // A window still alive after the loop ends is destroyed on its own thread.
      if (IsWindow(hwnd)) DestroyWindow(hwnd);
    });
    std::unique_lock<std::mutex> lock(ready);
    cv.wait(lock, [&] { return done; });
  }
  ~WindowThread() {
    // WM_CLOSE closes a window that is still open; the WM_QUIT posted to the thread then ends its
    // message loop, so join returns.
    if (m_hwnd && IsWindow(m_hwnd)) PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
    PostThreadMessageW(m_tid, WM_QUIT, 0, 0);
    m_thread.join();
  }
  HWND hwnd() const { return m_hwnd; }
  bool Logged(const std::wstring& entry) {
    // The same mutex that MsaaWindow::Notify appends under, so a read from the test thread sees a
    // consistent log.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& e : m_log)
      if (e == entry) return true;
    return false;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::wstring> m_log;
  HWND m_hwnd = nullptr;
  DWORD m_tid = 0;
  std::thread m_thread;
};

std::string U8(const std::wstring& w) { return zq::WideToUtf8(w); }

// Names in child order, converted to UTF-8 so gtest can print them in comparisons.
std::vector<std::string> Names(const std::vector<AccObject>& objects) {
  std::vector<std::string> out;
  for (const AccObject& o : objects) out.push_back(U8(o.Name()));
  return out;
}

class SkinKitMsaa : public ::testing::Test {
 protected:
  // Members are built in declaration order: first the test thread's apartment, then the window
  // thread, so client is fetched only after the window exists.
  void SetUp() override {
    ASSERT_TRUE(com.ok());
    ASSERT_TRUE(window.hwnd());
    // The window's client object, reached through MSAA across threads; every lookup in the tests
    // starts from it.
    client = AccObject::FromWindow(window.hwnd());
    ASSERT_TRUE(client) << "no client object";
  }
  AccObject Child(const wchar_t* name) {
    // A missing name is reported as a failure, but the empty object is still returned, so the test
    // goes on and later checks fail on it.
    AccObject o = client.Find(name);
    EXPECT_TRUE(o) << "no object named " << U8(name);
    return o;
  }
  zq::msaa::ComApartment com;
  WindowThread window;
  AccObject client;
};

TEST_F(SkinKitMsaa, ChildrenAreTheVisibleControlsInLayoutOrder) {
  // The client is named by the window's caption.
  EXPECT_EQ(U8(client.Name()), "MSAA kit test");
  EXPECT_EQ(client.Role(), ROLE_SYSTEM_CLIENT);
  EXPECT_EQ(client.Window(), window.hwnd());
  // Arranging layouts are flattened; hidden controls, decoration and empty
  // labels are left out.
  std::vector<AccObject> kids = client.Children();
  // Fourteen children: the hidden Gone button, the unnamed coloured Control and the empty status
  // label are absent. The title loses its markup, and the listitem layout joins its check box and
  // label into one name.
  EXPECT_EQ(Names(kids), (std::vector<std::string>{"Report ready", "OK", "Next", "Close", "Off", "Throw", "Refill",
                                                   "Remember", "Alpha", "Beta", "Size", "Clean cache done", "Tasks",
                                                   "Float"}));
  // Each case lists states that must be set (stateOn), states that must be clear (stateOff) and
  // the text of the default action.
  struct Case {
    const wchar_t* name;
    long role;
    long stateOn;
    long stateOff;
    const wchar_t* action;
  } cases[] = {
      {L"Report ready", ROLE_SYSTEM_STATICTEXT, 0, STATE_SYSTEM_FOCUSABLE, L""},
      {L"OK", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_UNAVAILABLE, L"Press"},
      {L"Next", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_FOCUSABLE, 0, L"Press"},
      {L"Close", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_FOCUSABLE, 0, L"Press"},
      {L"Off", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_UNAVAILABLE, STATE_SYSTEM_FOCUSABLE, L"Press"},
      {L"Remember", ROLE_SYSTEM_CHECKBUTTON, STATE_SYSTEM_CHECKED | STATE_SYSTEM_FOCUSABLE, 0, L"Uncheck"},
      {L"Alpha", ROLE_SYSTEM_RADIOBUTTON, STATE_SYSTEM_CHECKED | STATE_SYSTEM_SELECTABLE, 0, L"Select"},
      {L"Beta", ROLE_SYSTEM_PAGETAB, STATE_SYSTEM_SELECTABLE, STATE_SYSTEM_SELECTED, L"Select"},
      {L"Clean cache done", ROLE_SYSTEM_LISTITEM, STATE_SYSTEM_CHECKED, 0, L"Uncheck"},
      {L"Tasks", ROLE_SYSTEM_LIST, STATE_SYSTEM_FOCUSABLE, 0, L""},
  };
  for (const Case& c : cases) {
    AccObject o = Child(c.name);
    EXPECT_EQ(o.Role(), c.role) << o.Describe();
    EXPECT_TRUE(o.Has(c.stateOn)) << o.Describe();
    EXPECT_EQ(o.State() & c.stateOff, 0) << o.Describe();
    EXPECT_EQ(o.State() & STATE_SYSTEM_INVISIBLE, 0) << o.Describe();
    EXPECT_EQ(U8(o.DefaultAction()), U8(c.action)) << o.Describe();
  }
  // The check box a row stands for is the row, not a child of it.
  EXPECT_TRUE(Child(L"Clean cache done").Children().empty());
}

// A combo is named apart from its value, and its items (painted only in the
// drop-down) can be read and picked without opening it.
TEST_F(SkinKitMsaa, ComboItemsArePickedWithoutTheDropDown) {
  // Finding the combo by name and role together shows that accname names it while its value stays
  // separate.
  AccObject combo = client.Find(L"Size", ROLE_SYSTEM_COMBOBOX);
  ASSERT_TRUE(combo) << "no combo named by its attribute";
  EXPECT_EQ(U8(combo.Value()), "Large");
  std::vector<AccObject> items = combo.Children();
  EXPECT_EQ(Names(items), (std::vector<std::string>{"Small", "Large"}));
  ASSERT_EQ(items.size(), 2u);
  for (const AccObject& i : items) {
    EXPECT_EQ(i.Role(), ROLE_SYSTEM_LISTITEM) << i.Describe();
    // Items are off screen but not invisible: they exist and can be picked while the drop-down is
    // closed.
    EXPECT_TRUE(i.Has(STATE_SYSTEM_OFFSCREEN | STATE_SYSTEM_SELECTABLE)) << i.Describe();
    EXPECT_FALSE(i.Has(STATE_SYSTEM_INVISIBLE)) << i.Describe();
  }
  EXPECT_TRUE(items[1].Has(STATE_SYSTEM_SELECTED));
  EXPECT_FALSE(items[0].Has(STATE_SYSTEM_SELECTED));

  // The recorder starts before the action so the selection event it raises is not missed.
  WinEventRecorder events;
  ASSERT_EQ(items[0].DoDefaultAction(), S_OK);
  // PumpUntil pumps this thread while the window thread handles the request; the logged itemselect
  // shows the kit notified its handler.
  EXPECT_TRUE(PumpUntil([&] { return window.Logged(L"itemselect:size"); })) << "no itemselect for the handler";
  EXPECT_EQ(U8(combo.Value()), "Small");
  EXPECT_TRUE(items[0].Has(STATE_SYSTEM_SELECTED)) << items[0].Describe();
  zq::msaa::WinEvent e = events.WaitFor(EVENT_OBJECT_SELECTION, window.hwnd());
  ASSERT_EQ(e.event, static_cast<DWORD>(EVENT_OBJECT_SELECTION)) << "no selection event for the item";
  // The event's object and child ids resolve back to the item just picked.
  EXPECT_EQ(U8(AccObject::FromEvent(e.hwnd, e.objectId, e.childId).Name()), "Small");

  // Select with TAKESELECTION is the second way to pick an item, and it brings the value back to
  // Large.
  ASSERT_EQ(items[1].Select(SELFLAG_TAKESELECTION), S_OK);
  EXPECT_TRUE(PumpUntil([&] { return U8(combo.Value()) == "Large"; }));
  // The drop-down's window class would exist only if picking had opened it.
  EXPECT_EQ(FindWindowW(L"SkinKitComboDrop", nullptr), nullptr) << "picking opened the drop-down";
}

TEST_F(SkinKitMsaa, ListRowsAreNamedByTheirTextsAndKnowWhereTheyAre) {
  AccObject list = Child(L"Tasks");
  std::vector<AccObject> rows = list.Children();
  // Ten rows, from InitWindow's Fill.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(U8(rows[0].Name()), "Task 1 Zhang 10:00");
  for (const AccObject& r : rows) {
    EXPECT_EQ(r.Role(), ROLE_SYSTEM_LISTITEM) << r.Describe();
    EXPECT_TRUE(r.Has(STATE_SYSTEM_SELECTABLE)) << r.Describe();
  }
  // The list is 100 px high and rows are 30 px, so row 0 (0 to 30) shows while row 9 (270 to 300)
  // lies below the view.
  EXPECT_EQ(rows[0].State() & STATE_SYSTEM_OFFSCREEN, 0) << rows[0].Describe();
  EXPECT_TRUE(rows[9].Has(STATE_SYSTEM_OFFSCREEN)) << rows[9].Describe() << " is below the list's view";
  EXPECT_EQ(U8(rows[0].Parent().Name()), "Tasks");
  EXPECT_EQ(rows[0].Window(), window.hwnd());

  // Locations are screen rectangles: the floating button sits where the
  // layout put it inside the window, and rows stack inside their list.
  POINT origin{0, 0};
  // Locations come back in screen coordinates, so the client origin converts the float button's
  // pos 300,270,380,300 for comparison.
  ClientToScreen(window.hwnd(), &origin);
  RECT f = Child(L"Float").Location();
  EXPECT_EQ(f.left, origin.x + 300);
  EXPECT_EQ(f.top, origin.y + 270);
  EXPECT_EQ(f.right, origin.x + 380);
  EXPECT_EQ(f.bottom, origin.y + 300);
  RECT l = list.Location(), r0 = rows[0].Location(), r1 = rows[1].Location();
  // Rows stack from the list's top: row 1 starts where row 0 ends, 30 px down.
  EXPECT_EQ(r0.top, l.top);
  EXPECT_EQ(r1.top, r0.bottom);
  EXPECT_EQ(r0.bottom - r0.top, 30);

  // Hit tests and navigation.
  POINT mid{(f.left + f.right) / 2, (f.top + f.bottom) / 2};
  // A hit test through the client object and one from the raw screen point agree on the floating
  // button.
  EXPECT_EQ(U8(client.HitTest(mid).Name()), "Float");
  EXPECT_EQ(U8(AccObject::FromPoint(mid).Name()), "Float");
  POINT inRow{(r1.left + r1.right) / 2, (r1.top + r1.bottom) / 2};
  EXPECT_EQ(U8(list.HitTest(inRow).Name()), "Task 2 Zhang 10:00");
  EXPECT_EQ(U8(client.Navigate(NAVDIR_FIRSTCHILD).Name()), "Report ready");
  EXPECT_EQ(U8(client.Navigate(NAVDIR_LASTCHILD).Name()), "Float");
  AccObject ok = Child(L"OK");
  EXPECT_EQ(U8(ok.Navigate(NAVDIR_NEXT).Name()), "Next");
  // Spatial navigation: right of OK is Next, and down from OK lands in the next row, on Remember.
  EXPECT_EQ(U8(ok.Navigate(NAVDIR_RIGHT).Name()), "Next");
  EXPECT_EQ(U8(ok.Navigate(NAVDIR_DOWN).Name()), "Remember");
  EXPECT_EQ(U8(rows[1].Navigate(NAVDIR_UP).Name()), "Task 1 Zhang 10:00");
}

TEST_F(SkinKitMsaa, DefaultActionsAndSelectionDoWhatAClickDoes) {
  ASSERT_EQ(Child(L"OK").DoDefaultAction(), S_OK);
  // A button's default action raises the same click notification a mouse click does.
  EXPECT_TRUE(PumpUntil([&] { return window.Logged(L"click:ok"); }));

  AccObject remember = Child(L"Remember");
  ASSERT_EQ(remember.DoDefaultAction(), S_OK);
  // The state changes on the window thread, so the check waits for it.
  EXPECT_TRUE(PumpUntil([&] { return !remember.Has(STATE_SYSTEM_CHECKED); })) << remember.Describe();

  AccObject beta = Child(L"Beta"), alpha = Child(L"Alpha");
  ASSERT_EQ(beta.DoDefaultAction(), S_OK);
  EXPECT_TRUE(PumpUntil([&] { return beta.Has(STATE_SYSTEM_SELECTED); })) << beta.Describe();
  // Alpha and Beta share group g, so selecting Beta clears Alpha.
  EXPECT_FALSE(alpha.Has(STATE_SYSTEM_CHECKED)) << alpha.Describe();
  EXPECT_EQ(alpha.Select(SELFLAG_TAKESELECTION), S_OK);
  // There is no wait here: the test expects Select to take effect before the call returns.
  EXPECT_TRUE(alpha.Has(STATE_SYSTEM_CHECKED)) << alpha.Describe();

  AccObject item = Child(L"Clean cache done");
  ASSERT_EQ(item.DoDefaultAction(), S_OK);
  EXPECT_TRUE(PumpUntil([&] { return !item.Has(STATE_SYSTEM_CHECKED); })) << item.Describe();
  // The action on the listitem layout reaches the check box inside it, whose name is tick.
  EXPECT_TRUE(window.Logged(L"click:tick"));

  // A disabled control does nothing.
  EXPECT_TRUE(FAILED(Child(L"Off").DoDefaultAction()));

  AccObject list = Child(L"Tasks");
  std::vector<AccObject> rows = list.Children();
  ASSERT_GE(rows.size(), 3u);
  // TAKEFOCUS with TAKESELECTION selects row 1 and raises itemselect, and Selection then lists
  // only that row.
  ASSERT_EQ(rows[1].Select(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION), S_OK);
  EXPECT_TRUE(rows[1].Has(STATE_SYSTEM_SELECTED)) << rows[1].Describe();
  EXPECT_TRUE(window.Logged(L"itemselect:list"));
  ASSERT_EQ(list.Selection().size(), 1u);
  EXPECT_EQ(U8(list.Selection()[0].Name()), "Task 2 Zhang 10:00");
  // Focus can be checked only when the window really holds the foreground, which the system may
  // refuse.
  if (GetForegroundWindow() == window.hwnd()) {
    EXPECT_TRUE(rows[1].Has(STATE_SYSTEM_FOCUSED)) << rows[1].Describe();
    EXPECT_EQ(U8(client.Focus().Name()), "Task 2 Zhang 10:00");
  }
  // A row's default action clicks it and moves the selection from row 1 to row 2; itemclick is
  // logged with an empty name because the rows built by Fill have no names.
  ASSERT_EQ(rows[2].DoDefaultAction(), S_OK);
  EXPECT_TRUE(PumpUntil([&] { return window.Logged(L"itemclick:"); }));
  EXPECT_TRUE(rows[2].Has(STATE_SYSTEM_SELECTED)) << rows[2].Describe();
  EXPECT_FALSE(rows[1].Has(STATE_SYSTEM_SELECTED)) << rows[1].Describe();

  // Bad requests fail the call.
  EXPECT_EQ(Child(L"OK").Select(SELFLAG_TAKESELECTION), E_INVALIDARG);
  // A flag bit outside the SELFLAG values, sent straight through the raw interface with an empty
  // VARIANT, is rejected as well.
  EXPECT_EQ(Child(L"OK").get()->accSelect(0x4000, VARIANT{}), E_INVALIDARG);
}

TEST_F(SkinKitMsaa, EventsHookSeesFocusSelectionNameAndReorder) {
  WinEventRecorder events;
  // The recorder rests on an out-of-context hook whose setup can fail, so its state is asserted
  // first.
  ASSERT_TRUE(events.ok());
  HWND hwnd = window.hwnd();

  ASSERT_EQ(Child(L"OK").Select(SELFLAG_TAKEFOCUS), S_OK);
  zq::msaa::WinEvent e = events.WaitFor(EVENT_OBJECT_FOCUS, hwnd);
  ASSERT_EQ(e.event, static_cast<DWORD>(EVENT_OBJECT_FOCUS)) << "no focus event";
  // The focus event is raised against the window's client object, and the child id picks out the
  // control.
  EXPECT_EQ(e.objectId, OBJID_CLIENT);
  EXPECT_EQ(U8(AccObject::FromEvent(e.hwnd, e.objectId, e.childId).Name()), "OK");

  // Clear drops earlier events so each WaitFor matches the event of the step that follows.
  events.Clear();
  ASSERT_EQ(Child(L"Beta").Select(SELFLAG_TAKESELECTION), S_OK);
  e = events.WaitFor(EVENT_OBJECT_SELECTION, hwnd);
  ASSERT_EQ(e.event, static_cast<DWORD>(EVENT_OBJECT_SELECTION)) << "no selection event for the option";
  EXPECT_EQ(U8(AccObject::FromEvent(e.hwnd, e.objectId, e.childId).Name()), "Beta");

  events.Clear();
  std::vector<AccObject> rows = Child(L"Tasks").Children();
  ASSERT_GE(rows.size(), 4u);
  ASSERT_EQ(rows[3].Select(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION), S_OK);
  // For a row, the selection event is awaited first and then the focus event.
  e = events.WaitFor(EVENT_OBJECT_SELECTION, hwnd);
  ASSERT_EQ(e.event, static_cast<DWORD>(EVENT_OBJECT_SELECTION)) << "no selection event for the row";
  EXPECT_EQ(U8(AccObject::FromEvent(e.hwnd, e.objectId, e.childId).Name()), "Task 4 Zhang 10:00");
  e = events.WaitFor(EVENT_OBJECT_FOCUS, hwnd);
  ASSERT_EQ(e.event, static_cast<DWORD>(EVENT_OBJECT_FOCUS)) << "no focus event for the row";
  EXPECT_EQ(U8(AccObject::FromEvent(e.hwnd, e.objectId, e.childId).Name()), "Task 4 Zhang 10:00");

  // Replacing the rows and setting a text.
  events.Clear();
  ASSERT_EQ(Child(L"Refill").DoDefaultAction(), S_OK);
  // Refill replaces the rows, which raises a reorder on the list, and then sets the status, which
  // raises a name change on it.
  e = events.WaitFor(EVENT_OBJECT_REORDER, hwnd);
  ASSERT_EQ(e.event, static_cast<DWORD>(EVENT_OBJECT_REORDER)) << "no reorder event";
  EXPECT_EQ(U8(AccObject::FromEvent(e.hwnd, e.objectId, e.childId).Name()), "Tasks");
  e = events.WaitFor(EVENT_OBJECT_NAMECHANGE, hwnd);
  ASSERT_EQ(e.event, static_cast<DWORD>(EVENT_OBJECT_NAMECHANGE)) << "no name change event";
  EXPECT_EQ(U8(AccObject::FromEvent(e.hwnd, e.objectId, e.childId).Name()), "3 rows");
  EXPECT_EQ(Child(L"Tasks").Children().size(), 3u);
  // The status label, empty at start and so not a child then, is now listed.
  EXPECT_TRUE(client.Find(L"3 rows", ROLE_SYSTEM_STATICTEXT)) << "the status now shows";

  // Real input: a click on the button focuses it.
  RECT ok = Child(L"Next").Location();
  events.Clear();
  // The cursor is moved onto Next and a press and release go through SendInput, so the event comes
  // from the system's input path rather than from MSAA.
  SetCursorPos((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, in, sizeof(INPUT));
  // A predicate wait, since a real click may bring other events first; only a focus event on this
  // window counts.
  e = events.WaitFor([&](const zq::msaa::WinEvent& ev) {
    return ev.event == EVENT_OBJECT_FOCUS && ev.hwnd == hwnd;
  });
  ASSERT_EQ(e.event, static_cast<DWORD>(EVENT_OBJECT_FOCUS)) << "no focus event from a click";
  EXPECT_EQ(U8(AccObject::FromEvent(e.hwnd, e.objectId, e.childId).Name()), "Next");
  EXPECT_TRUE(PumpUntil([&] { return window.Logged(L"click:next"); }));
}

TEST_F(SkinKitMsaa, AThrowingHandlerFailsItsMessageAndTheWindowLivesOn) {
  // The default action still returns S_OK: the throw happens later, in the click handler on the
  // window thread.
  ASSERT_EQ(Child(L"Throw").DoDefaultAction(), S_OK);
  EXPECT_TRUE(PumpUntil([&] { return window.Logged(L"click:throw"); }));
  // A real click on it throws from inside the window procedure too.
  RECT r = Child(L"Throw").Location();
  POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // Location is in screen coordinates, but posted mouse messages need client coordinates.
  ScreenToClient(window.hwnd(), &pt);
  PostMessageW(window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  PostMessageW(window.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
  // OK is clicked after the posted clicks that throw, so its logged click shows the window went on
  // handling messages.
  ASSERT_EQ(Child(L"OK").DoDefaultAction(), S_OK);
  EXPECT_TRUE(PumpUntil([&] { return window.Logged(L"click:ok"); })) << "the window still handles clicks";
  EXPECT_TRUE(IsWindow(window.hwnd()));
  // The same count as the first test shows the tree is whole.
  EXPECT_EQ(client.Children().size(), 14u);
}

TEST_F(SkinKitMsaa, ObjectsOfAClosedWindowFailQuietly) {
  AccObject ok = Child(L"OK");
  std::vector<AccObject> rows = Child(L"Tasks").Children();
  ASSERT_EQ(rows.size(), 10u);
  // Rows replaced under a held object: the old row answers nothing.
  ASSERT_EQ(Child(L"Refill").DoDefaultAction(), S_OK);
  EXPECT_TRUE(PumpUntil([&] { return Child(L"Tasks").Children().size() == 3u; }));
  // A row object whose control is gone reports role 0 and fails its action.
  EXPECT_EQ(rows[9].Role(), 0);
  EXPECT_TRUE(FAILED(rows[9].DoDefaultAction()));

  HWND hwnd = window.hwnd();
  // The window thread handles WM_CLOSE, destroys the window and deletes the MsaaWindow through
  // OnFinalMessage, while the thread and its apartment go on running.
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
  // Objects still held then answer with an empty name and failing calls, and the client has no
  // children.
  EXPECT_EQ(ok.Name(), L"");
  EXPECT_TRUE(FAILED(ok.DoDefaultAction()));
  EXPECT_TRUE(client.Children().empty());
}

}  // namespace
