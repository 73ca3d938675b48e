// Findwell as the browser uses it: Findwell.dll loaded by its file name,
// fetchwell.dll found beside it, the real dialog driven with SendInput keys
// and clicks, against the mock workspace service. What the dialog shows is
// read back through its probe message; what it asked is read from the
// service's request log.
#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "host_support.h"

using namespace fw_test;

namespace {

const char* const kCookie = "zq_sid=7f3a; uid=100001";
constexpr long long kStartGroup = 1;      // replaced by the login answer
constexpr long long kCurrentGroup = 10086;  // the group the service marks current
constexpr long long kUser = 100001;
const char* const kCategoryFiles[6] = {"member", "task", "calendar", "note", "news", "file"};

std::string Api(const std::string& tail) { return "/api/1.0/pc/8.5/" + std::to_string(kCurrentGroup) + "/" + tail; }

class Dialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Gdiplus::GdiplusStartupInput in;
    Gdiplus::GdiplusStartup(&gdiplus_, &in, nullptr);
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

  // Opens the dialog and waits until the login answer chose the group.
  HWND Open(long long group = kStartGroup) {
    EXPECT_NE(fw_.show(group, kUser, kCookie), 0);
    HWND w = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (w = FindDialog()) != nullptr; }));
    if (!w) return nullptr;
    SetForegroundWindow(w);
    EXPECT_TRUE(WaitFor([&] { return State(w)["focus"].asString() == "search_text_mini"; }));
    EXPECT_TRUE(WaitFor([&] { return State(w)["group"].asInt64() == kCurrentGroup; }))
        << "the login answer makes the service's current group the dialog's";
    wnd_ = w;
    return w;
  }

  Json::Value Now() { return State(wnd_); }

  // Waits until category `cat` shows the answer for `keyword`.
  Json::Value WaitAnswer(int cat, const std::string& keyword) {
    Json::Value s;
    EXPECT_TRUE(WaitFor([&] {
      s = Now();
      return s["category"].asInt() == cat && s["lists"][cat]["keyword"].asString() == keyword &&
             !s["controls"]["searching_text"]["visible"].asBool() &&
             s["lists"][cat]["state"]["bkimage"].asString().find("search.png") == std::string::npos;
    })) << "answer of category " << cat << " for " << keyword;
    return s;
  }

  // Types the keyword and waits for the contact answer.
  Json::Value Search(const std::wstring& keyword) {
    TypeText(keyword);
    return WaitAnswer(Now()["category"].asInt(), Narrow(keyword));
  }

  // A click into the search box, the caret to the end of its text.
  void FocusBox() {
    const Json::Value box = Now()["controls"]["search_text"]["rect"];
    ClickAt(wnd_, (box[0].asInt() + box[2].asInt()) / 2, (box[1].asInt() + box[3].asInt()) / 2);
    EXPECT_TRUE(WaitFor([&] { return Now()["focus"].asString() == "search_text"; }));
    PressKey(VK_END);
  }

  RECT WindowRect() {
    RECT rc{};
    GetWindowRect(wnd_, &rc);
    return rc;
  }

  static Findwell fw_;
  static ULONG_PTR gdiplus_;
  std::wstring folder_;
  HWND wnd_ = nullptr;
};
Findwell Dialog::fw_;
ULONG_PTR Dialog::gdiplus_ = 0;

std::vector<std::string> Queries(const Json::Value& requests) {
  std::vector<std::string> q;
  for (const auto& r : requests) q.push_back(r["query"].asString());
  return q;
}

std::vector<std::string> Titles(const Json::Value& rows, const char* name) {
  std::vector<std::string> t;
  for (const auto& r : rows) t.push_back(RowText(r, name));
  return t;
}

bool AnyContains(const std::vector<std::string>& texts, const std::string& part) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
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

std::wstring ScaleSuffix(const Json::Value& state) { return L"_" + std::to_wstring(state["scale"].asInt()) + L".png"; }

}  // namespace

TEST_F(Dialog, OpensCollapsedAndTypingSearchesOncePerTickForTheLastText) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  wchar_t cls[32] = {};
  GetClassNameW(w, cls, 32);
  EXPECT_STREQ(cls, L"MainWnd");
  EXPECT_NE(GetWindowLongPtrW(w, GWL_STYLE) & WS_POPUP, 0);
  EXPECT_NE(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  Json::Value s = Now();
  const int scale = s["scale"].asInt();
  RECT rc = WindowRect();
  EXPECT_EQ(rc.right - rc.left, 528 * scale / 100);
  EXPECT_EQ(rc.bottom - rc.top, 78 * scale / 100);
  EXPECT_FALSE(s["expanded"].asBool());
  EXPECT_EQ(s["focus"].asString(), "search_text_mini");
  EXPECT_TRUE(s["controls"]["search_tips"]["visible"].asBool());
  EXPECT_FALSE(s["controls"]["searching_text"]["visible"].asBool());

  // The first letter expands the window; its search starts at the next tick.
  const std::string contacts = Api("contact/get_all_list");
  TypeText(L"w");
  ASSERT_TRUE(WaitFor([&] { return Requests(contacts).size() == 1; }));
  // Right after that tick: the rest of the word within one period gives one
  // more search, for the whole word.
  TypeText(L"ang");
  s = WaitAnswer(0, "wang");
  Settle(700);  // another tick passes with nothing pending
  const Json::Value seen = Requests(contacts);
  EXPECT_EQ(Queries(seen), (std::vector<std::string>{"keyword=w", "keyword=wang"}));
  for (const auto& r : seen) EXPECT_EQ(r["cookie"].asString(), kCookie);
  rc = WindowRect();
  EXPECT_EQ(rc.right - rc.left, 528 * scale / 100);
  EXPECT_EQ(rc.bottom - rc.top, 448 * scale / 100);
  EXPECT_TRUE(s["expanded"].asBool());
  EXPECT_EQ(s["focus"].asString(), "search_text");
  EXPECT_TRUE(s["options"][0]["selected"].asBool());
  const Json::Value& rows = Rows(s, 0);
  ASSERT_GE(rows.size(), 2u) << Json::FastWriter().write(s["lists"][0]);
  EXPECT_TRUE(rows[0]["header"].asBool());
  EXPECT_EQ(RowText(rows[0], "type_name"), "成员");
  const auto names = Titles(rows, "member_name");
  EXPECT_TRUE(AnyContains(names, "王芳"));
  EXPECT_TRUE(AnyContains(names, "王小明"));
  EXPECT_FALSE(AnyContains(Titles(rows, "type_name"), "群聊")) << "no group chat matches wang";
  EXPECT_EQ(s["lists"][0]["state"]["bkimage"].asString(), "");

  // Emptying the box collapses the window and searches nothing.
  PressKey(VK_BACK, 4);
  ASSERT_TRUE(WaitFor([&] { return !Now()["expanded"].asBool(); }));
  Settle(700);
  EXPECT_EQ(Requests(contacts).size(), 2u);
  rc = WindowRect();
  EXPECT_EQ(rc.bottom - rc.top, 78 * scale / 100);
  EXPECT_EQ(Now()["focus"].asString(), "search_text_mini");
}

TEST_F(Dialog, EveryCategoryShowsItsRowsAndSwitchingSearchesOnlyWhenNeeded) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  const Json::Value first = Now();
  EXPECT_TRUE(Screenshot(w, L"findwell_collapsed" + ScaleSuffix(first)));
  Json::Value s = Search(L"zenqo");
  // No contact is called zenqo; the group chat "Zenqo Browser QA" is.
  ASSERT_EQ(Rows(s, 0).size(), 2u);
  EXPECT_EQ(RowText(Rows(s, 0)[0], "type_name"), "群聊");
  EXPECT_NE(RowText(Rows(s, 0)[1], "member_name").find("<c #FF0000>"), std::string::npos);
  EXPECT_TRUE(Screenshot(w, L"findwell_member" + ScaleSuffix(s)));

  const std::map<int, std::pair<std::string, std::string>> expected = {
      {1, {Api("schedules/advance_search"), "keyword=zenqo&start=0&limit=20"}},
      {2, {Api("calendar/search"), "keyword=zenqo&start=0&limit=20"}},
      {3, {"/api/2.0/api.php", "ac=search&q=zenqo&start=0&limit=20&user_id=100001"}},
      {4, {Api("news/search"), "keyword=zenqo&start=0&limit=20"}},
      {5, {Api("userfile/search"), "search_value=zenqo&offset=0&limit=20&show_dir=1&_="}},
  };
  const char* titles[6] = {"member_name", "task_title", "title", "note_title", "news_title", "file_name"};
  for (int cat = 1; cat < 6; ++cat) {
    SCOPED_TRACE(kCategoryFiles[cat]);
    PressKey(VK_TAB);  // the option of the next category; its list searches for the box's text
    s = WaitAnswer(cat, "zenqo");
    EXPECT_TRUE(s["options"][cat]["selected"].asBool());
    EXPECT_EQ(s["tab"].asInt(), cat);
    const Json::Value& rows = Rows(s, cat);
    ASSERT_GE(rows.size(), 1u);
    EXPECT_NE(RowText(rows[0], titles[cat]).find("<f 1>"), std::string::npos);
    EXPECT_NE(RowText(rows[0], titles[cat]).find("<c #FF0000>"), std::string::npos) << RowText(rows[0], titles[cat]);
    const Json::Value seen = Requests(expected.at(cat).first);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["query"].asString().rfind(expected.at(cat).second, 0), 0u) << seen[0]["query"].asString();
    EXPECT_EQ(seen[0]["cookie"].asString(), kCookie);
    EXPECT_TRUE(Screenshot(w, L"findwell_" + Widen(kCategoryFiles[cat]) + ScaleSuffix(s)));
  }
  // The file search stamps the present second.
  const std::string fq = Requests(Api("userfile/search"))[0]["query"].asString();
  const long long stamp = std::atoll(fq.substr(fq.find("&_=") + 3).c_str());
  EXPECT_NEAR(static_cast<double>(stamp), static_cast<double>(time(nullptr)), 120.0);

  // Back to contacts with the same text and rows: no new request.
  PressKey(VK_TAB);
  ASSERT_TRUE(WaitFor([&] { return Now()["category"].asInt() == 0; }));
  // A click on the task option: rows for the same text are still there.
  const Json::Value opt = Now()["options"][1]["state"]["rect"];
  ClickAt(w, (opt[0].asInt() + opt[2].asInt()) / 2, (opt[1].asInt() + opt[3].asInt()) / 2);
  ASSERT_TRUE(WaitFor([&] { return Now()["category"].asInt() == 1; }));
  Settle(700);
  EXPECT_EQ(Requests(Api("contact/get_all_list")).size(), 1u);
  EXPECT_EQ(Requests(Api("schedules/advance_search")).size(), 1u);

  // A new text searches the current category at the next tick; switching to a
  // category that still holds the old text's rows searches again.
  // Back into the box, then more text.
  FocusBox();
  TypeText(L" 3.2");
  s = WaitAnswer(1, "zenqo 3.2");
  EXPECT_EQ(Requests(Api("schedules/advance_search")).size(), 2u);
  PressKey(VK_TAB);
  WaitAnswer(2, "zenqo 3.2");
  EXPECT_EQ(Queries(Requests(Api("calendar/search"))).back(), "keyword=zenqo%203.2&start=0&limit=20");
}

TEST_F(Dialog, ScrollingToTheEndLoadsTheNextPage) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  Search(L"zenqo");
  PressKey(VK_TAB);
  Json::Value s = WaitAnswer(1, "zenqo");
  ASSERT_EQ(Rows(s, 1).size(), 20u);
  EXPECT_EQ(s["lists"][1]["total"].asInt(), 45);
  const std::string firstTitle = RowText(Rows(s, 1)[0], "task_title");
  const Json::Value& rect = s["lists"][1]["state"]["rect"];
  const int x = (rect[0].asInt() + rect[2].asInt()) / 2, y = (rect[1].asInt() + rect[3].asInt()) / 2;
  const std::string tasks = Api("schedules/advance_search");
  ASSERT_TRUE(WaitFor([&] {
    WheelAt(w, x, y, -5);
    return Requests(tasks).size() >= 2;
  }));
  ASSERT_TRUE(WaitFor([&] { return Rows(Now(), 1).size() == 40; }));
  EXPECT_EQ(Queries(Requests(tasks))[1], "keyword=zenqo&start=20&limit=20");
  s = Now();
  EXPECT_EQ(RowText(Rows(s, 1)[0], "task_title"), firstTitle) << "the first page stays";
  ASSERT_TRUE(WaitFor([&] {
    WheelAt(w, x, y, -5);
    return Rows(Now(), 1).size() == 45;
  }));
  Settle(300);
  WheelAt(w, x, y, -5);
  Settle(700);
  const auto q = Queries(Requests(tasks));
  EXPECT_EQ(q, (std::vector<std::string>{"keyword=zenqo&start=0&limit=20", "keyword=zenqo&start=20&limit=20",
                                         "keyword=zenqo&start=40&limit=20"}));
}

TEST_F(Dialog, KeysMoveBetweenTheBoxCategoriesAndRows) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  Search(L"zenqo");
  // Down from the box selects the first contact row (row 0 is a header).
  PressKey(VK_DOWN);
  ASSERT_TRUE(WaitFor([&] { return Now()["lists"][0]["cursel"].asInt() == 1; }));
  EXPECT_EQ(Now()["focus"].asString(), "member_list");
  Json::Value s = Now();
  EXPECT_EQ(Rows(s, 0)[1]["controls"]["member_name"]["textcolor"].asUInt(), 0xFFFFFFFFu);
  // Up on the first contact goes back to the box and clears the selection.
  PressKey(VK_UP);
  ASSERT_TRUE(WaitFor([&] { return Now()["focus"].asString() == "search_text"; }));
  s = Now();
  EXPECT_EQ(s["lists"][0]["cursel"].asInt(), -1);
  EXPECT_EQ(Rows(s, 0)[1]["controls"]["member_name"]["textcolor"].asUInt(), 0xFF151515u);

  PressKey(VK_TAB);
  WaitAnswer(1, "zenqo");
  PressKey(VK_DOWN);  // from the option: row 0 of the task list
  ASSERT_TRUE(WaitFor([&] { return Now()["lists"][1]["cursel"].asInt() == 0; }));
  PressKey(VK_DOWN);  // inside the list the kit moves on
  ASSERT_TRUE(WaitFor([&] { return Now()["lists"][1]["cursel"].asInt() == 1; }));
  s = Now();
  const Json::Value& row = Rows(s, 1)[1];
  EXPECT_EQ(row["controls"]["task_title"]["textcolor"].asUInt(), 0xFFFFFFFFu);
  EXPECT_EQ(row["controls"]["user_name"]["textcolor"].asUInt(), 0x7FFFFFFFu);
  EXPECT_EQ(row["controls"]["task_time"]["textcolor"].asUInt(), 0xFFFFFFFFu);
  EXPECT_EQ(Rows(s, 1)[0]["controls"]["task_title"]["textcolor"].asUInt(), 0xFF151515u);
  PressKey(VK_UP);
  ASSERT_TRUE(WaitFor([&] { return Now()["lists"][1]["cursel"].asInt() == 0; }));
  PressKey(VK_UP);  // on the first row: back to the box
  ASSERT_TRUE(WaitFor([&] { return Now()["focus"].asString() == "search_text"; }));
  EXPECT_EQ(Now()["lists"][1]["cursel"].asInt(), -1);

  // Right and Left switch categories unless the box has the focus.
  PressKey(VK_DOWN);
  ASSERT_TRUE(WaitFor([&] { return Now()["focus"].asString() == "task_list"; }));
  PressKey(VK_RIGHT);
  WaitAnswer(2, "zenqo");
  PressKey(VK_LEFT);
  ASSERT_TRUE(WaitFor([&] { return Now()["category"].asInt() == 1; }));
  PressKey(VK_UP, 3);
  ASSERT_TRUE(WaitFor([&] { return Now()["focus"].asString() == "search_text"; }));
  PressKey(VK_RIGHT);  // the caret moves; the category stays
  Settle(300);
  EXPECT_EQ(Now()["category"].asInt(), 1);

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
  std::vector<Click> got;
  ASSERT_TRUE(WaitFor([&] { got = TakeClicks(); return !got.empty(); }));
  EXPECT_EQ(got[0].kind, 6);
  EXPECT_EQ(got[0].url, ServiceBase() + "/s?wd=&tn=zq_test&ch=6");
  // The keyword is percent-encoded: "&" and spaces must not change the query.
  TypeText(L"a b&c 搜");
  ASSERT_TRUE(WaitFor([&] { return Now()["controls"]["search_text"]["text"].asString() == "a b&c 搜"; }));
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitFor([&] { got = TakeClicks(); return !got.empty(); }));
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
  Json::Value s = Search(L"zenqo");
  // A group chat row: kind 0, its group, user 0, its tid.
  ClickRow(w, Rows(s, 0)[1]);
  ASSERT_TRUE(WaitFor([&] { return Now()["lists"][0]["cursel"].asInt() == 1; }));
  std::vector<Click> got;
  ASSERT_TRUE(WaitFor([&] { auto c = TakeClicks(); got.insert(got.end(), c.begin(), c.end()); return !got.empty(); }));
  EXPECT_EQ(got[0].kind, 0);
  EXPECT_EQ(got[0].first, kCurrentGroup);
  EXPECT_EQ(got[0].second, 0);
  EXPECT_EQ(got[0].text, "T1006");
  EXPECT_EQ(got[0].url, "");

  // The answer's first element of each category, as the service sent it.
  auto firstOf = [&](const std::string& path, const std::string& query) {
    Json::Value v;
    Json::Reader().parse(Http("GET", path + "?" + query), v);
    return v["data"]["list"][0];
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
    s = WaitAnswer(cat, "zenqo");
    ASSERT_GE(Rows(s, cat).size(), 1u);
    ClickRow(w, Rows(s, cat)[0]);
    got.clear();
    ASSERT_TRUE(WaitFor([&] { auto c = TakeClicks(); got.insert(got.end(), c.begin(), c.end()); return !got.empty(); }))
        << Json::FastWriter().write(Now()["lists"][cat]["cursel"]) << Json::FastWriter().write(Rows(s, cat)[0]["rect"])
        << Now()["focus"].asString();
    EXPECT_EQ(got[0].kind, want[cat].kind);
    EXPECT_EQ(got[0].first, want[cat].first);
    EXPECT_EQ(got[0].second, want[cat].second);
    EXPECT_EQ(got[0].text, "");
    EXPECT_EQ(got[0].url, want[cat].url);
  }

  // A contact row: kind 0 with its group and user id and no tid.
  PressKey(VK_TAB);
  ASSERT_TRUE(WaitFor([&] { return Now()["category"].asInt() == 0; }));
  FocusBox();
  PressKey(VK_BACK, 5);
  s = Search(L"wang");
  // Rows are ordered as the service sent them.
  Json::Value answer;
  Json::Reader().parse(Http("GET", Api("contact/get_all_list") + "?keyword=wang"), answer);
  ClickRow(w, Rows(s, 0)[1]);
  got.clear();
  ASSERT_TRUE(WaitFor([&] { auto c = TakeClicks(); got.insert(got.end(), c.begin(), c.end()); return !got.empty(); }));
  EXPECT_EQ(got[0].kind, 0);
  EXPECT_EQ(got[0].first, answer["data"]["list"][0]["gid"].asInt64());
  EXPECT_EQ(got[0].second, answer["data"]["list"][0]["user_id"].asInt64());
  EXPECT_EQ(got[0].text, "");
  // A header row is not chosen.
  ClickRow(w, Rows(s, 0)[0]);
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
  ASSERT_TRUE(WaitFor([&] {
    const Json::Value now = Now();
    for (const auto& r : Rows(now, 0))
      if (RowText(r, "member_name").find("王芳") != std::string::npos)
        return r["controls"]["member_face"]["bkimage"].asString().find("100003.jpg") != std::string::npos;
    return false;
  })) << "the row shows its face once downloaded: " << Json::FastWriter().write(Rows(Now(), 0));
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
  Json::Value s = Search(L"wang");
  bool shown = false;
  for (const auto& r : Rows(s, 0))
    if (RowText(r, "member_name").find("王芳") != std::string::npos)
      shown = r["controls"]["member_face"]["bkimage"].asString().find("100003.jpg") != std::string::npos;
  EXPECT_TRUE(shown) << "shown at once from the cache";
  PressKey(VK_BACK, 4);
  s = Search(L"sofia");
  ASSERT_GE(Rows(s, 0).size(), 2u);
  EXPECT_NE(Rows(s, 0)[1]["controls"]["group_img"]["bkimage"].asString().find("20017.jpg"), std::string::npos)
      << "the partner organisation's avatar beside the row";
  EXPECT_NE(Rows(s, 0)[1]["controls"]["group_img_mask"]["bkimage"].asString().find("mask_normal"), std::string::npos);
  PressKey(VK_BACK, 5);
  s = Search(L"dev");
  Settle(500);
  EXPECT_EQ(Requests("/face/").size(), 0u);
  EXPECT_EQ(Requests("/gface/").size(), 0u);
  EXPECT_EQ(Requests("/tface/").size(), 0u);
  Screenshot(w, L"findwell_member_faces" + ScaleSuffix(s));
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
  PressKey(VK_BACK, 5);
  TypeText(L"wang");
  Json::Value s = WaitAnswer(0, "wang");
  Settle(3500);  // the held answer would have arrived by now
  s = Now();
  const auto names = Titles(Rows(s, 0), "member_name");
  EXPECT_TRUE(AnyContains(names, "王芳"));
  EXPECT_FALSE(AnyContains(names, "Sofia")) << "the cancelled search's answer is dropped";

  // An answer that is not JSON: busy display gone, no rows, no picture.
  Behave("path=" + Api("schedules/advance_search") + "&mode=garbage&count=1");
  PressKey(VK_TAB);
  s = WaitAnswer(1, "wang");
  EXPECT_EQ(Rows(s, 1).size(), 0u);
  EXPECT_EQ(s["lists"][1]["state"]["bkimage"].asString(), "");
  EXPECT_FALSE(s["controls"]["searching_text"]["visible"].asBool());
  // A real answer without rows shows the empty picture.
  PressKey(VK_TAB);
  s = WaitAnswer(2, "wang");
  EXPECT_EQ(Rows(s, 2).size(), 0u);
  EXPECT_NE(s["lists"][2]["state"]["bkimage"].asString().find("list_empty.png"), std::string::npos);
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
  ASSERT_TRUE(WaitFor([&] { return State(again)["focus"].asString() == "search_text_mini"; }));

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
    Json::Value s = Search(L"david");
    ASSERT_TRUE(AnyContains(Titles(Rows(s, 0), "member_name"), "Müller"));
    if (i == 0) {
      ASSERT_TRUE(WaitFor([&] { return Requests(david).size() == 1; }));
    }
    Settle(200);  // a download, if any, would be on its way
    PressKey(VK_BACK, 5);
    ASSERT_TRUE(WaitFor([&] { return !Now()["expanded"].asBool(); }));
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
    bool drawn = false;
    uint32_t c = 0;
    ASSERT_TRUE(WaitFor([&] {
      const Json::Value now = Now();
      for (const auto& r : Rows(now, 0)) {
        if (RowText(r, "member_name").find("王芳") == std::string::npos) continue;
        const Json::Value& rc = r["controls"]["member_face"]["rect"];
        c = ScreenPixel(w, rc[0].asInt() + 4, rc[1].asInt() + 4);
        const int red = (c >> 16) & 0xFF, green = (c >> 8) & 0xFF, blue = c & 0xFF;
        const int hi = std::max({red, green, blue}), lo = std::min({red, green, blue});
        drawn = hi - lo > 60;
      }
      return drawn;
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
  const int fits = 17 * Now()["scale"].asInt() / 100;
  TypeText(std::wstring(fits, L'x'));
  ASSERT_TRUE(WaitFor([&] { return Now()["controls"]["search_text"]["text"].asString().size() == size_t(fits); }));
  EXPECT_TRUE(Now()["controls"]["search_tips"]["visible"].asBool()) << fits << " characters";
  TypeText(L"x");
  ASSERT_TRUE(WaitFor([&] { return !Now()["controls"]["search_tips"]["visible"].asBool(); })) << fits + 1;
  PressKey(VK_BACK);
  ASSERT_TRUE(WaitFor([&] { return Now()["controls"]["search_tips"]["visible"].asBool(); })) << "back to " << fits;
}

TEST_F(Dialog, SelectedRowsRecolourTheirLabelsAndCalendarRowsHideTheGroupColumn) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  // "e" gives several rows in every category, calendar entries with and without other organisations.
  Search(L"e");
  struct Row {
    int category;
    std::map<std::string, unsigned> selected;    // label -> colour while selected
    std::map<std::string, unsigned> unselected;
  };
  const Row rows[] = {
      {2, {{"title", 0xFFFFFFFFu}, {"username", 0x00FFFFFFu}, {"time", 0x00FFFFFFu}},
       {{"title", 0xFF151515u}, {"username", 0xFF999999u}, {"time", 0xFF999999u}}},
      {4, {{"news_title", 0xFFFFFFFFu}, {"news_author", 0x00FFFFFFu}, {"news_time", 0x00FFFFFFu}},
       {{"news_title", 0xFF151515u}, {"news_author", 0xFF999999u}, {"news_time", 0xFF999999u}}},
      {5,
       {{"file_name", 0xFFFFFFFFu}, {"file_size", 0xFFFFFFFFu}, {"user_name", 0xFFFFFFFFu}, {"update_time", 0xFFFFFFFFu}},
       {{"file_name", 0xFF151515u}, {"file_size", 0xFF999999u}, {"user_name", 0xFF999999u}, {"update_time", 0xFF999999u}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(kCategoryFiles[row.category]);
    while (Now()["category"].asInt() != row.category) {
      const int before = Now()["category"].asInt();
      PressKey(VK_TAB);
      ASSERT_TRUE(WaitFor([&] { return Now()["category"].asInt() != before; }));
    }
    Json::Value s = WaitAnswer(row.category, "e");
    ASSERT_GE(Rows(s, row.category).size(), 2u);
    PressKey(VK_DOWN);  // the first row, selected
    ASSERT_TRUE(WaitFor([&] { return Now()["lists"][row.category]["cursel"].asInt() == 0; }));
    s = Now();
    // A file row without a size (a folder) hides its size label: find a row that shows one.
    const Json::Value& first = Rows(s, row.category)[0];
    for (const auto& [label, colour] : row.selected) {
      if (!first["controls"][label]["visible"].asBool()) continue;
      EXPECT_EQ(first["controls"][label]["textcolor"].asUInt(), colour) << label << " selected";
    }
    PressKey(VK_DOWN);  // the next row: the first is unselected
    ASSERT_TRUE(WaitFor([&] { return Now()["lists"][row.category]["cursel"].asInt() == 1; }));
    s = Now();
    for (const auto& [label, colour] : row.unselected)
      EXPECT_EQ(Rows(s, row.category)[0]["controls"][label]["textcolor"].asUInt(), colour) << label << " unselected";
    PressKey(VK_UP, 2);
    ASSERT_TRUE(WaitFor([&] { return Now()["focus"].asString() == "search_text"; }));
  }

  // Calendar rows: a multi-organisation entry shows its group column; any
  // other hides it and its gap, so the subject starts the line.
  PressKey(VK_TAB, 3);  // file -> member -> task -> calendar
  Json::Value s = WaitAnswer(2, "e");
  Json::Value cal;
  Json::Reader().parse(Http("GET", Api("calendar/search") + "?keyword=e&start=0&limit=20"), cal);
  const Json::Value& list = cal["data"]["list"];
  ASSERT_EQ(Rows(s, 2).size(), list.size());
  int hidden = 0, shown = 0;
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(list[i]["content"].asString());
    const Json::Value& c = Rows(s, 2)[i]["controls"];
    const bool multi = list[i]["multi"].asInt() != 0;
    EXPECT_EQ(c["group"]["visible"].asBool(), multi);
    EXPECT_EQ(c["group_blank"]["visible"].asBool(), multi);
    if (multi) {
      ++shown;
      EXPECT_NE(c["group_img"]["bkimage"].asString().find("calendar_cross_company.png"), std::string::npos);
      EXPECT_GT(c["username"]["rect"][0].asInt(), c["title"]["rect"][0].asInt());
    } else {
      ++hidden;
      EXPECT_EQ(c["username"]["rect"][0].asInt(), c["title"]["rect"][0].asInt()) << "the subject starts the line";
    }
  }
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
    UseServiceEnvironment();
  }
  static ULONG_PTR gdiplus_;
};
ULONG_PTR PartialFetchwell::gdiplus_ = 0;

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
  ASSERT_TRUE(WaitFor([&] { return State(w)["focus"].asString() == "search_text_mini"; }));
  TypeText(results ? L"wang" : L"abc");
  ASSERT_TRUE(WaitFor([&] { return State(w)["expanded"].asBool(); }));
  Json::Value s;
  if (results) {
    // set_post_data is never called, so its absence changes nothing.
    ASSERT_TRUE(WaitFor([&] {
      s = State(w);
      return !s["controls"]["searching_text"]["visible"].asBool() && Rows(s, 0).size() >= 2;
    }));
    EXPECT_TRUE(AnyContains(Titles(Rows(s, 0), "member_name"), "王芳"));
    EXPECT_EQ(Requests(Api("contact/get_all_list")).size(), 1u);
  } else {
    Settle(1200);  // two ticks: the searches cannot start
    s = State(w);
    EXPECT_TRUE(s["controls"]["searching_text"]["visible"].asBool());
    EXPECT_EQ(s["controls"]["searching_text"]["text"].asString(), "正在搜索关于“abc”的成员");
    EXPECT_EQ(Rows(s, 0).size(), 0u);
    EXPECT_EQ(Requests("/api/").size(), 0u);
    if (variant == L"none") Screenshot(w, L"findwell_no_fetchwell.png");
  }
  PressKey(VK_RETURN);
  std::vector<Click> got;
  ASSERT_TRUE(WaitFor([&] { got = TakeClicks(); return !got.empty(); }));
  EXPECT_EQ(got[0].kind, 6);
  EXPECT_EQ(got[0].url, ServiceBase() + (results ? "/s?wd=wang&tn=zq_test&ch=6" : "/s?wd=abc&tn=zq_test&ch=6"));
  fw.close();
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(w); }));
}
