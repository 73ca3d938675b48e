// Findwell as the browser uses it: Findwell.dll loaded by its file name,
// fetchwell.dll found beside it, the real dialog driven with SendInput keys
// and clicks, against the mock workspace service. What the dialog shows is
// read as a screen reader and a person read it: MSAA from this thread (the
// dialog runs on its own), the box's native edit and the screen; what it
// asked is read from the service's request log.
#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "common/testing/win/screen.h"
#include "host_support.h"

using namespace fw_test;

namespace {

const char* const kCookie = "zq_sid=7f3a; uid=100001";
constexpr long long kStartGroup = 1;      // replaced by the login answer
constexpr long long kCurrentGroup = 10086;  // the group the service marks current
constexpr long long kUser = 100001;
const char* const kCategoryFiles[6] = {"member", "task", "calendar", "note", "news", "file"};
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kSelectedRow = 0xFF8C00;

std::string Api(const std::string& tail) { return "/api/1.0/pc/8.5/" + std::to_string(kCurrentGroup) + "/" + tail; }

// Where each category searches, and the query parameter that carries the text.
struct CategorySearch {
  std::string path;
  const char* param;
};
CategorySearch SearchOf(int cat) {
  switch (cat) {
    case 0: return {Api("contact/get_all_list"), "keyword"};
    case 1: return {Api("schedules/advance_search"), "keyword"};
    case 2: return {Api("calendar/search"), "keyword"};
    case 3: return {"/api/2.0/api.php", "q"};
    case 4: return {Api("news/search"), "keyword"};
    default: return {Api("userfile/search"), "search_value"};
  }
}

// The text of the last search category `cat` sent ("" before any).
std::string LastSearched(int cat) {
  const CategorySearch s = SearchOf(cat);
  const Json::Value seen = Requests(s.path);
  return seen.empty() ? std::string() : seen[seen.size() - 1]["params"][s.param].asString();
}

// The group ids of the login requests the service saw, oldest first.
std::vector<std::string> LoginGroups() {
  std::vector<std::string> groups;
  const std::string prefix = "/api/1.0/pc/8.5/";
  for (const auto& r : Requests(prefix)) {
    const std::string path = r["path"].asString();
    if (path.find("/login/login_info") == std::string::npos) continue;
    groups.push_back(path.substr(prefix.size(), path.find('/', prefix.size()) - prefix.size()));
  }
  return groups;
}

// Bands of a result row on screen, right of its picture column (faces,
// status and file icons) and left of its organisation badge: the first text
// line (titles) and the second (names and times).
RECT TitleBand(const RowView& r, bool one_line = false) {
  const int h = r.rect.bottom - r.rect.top;
  return RECT{r.rect.left + Scaled(60), r.rect.top + (one_line ? h / 6 : h * 13 / 100), r.rect.right - Scaled(45),
              r.rect.top + (one_line ? h * 5 / 6 : h / 2)};
}
RECT SecondBand(const RowView& r, int from = 60) {
  const int h = r.rect.bottom - r.rect.top;
  return RECT{r.rect.left + Scaled(from), r.rect.top + h * 55 / 100, r.rect.right - Scaled(45),
              r.rect.top + h * 90 / 100};
}
// Where a row of category `cat` shows its texts: right of the picture column
// of contacts, tasks and files, left of a contact's organisation badge.
RECT TextsOf(const RowView& r, int cat) {
  const int from = (cat == 0 || cat == 1 || cat == 5) ? 55 : 15;
  return RECT{r.rect.left + Scaled(from), r.rect.top + 2, r.rect.right - Scaled(45), r.rect.bottom - 2};
}

std::string Describe(const View& v) {
  std::string s = "category " + std::to_string(v.category) + (v.expanded ? " expanded" : " collapsed") +
                  ", box \"" + v.box + "\", searching \"" + v.searching + "\", rows:";
  for (const RowView& r : v.rows) s += " [" + r.name + (r.selected() ? " *" : "") + "]";
  return s;
}

std::vector<std::string> Names(const View& v) {
  std::vector<std::string> n;
  for (const RowView& r : v.rows) n.push_back(r.name);
  return n;
}

bool AnyContains(const std::vector<std::string>& texts, const std::string& part) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

const RowView* RowNamed(const View& v, const std::string& part) {
  for (const RowView& r : v.rows)
    if (r.name.find(part) != std::string::npos) return &r;
  return nullptr;
}

// A contact row's face: 24 x 24 at its left, drawn once downloaded.
POINT FacePoint(const RowView& r) { return POINT{r.rect.left + Scaled(21 + 8), r.rect.top + Scaled(5 + 8)}; }

class Dialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Gdiplus::GdiplusStartupInput in;
    Gdiplus::GdiplusStartup(&gdiplus_, &in, nullptr);
    com_ = std::make_unique<zq::msaa::ComApartment>();
    ASSERT_TRUE(com_->ok());
    UseServiceEnvironment();
    ASSERT_TRUE(fw_.Load(L"Findwell.dll")) << "Findwell.dll by file name";
    EXPECT_EQ(fw_.set_callback(&RecordClick),
              static_cast<int>(reinterpret_cast<intptr_t>(&RecordClick)));
  }

  void SetUp() override {
    folder_ = EnterFreshFolder(L"findwell-test");
    ResetService();
    TakeClicks();
  }

  void TearDown() override {
    SetClickHook(nullptr);
    fw_.close();
    if (wnd_) WaitFor([&] { return !IsWindow(wnd_); }, 10000);
    // The thread ends after its window: wait until show starts a new one.
    Settle(100);
  }

  // Opens the dialog, waits until the box has the keyboard and the start-up
  // requests (login, group chats) went out.
  HWND Open(long long group = kStartGroup) {
    const size_t logins = LoginGroups().size();
    EXPECT_NE(fw_.show(group, kUser, kCookie), 0);
    HWND w = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (w = FindDialog()) != nullptr; }));
    if (!w) return nullptr;
    SetForegroundWindow(w);
    EXPECT_TRUE(WaitFor([&] {
      const View v = Read(w, false);
      return v.ok && v.focus == Focus::kBox && !v.expanded;
    })) << "the collapsed box takes the keyboard";
    EXPECT_TRUE(WaitFor([&] {
      return LoginGroups().size() > logins && !Requests("/api/1.0/br/8.5/").empty();
    })) << "the dialog asks for the login and the group chats";
    wnd_ = w;
    return w;
  }

  View Now(bool rows = true) { return Read(wnd_, rows); }

  // Waits until category `cat` shows the answer for `keyword`: its page tab
  // selected, its last search for that text, the searching display gone.
  View WaitAnswer(int cat, const std::string& keyword) {
    View v;
    // The log first: once the search went out, the window shows busy until
    // its answer is in.
    EXPECT_TRUE(WaitFor([&] {
      if (LastSearched(cat) != keyword) return false;
      v = Now();
      return v.ok && v.expanded && v.category == cat && v.searching.empty();
    })) << "answer of category " << cat << " for " << keyword << ": " << Describe(v);
    return v;
  }

  // Types the keyword into the box and waits for the answer of the category shown.
  View Search(const std::wstring& keyword) {
    TypeText(keyword);
    View v;
    EXPECT_TRUE(WaitFor([&] { return (v = Now(false)).expanded && v.category >= 0; }));
    return WaitAnswer(v.category, Narrow(keyword));
  }

  // A click into the search box, the caret to the end of its text.
  void FocusBox() {
    ClickCentre(Now(false).box_rect);
    EXPECT_TRUE(WaitFor([&] { return Now(false).focus == Focus::kBox; }));
    PressKey(VK_END);
  }

  RECT WindowRect() {
    RECT rc{};
    GetWindowRect(wnd_, &rc);
    return rc;
  }

  // Waits for the host's callback; the calls it got.
  std::vector<Click> WaitClicks() {
    std::vector<Click> got;
    EXPECT_TRUE(WaitFor([&] {
      auto c = TakeClicks();
      got.insert(got.end(), c.begin(), c.end());
      return !got.empty();
    }));
    return got;
  }

  static Findwell fw_;
  static ULONG_PTR gdiplus_;
  static std::unique_ptr<zq::msaa::ComApartment> com_;
  std::wstring folder_;
  HWND wnd_ = nullptr;
};
Findwell Dialog::fw_;
ULONG_PTR Dialog::gdiplus_ = 0;
std::unique_ptr<zq::msaa::ComApartment> Dialog::com_;

std::vector<std::string> Queries(const Json::Value& requests) {
  std::vector<std::string> q;
  for (const auto& r : requests) q.push_back(r["query"].asString());
  return q;
}

// Visible dialog windows of this process.
int CountDialogs() {
  int n = 0;
  EnumWindows(
      [](HWND w, LPARAM p) CALLBACK -> BOOL {
        wchar_t cls[32] = {};
        GetClassNameW(w, cls, 32);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == GetCurrentProcessId() && wcscmp(cls, L"MainWnd") == 0 && IsWindowVisible(w)) ++*reinterpret_cast<int*>(p);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

std::wstring ScaleSuffix() { return L"_" + std::to_wstring(Scale()) + L".png"; }

}  // namespace

TEST_F(Dialog, OpensCollapsedAndTypingSearchesOncePerTickForTheLastText) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  wchar_t cls[32] = {};
  GetClassNameW(w, cls, 32);
  EXPECT_STREQ(cls, L"MainWnd");
  EXPECT_NE(GetWindowLongPtrW(w, GWL_STYLE) & WS_POPUP, 0);
  EXPECT_NE(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  const zq::msaa::AccObject client = zq::msaa::AccObject::FromWindow(w);
  EXPECT_EQ(client.Name(), L"ZenqoFindwell") << "the window has a name";
  // The box is among the window's children as the native edit's own object.
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &gui));
  ASSERT_NE(gui.hwndFocus, nullptr);
  bool box = false;
  for (const zq::msaa::AccObject& c : client.Children()) box = box || c.Window() == gui.hwndFocus;
  EXPECT_TRUE(box) << "the focused edit is one of the window's objects";
  View v = Now();
  RECT rc = WindowRect();
  EXPECT_EQ(rc.right - rc.left, Scaled(528));
  EXPECT_EQ(rc.bottom - rc.top, Scaled(78));
  EXPECT_FALSE(v.expanded);
  EXPECT_EQ(v.focus, Focus::kBox);
  EXPECT_TRUE(v.tips);
  EXPECT_EQ(v.searching, "");
  EXPECT_EQ(v.category, -1) << "no page tab shows while collapsed";

  // The first letter expands the window; its search starts at the next tick.
  const std::string contacts = Api("contact/get_all_list");
  TypeText(L"w");
  ASSERT_TRUE(WaitFor([&] { return Requests(contacts).size() == 1; }));
  // Right after that tick: the rest of the word within one period gives one
  // more search, for the whole word.
  TypeText(L"ang");
  v = WaitAnswer(0, "wang");
  Settle(700);  // another tick passes with nothing pending
  const Json::Value seen = Requests(contacts);
  EXPECT_EQ(Queries(seen), (std::vector<std::string>{"keyword=w", "keyword=wang"}));
  for (const auto& r : seen) EXPECT_EQ(r["cookie"].asString(), kCookie);
  rc = WindowRect();
  EXPECT_EQ(rc.right - rc.left, Scaled(528));
  EXPECT_EQ(rc.bottom - rc.top, Scaled(448));
  EXPECT_TRUE(v.expanded);
  EXPECT_EQ(v.focus, Focus::kBox);
  EXPECT_EQ(v.box, "wang");
  EXPECT_EQ(v.category, 0);
  ASSERT_GE(v.rows.size(), 2u) << Describe(v);
  EXPECT_EQ(v.rows[0].name, "成员") << "the contacts' heading";
  const auto names = Names(v);
  EXPECT_TRUE(AnyContains(names, "王芳"));
  EXPECT_TRUE(AnyContains(names, "王小明"));
  EXPECT_FALSE(AnyContains(names, "群聊")) << "no group chat matches wang";
  EXPECT_FALSE(AnyContains(names, "<")) << "names are the visible texts, without markup";

  // Emptying the box collapses the window and searches nothing.
  PressKey(VK_BACK, 4);
  ASSERT_TRUE(WaitFor([&] { return !Now(false).expanded; }));
  Settle(700);
  EXPECT_EQ(Requests(contacts).size(), 2u);
  rc = WindowRect();
  EXPECT_EQ(rc.bottom - rc.top, Scaled(78));
  v = Now(false);
  EXPECT_EQ(v.focus, Focus::kBox);
  EXPECT_EQ(v.box, "");
}

TEST_F(Dialog, EveryCategoryShowsItsRowsAndSwitchingSearchesOnlyWhenNeeded) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(Screenshot(w, L"findwell_collapsed" + ScaleSuffix()));
  View v = Search(L"zenqo");
  // No contact is called zenqo; the group chat "Zenqo Browser QA" is.
  ASSERT_EQ(v.rows.size(), 2u) << Describe(v);
  EXPECT_EQ(v.rows[0].name, "群聊");
  EXPECT_NE(v.rows[1].name.find("Zenqo Browser QA"), std::string::npos) << v.rows[1].name;
  EXPECT_GT(ReadInk(w, TextsOf(v.rows[1], 0), kWhite).red, 0) << "the keyword is shown in red";
  EXPECT_TRUE(Screenshot(w, L"findwell_member" + ScaleSuffix()));

  const std::map<int, std::pair<std::string, std::string>> expected = {
      {1, {Api("schedules/advance_search"), "keyword=zenqo&start=0&limit=20"}},
      {2, {Api("calendar/search"), "keyword=zenqo&start=0&limit=20"}},
      {3, {"/api/2.0/api.php", "ac=search&q=zenqo&start=0&limit=20&user_id=100001"}},
      {4, {Api("news/search"), "keyword=zenqo&start=0&limit=20"}},
      {5, {Api("userfile/search"), "search_value=zenqo&offset=0&limit=20&show_dir=1&_="}},
  };
  for (int cat = 1; cat < 6; ++cat) {
    SCOPED_TRACE(kCategoryFiles[cat]);
    PressKey(VK_TAB);  // the option of the next category; its list searches for the box's text
    v = WaitAnswer(cat, "zenqo");
    EXPECT_TRUE(v.tab_objects[cat].Has(STATE_SYSTEM_SELECTED));
    EXPECT_FALSE(v.tab_objects[cat - 1].Has(STATE_SYSTEM_SELECTED));
    EXPECT_EQ(Narrow(v.list.Name()), Narrow(kCategoryNames[cat])) << "the list shown is the category's";
    ASSERT_GE(v.rows.size(), 1u);
    EXPECT_NE(v.rows[0].name.find("enqo"), std::string::npos) << v.rows[0].name;
    EXPECT_FALSE(AnyContains(Names(v), "<")) << "names are the visible texts, without markup";
    EXPECT_GT(ReadInk(w, TextsOf(v.rows[0], cat), kWhite).red, 0) << "the keyword is shown in red: " << v.rows[0].name;
    const Json::Value seen = Requests(expected.at(cat).first);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["query"].asString().rfind(expected.at(cat).second, 0), 0u) << seen[0]["query"].asString();
    EXPECT_EQ(seen[0]["cookie"].asString(), kCookie);
    EXPECT_TRUE(Screenshot(w, L"findwell_" + Widen(kCategoryFiles[cat]) + ScaleSuffix()));
  }
  // The file search stamps the present second.
  const std::string fq = Requests(Api("userfile/search"))[0]["query"].asString();
  const long long stamp = std::atoll(fq.substr(fq.find("&_=") + 3).c_str());
  EXPECT_NEAR(static_cast<double>(stamp), static_cast<double>(time(nullptr)), 120.0);

  // Back to contacts with the same text and rows: no new request.
  PressKey(VK_TAB);
  ASSERT_TRUE(WaitFor([&] { return Now(false).category == 0; }));
  // A click on the task option: rows for the same text are still there.
  ClickCentre(Now(false).tabs[1]);
  ASSERT_TRUE(WaitFor([&] { return Now(false).category == 1; }));
  Settle(700);
  EXPECT_EQ(Requests(Api("contact/get_all_list")).size(), 1u);
  EXPECT_EQ(Requests(Api("schedules/advance_search")).size(), 1u);
  EXPECT_GE(Now().rows.size(), 1u);

  // A new text searches the current category at the next tick; switching to a
  // category that still holds the old text's rows searches again.
  // Back into the box, then more text.
  FocusBox();
  TypeText(L" 3.2");
  v = WaitAnswer(1, "zenqo 3.2");
  EXPECT_EQ(Requests(Api("schedules/advance_search")).size(), 2u);
  PressKey(VK_TAB);
  WaitAnswer(2, "zenqo 3.2");
  EXPECT_EQ(Queries(Requests(Api("calendar/search"))).back(), "keyword=zenqo%203.2&start=0&limit=20");
}

TEST_F(Dialog, TheTaskOptionAndARowWorkThroughTheirDefaultActionsAlone) {
  // A screen reader's user: no key, no click, only MSAA's default actions.
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  View v = Search(L"zenqo");
  const zq::msaa::AccObject tasks = v.tab_objects[1];
  ASSERT_TRUE(tasks) << Describe(v);
  EXPECT_EQ(tasks.Role(), ROLE_SYSTEM_PAGETAB);
  EXPECT_FALSE(tasks.Has(STATE_SYSTEM_SELECTED));
  EXPECT_TRUE(v.tab_objects[0].Has(STATE_SYSTEM_SELECTED));
  ASSERT_EQ(tasks.DoDefaultAction(), S_OK);
  v = WaitAnswer(1, "zenqo");
  EXPECT_TRUE(v.tab_objects[1].Has(STATE_SYSTEM_SELECTED));
  EXPECT_FALSE(v.tab_objects[0].Has(STATE_SYSTEM_SELECTED));
  ASSERT_EQ(Requests(Api("schedules/advance_search")).size(), 1u) << "the option searched its category";
  ASSERT_GE(v.rows.size(), 2u);

  // The second row, chosen by its default action: the host hears of it as of a click.
  Json::Value answer;
  Json::Reader().parse(Http("GET", Api("schedules/advance_search") + "?keyword=zenqo&start=0&limit=20"), answer);
  const Json::Value& t = answer["data"]["list"][1];
  const RowView row = v.rows[1];
  EXPECT_TRUE(row.acc.Has(STATE_SYSTEM_SELECTABLE));
  EXPECT_FALSE(row.selected());
  ASSERT_EQ(row.acc.DoDefaultAction(), S_OK);
  const std::vector<Click> got = WaitClicks();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, 1);
  EXPECT_EQ(got[0].first, t["gid"].asInt64());
  EXPECT_EQ(got[0].second, t["manage_uid"].asInt64());
  EXPECT_NE(got[0].url.find(t["sch_id"].asString() + ".html"), std::string::npos) << got[0].url;
  ASSERT_TRUE(WaitFor([&] { return Now().cursel == 1; })) << "the row chosen is the current row, as by a click";
}

TEST_F(Dialog, ScrollingToTheEndLoadsTheNextPage) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  Search(L"zenqo");
  PressKey(VK_TAB);
  View v = WaitAnswer(1, "zenqo");
  ASSERT_EQ(v.rows.size(), 20u);
  const std::string firstTitle = v.rows[0].name;
  EXPECT_TRUE(v.rows[19].acc.Has(STATE_SYSTEM_OFFSCREEN)) << "the last row of the page is below the fold";
  const POINT centre = Centre(v.list_rect);
  const std::string tasks = Api("schedules/advance_search");
  ASSERT_TRUE(WaitFor([&] {
    WheelAt(centre, -5);
    return Requests(tasks).size() >= 2;
  }));
  ASSERT_TRUE(WaitFor([&] { return Now(false).row_count == 40; }));
  EXPECT_EQ(Queries(Requests(tasks))[1], "keyword=zenqo&start=20&limit=20");
  v = Now();
  EXPECT_EQ(v.rows[0].name, firstTitle) << "the first page stays";
  ASSERT_TRUE(WaitFor([&] {
    WheelAt(centre, -5);
    return Now(false).row_count == 45;
  }));
  // All 45 of the service's total are shown: no further page is asked for.
  Settle(300);
  WheelAt(centre, -5);
  Settle(700);
  const auto q = Queries(Requests(tasks));
  EXPECT_EQ(q, (std::vector<std::string>{"keyword=zenqo&start=0&limit=20", "keyword=zenqo&start=20&limit=20",
                                         "keyword=zenqo&start=40&limit=20"}));
}

TEST_F(Dialog, KeysMoveBetweenTheBoxCategoriesAndRows) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  Search(L"zenqo");
  // Down from the box selects the first contact row (row 0 is a heading); a
  // screen reader hears of it through the focus and selection events.
  zq::msaa::WinEventRecorder events;
  ASSERT_TRUE(events.ok());
  PressKey(VK_DOWN);
  ASSERT_TRUE(WaitFor([&] { return Now().cursel == 1; }));
  for (const DWORD kind : {DWORD(EVENT_OBJECT_FOCUS), DWORD(EVENT_OBJECT_SELECTION)}) {
    // The window's own focus comes first; then the row's.
    const zq::msaa::WinEvent e = events.WaitFor([&](const zq::msaa::WinEvent& ev) {
      return ev.event == kind && ev.hwnd == w &&
             zq::msaa::AccObject::FromEvent(ev.hwnd, ev.objectId, ev.childId).Role() == ROLE_SYSTEM_LISTITEM;
    });
    ASSERT_EQ(e.event, kind) << zq::msaa::EventName(kind);
    const zq::msaa::AccObject row = zq::msaa::AccObject::FromEvent(e.hwnd, e.objectId, e.childId);
    EXPECT_NE(Narrow(row.Name()).find("Zenqo Browser QA"), std::string::npos) << zq::msaa::EventName(kind);
  }
  View v = Now();
  EXPECT_EQ(v.focus, Focus::kList);
  EXPECT_EQ(v.category, 0);
  EXPECT_TRUE(v.rows[1].acc.Has(STATE_SYSTEM_FOCUSED)) << "the current row has the focus";
  // Selected: white text on the selection colour.
  Ink ink = ReadInk(w, TitleBand(v.rows[1], true), kSelectedRow);
  EXPECT_GT(ink.white, 0);
  EXPECT_EQ(ink.dark, 0);
  // Up on the first contact goes back to the box and clears the selection.
  PressKey(VK_UP);
  ASSERT_TRUE(WaitFor([&] { return Now(false).focus == Focus::kBox; }));
  v = Now();
  EXPECT_EQ(v.cursel, -1);
  ink = ReadInk(w, TitleBand(v.rows[1], true), kWhite);
  EXPECT_GT(ink.dark, 0) << "dark text again once unselected";
  EXPECT_EQ(ink.orange, 0);

  // Tab selects the next category's page tab, and says so.
  events.Clear();
  PressKey(VK_TAB);
  WaitAnswer(1, "zenqo");
  const zq::msaa::WinEvent tab = events.WaitFor(
      [&](const zq::msaa::WinEvent& e) {
        return e.event == EVENT_OBJECT_SELECTION && e.hwnd == w &&
               zq::msaa::AccObject::FromEvent(e.hwnd, e.objectId, e.childId).Role() == ROLE_SYSTEM_PAGETAB;
      });
  ASSERT_EQ(tab.event, DWORD(EVENT_OBJECT_SELECTION));
  EXPECT_EQ(Narrow(zq::msaa::AccObject::FromEvent(tab.hwnd, tab.objectId, tab.childId).Name()), "事务");
  PressKey(VK_DOWN);  // from the option: row 0 of the task list
  ASSERT_TRUE(WaitFor([&] { return Now().cursel == 0; }));
  PressKey(VK_DOWN);  // inside the list the kit moves on
  ASSERT_TRUE(WaitFor([&] { return Now().cursel == 1; }));
  v = Now();
  // The selected task: title and time white, owner half-white, all light on
  // the selection colour; the unselected one above: dark title.
  ink = ReadInk(w, TitleBand(v.rows[1]), kSelectedRow);
  EXPECT_GT(ink.white, 0);
  EXPECT_EQ(ink.dark, 0);
  ink = ReadInk(w, SecondBand(v.rows[1]), kSelectedRow);
  EXPECT_GT(ink.white, 0);
  EXPECT_EQ(ink.dark, 0);
  EXPECT_EQ(ink.grey, 0);
  ink = ReadInk(w, TitleBand(v.rows[0]), kWhite);
  EXPECT_GT(ink.dark, 0);
  EXPECT_EQ(ink.orange, 0);
  PressKey(VK_UP);
  ASSERT_TRUE(WaitFor([&] { return Now().cursel == 0; }));
  PressKey(VK_UP);  // on the first row: back to the box
  ASSERT_TRUE(WaitFor([&] { return Now(false).focus == Focus::kBox; }));
  EXPECT_EQ(Now().cursel, -1);

  // Right and Left switch categories unless the box has the focus.
  PressKey(VK_DOWN);
  ASSERT_TRUE(WaitFor([&] {
    const View now = Now(false);
    return now.focus == Focus::kList && now.category == 1;
  }));
  PressKey(VK_RIGHT);
  WaitAnswer(2, "zenqo");
  PressKey(VK_LEFT);
  ASSERT_TRUE(WaitFor([&] { return Now(false).category == 1; }));
  PressKey(VK_UP, 3);
  ASSERT_TRUE(WaitFor([&] { return Now(false).focus == Focus::kBox; }));
  PressKey(VK_RIGHT);  // the caret moves; the category stays
  Settle(300);
  EXPECT_EQ(Now(false).category, 1);

  // Escape closes the window.
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(w); }));
  EXPECT_TRUE(TakeClicks().empty());
}

TEST_F(Dialog, EnterHandsTheWebSearchForTheTypedTextToTheHost) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  // In the collapsed state, with nothing typed.
  PressKey(VK_RETURN);
  std::vector<Click> got = WaitClicks();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].kind, 6);
  EXPECT_EQ(got[0].url, ServiceBase() + "/s?wd=&tn=zq_test&ch=6");
  // The keyword is percent-encoded: "&" and spaces must not change the query.
  TypeText(L"a b&c 搜");
  ASSERT_TRUE(WaitFor([&] { return Now(false).box == "a b&c 搜"; }));
  PressKey(VK_RETURN);
  got = WaitClicks();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, 6);
  EXPECT_EQ(got[0].first, 0);
  EXPECT_EQ(got[0].second, 0);
  EXPECT_EQ(got[0].text, "");
  EXPECT_EQ(got[0].url, ServiceBase() + "/s?wd=a%20b%26c%20%E6%90%9C&tn=zq_test&ch=6");
  // Without a callback, Enter does nothing.
  fw_.set_callback(nullptr);
  PressKey(VK_RETURN);
  Settle(300);
  fw_.set_callback(&RecordClick);
  EXPECT_TRUE(TakeClicks().empty());
}

TEST_F(Dialog, ChoosingARowGivesItsKindIdsAndPageAddress) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  const std::string web = ServiceBase();
  View v = Search(L"zenqo");
  ASSERT_EQ(v.rows.size(), 2u) << Describe(v);
  // A group chat row: kind 0, its group, user 0, its tid.
  ClickCentre(v.rows[1].rect);
  ASSERT_TRUE(WaitFor([&] { return Now().cursel == 1; }));
  std::vector<Click> got = WaitClicks();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].kind, 0);
  EXPECT_EQ(got[0].first, kCurrentGroup);
  EXPECT_EQ(got[0].second, 0);
  EXPECT_EQ(got[0].text, "T1006");
  EXPECT_EQ(got[0].url, "");

  // The answer's first element of each category, as the service sent it.
  auto firstOf = [&](const std::string& path, const std::string& query) {
    Json::Value a;
    Json::Reader().parse(Http("GET", path + "?" + query), a);
    return a["data"]["list"][0];
  };
  const std::string q = "keyword=zenqo&start=0&limit=20";
  const std::map<int, std::string> codes = {{1, "/T"}, {2, "/R"}, {3, "/A"}, {4, "/R"}, {5, "/H"}, {6, "/V"}};
  std::map<int, Click> want;
  {
    Json::Value t = firstOf(Api("schedules/advance_search"), q);
    const int type = t["scd_type"].asInt();
    want[1] = Click{1, t["gid"].asInt64(), t["manage_uid"].asInt64(), "",
                    web + "/" + t["gid"].asString() + (codes.count(type) ? codes.at(type) : "") +
                        t["sch_id"].asString() + ".html"};
  }
  {
    Json::Value c = firstOf(Api("calendar/search"), q);
    want[2] = Click{2, c["gid"].asInt64(), c["user_id"].asInt64(), "",
                    web + "/" + c["gid"].asString() + "/" + c["user_id"].asString() + "/" +
                        c["start_time"].asString() + "/C" + c["cal_id"].asString()};
  }
  want[3] = Click{3, kCurrentGroup, kUser, "", web + "/10086?m=l&url=%2F10086%2Fnote"};
  {
    Json::Value n = firstOf(Api("news/search"), q);
    want[4] = Click{4, n["gid"].asInt64(), n["user_id"].asInt64(), "",
                    web + "/" + n["gid"].asString() + "/I" + n["news_id"].asString() + ".html"};
  }
  {
    Json::Value f = firstOf(Api("userfile/search"), "search_value=zenqo&offset=0&limit=20&show_dir=1&_=1");
    const std::string pid = f["pid"].asString();
    const std::string cid = pid != "0" ? pid : (f["fc"].asInt() == 0 ? f["fid"].asString() : "0");
    want[5] = Click{5, f["gid"].asInt64(), f["uid"].asInt64(), "",
                    web + "/" + f["gid"].asString() + "?m=l&url=%2F" + f["gid"].asString() +
                        "%2Ffile%2Ffiles%3Fmode%3Dfile%26cid%3D" + cid};
  }
  for (int cat = 1; cat < 6; ++cat) {
    SCOPED_TRACE(kCategoryFiles[cat]);
    PressKey(VK_TAB);
    v = WaitAnswer(cat, "zenqo");
    ASSERT_GE(v.rows.size(), 1u);
    ClickCentre(v.rows[0].rect);
    got = WaitClicks();
    ASSERT_FALSE(got.empty()) << Describe(Now());
    EXPECT_EQ(got[0].kind, want[cat].kind);
    EXPECT_EQ(got[0].first, want[cat].first);
    EXPECT_EQ(got[0].second, want[cat].second);
    EXPECT_EQ(got[0].text, "");
    EXPECT_EQ(got[0].url, want[cat].url);
  }

  // A contact row: kind 0 with its group and user id and no tid.
  PressKey(VK_TAB);
  ASSERT_TRUE(WaitFor([&] { return Now(false).category == 0; }));
  FocusBox();
  PressKey(VK_BACK, 5);
  v = Search(L"wang");
  ASSERT_GE(v.rows.size(), 2u);
  // Rows are ordered as the service sent them.
  Json::Value answer;
  Json::Reader().parse(Http("GET", Api("contact/get_all_list") + "?keyword=wang"), answer);
  EXPECT_NE(v.rows[1].name.find(answer["data"]["list"][0]["user_name"].asString()), std::string::npos)
      << v.rows[1].name;
  ClickCentre(v.rows[1].rect);
  got = WaitClicks();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].kind, 0);
  EXPECT_EQ(got[0].first, answer["data"]["list"][0]["gid"].asInt64());
  EXPECT_EQ(got[0].second, answer["data"]["list"][0]["user_id"].asInt64());
  EXPECT_EQ(got[0].text, "");
  // A heading row is not chosen.
  ClickCentre(v.rows[0].rect);
  Settle(300);
  EXPECT_TRUE(TakeClicks().empty());
}

TEST_F(Dialog, StartUpAsksForTheLoginAndGroupChatsWithTheHostsGroupAndCookie) {
  HWND w = Open(kStartGroup);
  ASSERT_NE(w, nullptr);
  const Json::Value login = Requests("/api/1.0/pc/8.5/1/login/login_info");
  const Json::Value chats = Requests("/api/1.0/br/8.5/1/round_table/ls");
  ASSERT_EQ(login.size(), 1u);
  ASSERT_EQ(chats.size(), 1u);
  EXPECT_EQ(login[0]["cookie"].asString(), kCookie);
  EXPECT_EQ(chats[0]["cookie"].asString(), kCookie);
  EXPECT_EQ(login[0]["query"].asString(), "");
  // The login answer marked 10086 current: searches go there.
  Search(L"dev");
  EXPECT_EQ(Requests("/api/1.0/pc/8.5/1/contact").size(), 0u);
  EXPECT_EQ(Requests(Api("contact/get_all_list")).size(), 1u);
  // A second show while open brings it forward and starts nothing new.
  EXPECT_NE(fw_.show(5, 6, "other"), 0);
  Settle(300);
  EXPECT_EQ(FindDialog(), w);
  EXPECT_EQ(Requests("/api/1.0/pc/8.5/5/").size(), 0u);
}

TEST_F(Dialog, AvatarsLandInTheFaceCacheAndTheNextDialogShowsThemWithoutARequest) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  // Contacts of our group, a partner contact (with its organisation's
  // avatar) and a group chat.
  const std::wstring wang = L"face\\10086\\100003.jpg", sofia = L"face\\20017\\200002.jpg";
  const std::wstring partner = L"face\\20017.jpg", chat = L"face\\chat\\T1002.jpg";
  Search(L"wang");
  ASSERT_TRUE(WaitFor([&] { return FileExists(wang); }));
  uint32_t face = 0;
  ASSERT_TRUE(WaitFor([&] {
    const View now = Now();
    const RowView* r = RowNamed(now, "王芳");
    return r && Saturated(face = ScreenPixel(w, FacePoint(*r)));
  })) << "the row shows its face once downloaded: " << std::hex << face;
  PressKey(VK_BACK, 4);
  Search(L"sofia");
  ASSERT_TRUE(WaitFor([&] { return FileExists(sofia) && FileExists(partner); }));
  PressKey(VK_BACK, 5);
  Search(L"dev");
  ASSERT_TRUE(WaitFor([&] { return FileExists(chat); }));
  EXPECT_EQ(Requests("/face/10086/100003_s.").size(), 1u) << "the small picture is asked for";
  EXPECT_EQ(Requests("/face/10086/100012").size(), 0u) << "Carol Wang has no face address";
  fw_.close();
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(w); }));
  Settle(200);

  w = Open();
  ASSERT_NE(w, nullptr);
  ResetService();
  View v = Search(L"wang");
  const RowView* fang = RowNamed(v, "王芳");
  ASSERT_NE(fang, nullptr) << Describe(v);
  face = ScreenPixel(w, FacePoint(*fang));
  EXPECT_TRUE(Saturated(face)) << "shown at once from the cache: " << std::hex << face;
  PressKey(VK_BACK, 4);
  v = Search(L"sofia");
  ASSERT_GE(v.rows.size(), 2u);
  // The partner organisation's avatar at the row's right, inside the
  // rounding frame of an unselected row (white corners).
  const RECT& r = v.rows[1].rect;
  const POINT badge{r.right - Scaled(20 + 20 - 2 - 9), r.top + Scaled(5 + 3 + 9)};
  const uint32_t org = ScreenPixel(w, badge);
  EXPECT_TRUE(Saturated(org)) << "the partner organisation's avatar beside the row: " << std::hex << org;
  const uint32_t corner = ScreenPixel(w, POINT{r.right - Scaled(20 + 20 - 2), r.top + Scaled(5 + 3)});
  EXPECT_TRUE(zq::test::Near(corner, kWhite, 0x20)) << "the frame's corner: " << std::hex << corner;
  PressKey(VK_BACK, 5);
  Search(L"dev");
  Settle(500);
  EXPECT_EQ(Requests("/face/").size(), 0u);
  EXPECT_EQ(Requests("/gface/").size(), 0u);
  EXPECT_EQ(Requests("/tface/").size(), 0u);
  Screenshot(w, L"findwell_member_faces" + ScaleSuffix());
}

TEST_F(Dialog, AFailedAvatarIsNotCachedAndIsAskedForAgain) {
  // 王芳's face fails once with a server error; David Müller's address is
  // one the avatar server does not have (404).
  Behave("path=/face/10086/100003&mode=status&status=500&count=1");
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  Search(L"wang");
  ASSERT_TRUE(WaitFor([&] { return Requests("/face/10086/100003").size() == 1; }));
  ASSERT_TRUE(WaitFor([&] { return FileExists(L"face\\10086\\100016.jpg"); }));
  PressKey(VK_BACK, 4);
  Search(L"david");
  ASSERT_TRUE(WaitFor([&] { return Requests("/face/10086/100013").size() == 1; }));
  fw_.close();
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(w); }));
  Settle(200);

  w = Open();
  ASSERT_NE(w, nullptr);
  Search(L"wang");
  // Asked again, and this time cached.
  ASSERT_TRUE(WaitFor([&] { return Requests("/face/10086/100003").size() == 2; }));
  ASSERT_TRUE(WaitFor([&] { return FileExists(L"face\\10086\\100003.jpg"); }));
  EXPECT_EQ(Requests("/face/10086/100016").size(), 1u);
  PressKey(VK_BACK, 4);
  Search(L"david");
  ASSERT_TRUE(WaitFor([&] { return Requests("/face/10086/100013").size() == 2; }));
  Settle(300);
  EXPECT_FALSE(FileExists(L"face\\10086\\100013.jpg"));
}

TEST_F(Dialog, CloseTwiceIsHarmlessAndShowOpensAgain) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  fw_.close();
  fw_.close();
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(w); }));
  fw_.close();
  // Show right after a close: one new dialog.
  w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(FindWindowExW(nullptr, w, L"MainWnd", nullptr), nullptr) << "one dialog at a time";
  // Show and close at once, before the window is published: nothing stays open.
  fw_.close();
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(w); }));
  Settle(200);
  EXPECT_NE(fw_.show(kStartGroup, kUser, kCookie), 0);
  fw_.close();
  Settle(1500);
  EXPECT_EQ(FindDialog(), nullptr);
  wnd_ = nullptr;
}

TEST_F(Dialog, ANewTextCancelsTheSearchInFlightAndABrokenAnswerLeavesTheListQuiet) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  // The answer for "sofia" is held back for 3 s; "wang" is typed meanwhile.
  const std::string contacts = Api("contact/get_all_list");
  Behave("path=" + contacts + "&mode=delay&ms=3000&count=1");
  TypeText(L"sofia");
  ASSERT_TRUE(WaitFor([&] { return Requests(contacts).size() == 1; }));
  View v = Now(false);
  EXPECT_EQ(v.searching, "正在搜索关于“sofia”的成员") << "busy while the answer is held";
  EXPECT_EQ(ReadListPicture(w, v), ListPicture::kSearching);
  PressKey(VK_BACK, 5);
  TypeText(L"wang");
  v = WaitAnswer(0, "wang");
  Settle(3500);  // the held answer would have arrived by now
  v = Now();
  const auto names = Names(v);
  EXPECT_TRUE(AnyContains(names, "王芳"));
  EXPECT_FALSE(AnyContains(names, "Sofia")) << "the cancelled search's answer is dropped";

  // An answer that is not JSON: busy display gone, no rows, no picture.
  Behave("path=" + Api("schedules/advance_search") + "&mode=garbage&count=1");
  PressKey(VK_TAB);
  v = WaitAnswer(1, "wang");
  EXPECT_EQ(v.rows.size(), 0u);
  EXPECT_EQ(ReadListPicture(w, v), ListPicture::kNone);
  EXPECT_EQ(v.searching, "");
  // A real answer without rows shows the empty picture.
  PressKey(VK_TAB);
  v = WaitAnswer(2, "wang");
  EXPECT_EQ(v.rows.size(), 0u);
  EXPECT_EQ(ReadListPicture(w, v), ListPicture::kEmpty);
  Screenshot(w, L"findwell_empty" + ScaleSuffix());
}

TEST_F(Dialog, TheSystemCloseCommandAndTheQuitRequestEndTheDialog) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(w); }));
  Settle(200);
  w = Open();
  ASSERT_NE(w, nullptr);
  Search(L"wang");  // requests of this window are in flight or done
  PostMessageW(w, WM_USER + 116, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(w); })) << "the loop ends and the window goes with it";
  Settle(200);
  w = Open();
  ASSERT_NE(w, nullptr) << "a new dialog opens after either";
}

// ---- closing and showing again -------------------------------------------------

TEST_F(Dialog, CloseAndShowInAnyOrderEndWithTheDialogTheLastCallAskedFor) {
  struct Row {
    const char* name;
    bool wait_open;      // let the first dialog open before the rest
    const char* calls;   // s: show, c: close
    bool ends_open;
  };
  const Row rows[] = {
      {"close then show of an open dialog", true, "cs", true},
      {"show, close before the window exists", false, "c", false},
      {"show, close, show before the window exists", false, "cs", true},
      {"close, show, close of an open dialog", true, "csc", false},
      {"burst of close/show pairs", true, "cscscscscscs", true},
      {"burst of show/close pairs", true, "scscscscsc", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetService();
    ASSERT_NE(fw_.show(kStartGroup, kUser, kCookie), 0);
    if (row.wait_open) {
      ASSERT_TRUE(WaitFor([&] { return FindDialog() != nullptr; }));
    }
    long long group = 500;
    long long last_shown = kStartGroup;
    for (const char* c = row.calls; *c; ++c) {
      if (*c == 's') {
        EXPECT_NE(fw_.show(++group, kUser, kCookie), 0);
        last_shown = group;
      } else {
        fw_.close();
      }
    }
    if (row.ends_open) {
      ASSERT_TRUE(WaitFor([&] { return FindDialog() != nullptr; }));
      // The dialog asked for last is the one that stays: its start-up asked
      // for its group, and no later dialog comes.
      ASSERT_TRUE(WaitFor([&] {
        const auto g = LoginGroups();
        return !g.empty() && g.back() == std::to_string(last_shown);
      })) << "the last dialog starts with the last show's group";
      Settle(1500);
      EXPECT_EQ(CountDialogs(), 1);
      EXPECT_EQ(LoginGroups().back(), std::to_string(last_shown));
      fw_.close();
      ASSERT_TRUE(WaitFor([&] { return CountDialogs() == 0; }));
    } else {
      Settle(1500);
      EXPECT_EQ(CountDialogs(), 0);
    }
  }
}

TEST_F(Dialog, TheHostsCallbackMayCloseAndShowAndRunsOnTheDialogThread) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  const DWORD dialog_thread = GetWindowThreadProcessId(w, nullptr);
  // Enter calls back; the host closes and opens again from inside its callback.
  SetClickHook([](const Click&) {
    fw_.close();
    fw_.show(kStartGroup, kUser, kCookie);
  });
  PressKey(VK_RETURN);
  std::vector<Click> got;
  ASSERT_TRUE(WaitFor([&] { got = TakeClicks(); return !got.empty(); }));
  EXPECT_EQ(got[0].thread, dialog_thread) << "the callback runs on the dialog thread";
  EXPECT_NE(got[0].thread, GetCurrentThreadId());
  SetClickHook(nullptr);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(w); }));
  HWND again = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (again = FindDialog()) != nullptr; })) << "the dialog shown from the callback opens";
  ASSERT_TRUE(WaitFor([&] { return LoginGroups().size() == 2; }));
  wnd_ = again;
  SetForegroundWindow(again);
  ASSERT_TRUE(WaitFor([&] {
    const View now = Read(again, false);
    return now.focus == Focus::kBox && !now.expanded;
  }));

  // Closing from the callback alone closes it.
  SetClickHook([](const Click&) { fw_.close(); });
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(again); }));
  Settle(1000);
  EXPECT_EQ(CountDialogs(), 0);
  wnd_ = nullptr;
}

TEST_F(Dialog, EveryExportReturnsAtOnceWhileTheLastDialogIsStillClosing) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  // The host's callback holds the dialog thread (as a slow host would), so
  // the dialog cannot close until it returns.
  HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetClickHook([&](const Click&) {
    SetEvent(entered);
    WaitForSingleObject(release, 20000);
  });
  PressKey(VK_RETURN);
  ASSERT_EQ(WaitForSingleObject(entered, 10000), WAIT_OBJECT_0);
  auto took = [](const std::function<void()>& call) {
    const ULONGLONG start = GetTickCount64();
    call();
    return GetTickCount64() - start;
  };
  // A show that has to wait for the closing dialog must not wait here: the
  // old behaviour held the host's thread for up to 5 s.
  const ULONGLONG close_ms = took([] { fw_.close(); });
  const ULONGLONG show_ms = took([] { EXPECT_NE(fw_.show(kStartGroup, kUser, kCookie), 0); });
  const ULONGLONG callback_ms = took([] { fw_.set_callback(&RecordClick); });
  const ULONGLONG again_ms = took([] { EXPECT_NE(fw_.show(kStartGroup, kUser, kCookie), 0); });
  EXPECT_LT(close_ms, 1000u);
  EXPECT_LT(show_ms, 1000u);
  EXPECT_LT(callback_ms, 1000u);
  EXPECT_LT(again_ms, 1000u);
  EXPECT_TRUE(IsWindow(w)) << "the old dialog is still held by the callback";
  SetEvent(release);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(w); }));
  HWND next = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (next = FindDialog()) != nullptr; })) << "the queued dialog opens as soon as it can";
  wnd_ = next;
  Settle(1000);
  EXPECT_EQ(CountDialogs(), 1);
  SetClickHook(nullptr);
  CloseHandle(entered);
  CloseHandle(release);
}

TEST_F(Dialog, AFaceThatFailsIsNotAskedForOnEverySearch) {
  // David Müller's face address is one the avatar server does not have (404).
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  const std::string david = "/face/10086/100013";
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    View v = Search(L"david");
    ASSERT_TRUE(AnyContains(Names(v), "Müller")) << Describe(v);
    if (i == 0) {
      ASSERT_TRUE(WaitFor([&] { return Requests(david).size() == 1; }));
    }
    Settle(200);  // a download, if any, would be on its way
    PressKey(VK_BACK, 5);
    ASSERT_TRUE(WaitFor([&] { return !Now(false).expanded; }));
  }
  Settle(500);
  EXPECT_GE(Requests(david).size(), 1u);
  EXPECT_LE(Requests(david).size(), 2u) << "five searches showed the row";
}

TEST_F(Dialog, FacesShowUnderFoldersWithQuotesAmpersandsAndChineseNames) {
  for (const std::wstring name : {L"O'Brien", L"R&D", L"用户文件夹"}) {
    SCOPED_TRACE(Narrow(name));
    folder_ = EnterFreshFolder(name);
    ResetService();
    HWND w = Open();
    ASSERT_NE(w, nullptr);
    Search(L"wang");
    ASSERT_TRUE(WaitFor([&] { return FileExists(L"face\\10086\\100003.jpg"); }));
    // The row's face is drawn: its picture is a saturated colour field, the
    // row behind it white or grey.
    uint32_t c = 0;
    ASSERT_TRUE(WaitFor([&] {
      const View now = Now();
      const RowView* r = RowNamed(now, "王芳");
      return r && Saturated(c = ScreenPixel(w, FacePoint(*r)));
    })) << "face pixel " << std::hex << c;
    Screenshot(w, L"findwell_faces_folder_" + std::to_wstring(Narrow(name).size()) + L".png");
    fw_.close();
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(w); }));
    wnd_ = nullptr;
  }
}

TEST_F(Dialog, TheEnterTipHidesFromEighteenCharacters) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  const int fits = 17 * Scale() / 100;
  TypeText(std::wstring(fits, L'x'));
  ASSERT_TRUE(WaitFor([&] { return Now(false).box.size() == size_t(fits); }));
  EXPECT_TRUE(Now(false).tips) << fits << " characters";
  TypeText(L"x");
  ASSERT_TRUE(WaitFor([&] { return !Now(false).tips; })) << fits + 1;
  PressKey(VK_BACK);
  ASSERT_TRUE(WaitFor([&] { return Now(false).tips; })) << "back to " << fits;
}

TEST_F(Dialog, SelectedRowsRecolourTheirLabelsAndCalendarRowsHideTheGroupColumn) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  // "e" gives several rows in every category, calendar entries with and without other organisations.
  Search(L"e");
  for (const int cat : {2, 4, 5}) {
    SCOPED_TRACE(kCategoryFiles[cat]);
    while (Now(false).category != cat) {
      const int before = Now(false).category;
      PressKey(VK_TAB);
      ASSERT_TRUE(WaitFor([&] { return Now(false).category != before; }));
    }
    View v = WaitAnswer(cat, "e");
    ASSERT_GE(v.rows.size(), 2u);
    PressKey(VK_DOWN);  // the first row, selected
    ASSERT_TRUE(WaitFor([&] { return Now().cursel == 0; }));
    v = Now();
    // Selected: every label light on the selection colour (white titles,
    // white or faint white names and times).
    Ink title = ReadInk(w, TitleBand(v.rows[0]), kSelectedRow);
    Ink second = ReadInk(w, SecondBand(v.rows[0]), kSelectedRow);
    EXPECT_GT(title.white, 0);
    EXPECT_EQ(title.dark, 0);
    EXPECT_GT(second.total, 0);
    EXPECT_EQ(second.dark, 0);
    EXPECT_EQ(second.grey, 0);
    PressKey(VK_DOWN);  // the next row: the first is unselected
    ASSERT_TRUE(WaitFor([&] { return Now().cursel == 1; }));
    v = Now();
    // Unselected: a dark title, grey names and times on white.
    title = ReadInk(w, TitleBand(v.rows[0]), kWhite);
    second = ReadInk(w, SecondBand(v.rows[0]), kWhite);
    EXPECT_GT(title.dark, 0);
    EXPECT_EQ(title.orange, 0);
    EXPECT_GT(second.grey, 0);
    EXPECT_EQ(second.dark, 0);
    EXPECT_EQ(second.white, 0);
    PressKey(VK_UP, 2);
    ASSERT_TRUE(WaitFor([&] { return Now(false).focus == Focus::kBox; }));
  }

  // Calendar rows: a multi-organisation entry shows its group column (the
  // blue badge); any other hides it and its gap, so the names start below
  // the subject. Each row is read where it shows, scrolling down.
  PressKey(VK_TAB, 3);  // file -> member -> task -> calendar
  View v = WaitAnswer(2, "e");
  Json::Value cal;
  Json::Reader().parse(Http("GET", Api("calendar/search") + "?keyword=e&start=0&limit=20"), cal);
  const Json::Value& list = cal["data"]["list"];
  ASSERT_EQ(v.rows.size(), list.size());
  std::vector<bool> seen(list.size(), false);
  int hidden = 0, shown = 0;
  for (int round = 0; round < 20; ++round) {
    v = Now();
    ASSERT_EQ(v.rows.size(), list.size());
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
      const RowView& r = v.rows[i];
      if (seen[i] || r.rect.top < v.list_rect.top || r.rect.bottom > v.list_rect.bottom) continue;
      SCOPED_TRACE(list[i]["content"].asString());
      seen[i] = true;
      const bool multi = list[i]["multi"].asInt() != 0;
      const RECT left{r.rect.left + Scaled(15), r.rect.top + (r.rect.bottom - r.rect.top) / 2,
                      r.rect.left + Scaled(45), r.rect.bottom};
      const Ink badge = ReadInk(w, left, kWhite);
      const Ink titleInk = ReadInk(w, RECT{r.rect.left + Scaled(15), r.rect.top, r.rect.right - Scaled(45),
                                           r.rect.top + (r.rect.bottom - r.rect.top) / 2}, kWhite);
      const Ink names = ReadInk(w, SecondBand(r, 15), kWhite);
      if (multi) {
        ++shown;
        EXPECT_GT(badge.blue, 0) << "the badge of an entry with other organisations";
      } else {
        ++hidden;
        EXPECT_EQ(badge.blue, 0);
        EXPECT_LE(std::abs(names.leftmost - titleInk.leftmost), Scaled(4)) << "the names start below the subject";
      }
    }
    if (std::all_of(seen.begin(), seen.end(), [](bool b) { return b; })) break;
    WheelAt(Centre(v.list_rect), -1);
    Settle(200);
  }
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; })) << "every row came into view";
  EXPECT_GT(hidden, 0);
  EXPECT_GT(shown, 0);
}

// fetchwell.dll missing or missing one export: each run as its own process
// (FINDWELL_TEST_FETCHWELL=none, no_post_data or no_call_back), with a copy of
// Findwell.dll in a folder beside the fetchwell under test and the build's bin
// folder off the search path.
class PartialFetchwell : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gdiplus::GdiplusStartupInput in;
    Gdiplus::GdiplusStartup(&gdiplus_, &in, nullptr);
    com_ = std::make_unique<zq::msaa::ComApartment>();
    UseServiceEnvironment();
  }
  static ULONG_PTR gdiplus_;
  static std::unique_ptr<zq::msaa::ComApartment> com_;
};
ULONG_PTR PartialFetchwell::gdiplus_ = 0;
std::unique_ptr<zq::msaa::ComApartment> PartialFetchwell::com_;

TEST_F(PartialFetchwell, FindwellBindsWhatItCallsAndWithoutItStillOpensAndHandsOnEnter) {
  wchar_t flag[32] = {};
  if (!GetEnvironmentVariableW(L"FINDWELL_TEST_FETCHWELL", flag, 32)) GTEST_SKIP() << "run by its own ctest entries";
  const std::wstring variant = flag;
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring build = exe;
  build = build.substr(0, build.find_last_of(L'\\'));
  build = build.substr(0, build.find_last_of(L'\\'));
  const std::wstring dir = EnterFreshFolder(L"findwell-fetchwell-" + variant);
  ASSERT_TRUE(CopyFileW((build + L"\\bin\\Findwell.dll").c_str(), (dir + L"\\Findwell.dll").c_str(), FALSE));
  if (variant != L"none") {
    // The forwarding fetchwell.dll and, under another name, the real one.
    ASSERT_TRUE(CopyFileW((build + L"\\tests\\fetchwell_" + variant + L"\\fetchwell.dll").c_str(),
                          (dir + L"\\fetchwell.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((build + L"\\bin\\fetchwell.dll").c_str(), (dir + L"\\fetchwell_real.dll").c_str(), FALSE));
  }
  // The search path without the build's bin folder (where fetchwell.dll is).
  wchar_t path[32768] = {};
  GetEnvironmentVariableW(L"PATH", path, 32768);
  std::wstring kept, p = path;
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(L';', start);
    if (end == std::wstring::npos) end = p.size();
    std::wstring part = p.substr(start, end - start);
    if (!part.empty() && _wcsicmp(part.c_str(), (build + L"\\bin").c_str()) != 0 &&
        GetFileAttributesW((part + L"\\fetchwell.dll").c_str()) == INVALID_FILE_ATTRIBUTES)
      kept += part + L";";
    start = end + 1;
  }
  SetEnvironmentVariableW(L"PATH", kept.c_str());
  if (variant == L"none") {
    ASSERT_EQ(LoadLibraryW(L"fetchwell.dll"), nullptr) << "fetchwell.dll must not be findable here";
  } else {
    HMODULE here = LoadLibraryW(L"fetchwell.dll");
    ASSERT_NE(here, nullptr);
    EXPECT_EQ(GetProcAddress(here, variant == L"no_post_data" ? "set_post_data" : "set_call_back"), nullptr);
    EXPECT_NE(GetProcAddress(here, "create_request"), nullptr) << "the forwarders resolve";
  }
  const bool results = variant == L"no_post_data";
  Findwell fw;
  ASSERT_TRUE(fw.Load(L"Findwell.dll"));
  fw.set_callback(&RecordClick);
  ResetService();
  ASSERT_NE(fw.show(kStartGroup, kUser, kCookie), 0);
  HWND w = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (w = FindDialog()) != nullptr; }));
  SetForegroundWindow(w);
  ASSERT_TRUE(WaitFor([&] { return Read(w, false).focus == Focus::kBox; }));
  TypeText(results ? L"wang" : L"abc");
  ASSERT_TRUE(WaitFor([&] { return Read(w, false).expanded; }));
  {
    // What is read holds the dialog's accessible objects, proxies into its
    // thread's COM apartment: they are let go while the dialog is open. Under
    // wine a release that meets the apartment while its thread closes it waits
    // forever (the dialog thread ends right after the window).
    View v;
    if (results) {
      // set_post_data is never called, so its absence changes nothing.
      ASSERT_TRUE(WaitFor([&] {
        v = Read(w);
        return v.searching.empty() && v.rows.size() >= 2;
      }));
      EXPECT_TRUE(AnyContains(Names(v), "王芳"));
      EXPECT_EQ(Requests(Api("contact/get_all_list")).size(), 1u);
    } else {
      Settle(1200);  // two ticks: the searches cannot start
      v = Read(w);
      EXPECT_EQ(v.searching, "正在搜索关于“abc”的成员");
      EXPECT_EQ(ReadListPicture(w, v), ListPicture::kSearching);
      EXPECT_EQ(v.rows.size(), 0u);
      EXPECT_EQ(Requests("/api/").size(), 0u);
      if (variant == L"none") Screenshot(w, L"findwell_no_fetchwell.png");
    }
  }
  PressKey(VK_RETURN);
  std::vector<Click> got;
  ASSERT_TRUE(WaitFor([&] { got = TakeClicks(); return !got.empty(); }));
  EXPECT_EQ(got[0].kind, 6);
  EXPECT_EQ(got[0].url, ServiceBase() + (results ? "/s?wd=wang&tn=zq_test&ch=6" : "/s?wd=abc&tn=zq_test&ch=6"));
  fw.close();
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(w); }));
}
