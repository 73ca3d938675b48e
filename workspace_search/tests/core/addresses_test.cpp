// Request addresses and queries of every category, the account and avatar
// requests, the page addresses handed to the host, and the encodings.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/click.h"
#include "core/endpoints.h"
#include "core/service_settings.h"

namespace findwell {
namespace {

ServiceSettings TestSettings() {
  ServiceSettings s;
  s.workspace_api = "http://127.0.0.1:18612";
  s.notes_api = "http://127.0.0.1:18613";
  s.messaging_api = "http://127.0.0.1:18614";
  s.avatar_host = "http://127.0.0.1:18615";
  s.workspace_web = "https://web.example";
  s.web_search = "http://search.example";
  s.web_search_partner = "zenqo_pg";
  return s;
}

TEST(CategoryRequests, EveryCategoryHasItsAddressAndQuery) {
  const ServiceSettings s = TestSettings();
  struct Row {
    const char* name;
    int kind;
    const char* url;
    const char* query;
  };
  const Row rows[] = {
      {"contacts", kKindMember, "http://127.0.0.1:18612/api/1.0/pc/8.5/77/contact/get_all_list",
       "keyword=dev"},
      {"tasks", kKindTask, "http://127.0.0.1:18612/api/1.0/pc/8.5/77/schedules/advance_search",
       "keyword=dev&start=20&limit=20"},
      {"calendar", kKindCalendar, "http://127.0.0.1:18612/api/1.0/pc/8.5/77/calendar/search",
       "keyword=dev&start=20&limit=20"},
      {"notes", kKindNote, "http://127.0.0.1:18613/api/2.0/api.php",
       "ac=search&q=dev&start=20&limit=20&user_id=9001"},
      {"news", kKindNews, "http://127.0.0.1:18612/api/1.0/pc/8.5/77/news/search",
       "keyword=dev&start=20&limit=20"},
      {"files", kKindFile, "http://127.0.0.1:18612/api/1.0/pc/8.5/77/userfile/search",
       "search_value=dev&offset=20&limit=20&show_dir=1&_=1700000000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(IsCategorySearch(row.kind));
    EXPECT_EQ(CategoryUrl(s, row.kind, 77), row.url);
    EXPECT_EQ(CategoryQuery(row.kind, "dev", 20, kPageSize, 9001, 1700000000), row.query);
  }
  EXPECT_FALSE(IsCategorySearch(kKindFace));
  EXPECT_FALSE(IsCategorySearch(kKindAccount));
  EXPECT_EQ(CategoryUrl(s, kKindFace, 77), "");
  EXPECT_EQ(CategoryQuery(kKindAccount, "x", 0, 20, 1, 1), "");
}

TEST(CategoryRequests, TheKeywordCannotChangeWhatTheQueryAsks) {
  struct Row {
    const char* name;
    int kind;
    std::string keyword;
    const char* query;
  };
  const Row rows[] = {
      {"paging injection on tasks", kKindTask, "a&start=0&limit=999",
       "keyword=a%26start%3D0%26limit%3D999&start=0&limit=20"},
      {"space on contacts", kKindMember, "dev team", "keyword=dev%20team"},
      {"chinese on notes", kKindNote, "周报", "ac=search&q=%E5%91%A8%E6%8A%A5&start=0&limit=20&user_id=5"},
      {"fragment on files", kKindFile, "x#y", "search_value=x%23y&offset=0&limit=20&show_dir=1&_=3"},
      {"empty keyword on news", kKindNews, "", "keyword=&start=0&limit=20"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CategoryQuery(row.kind, row.keyword, 0, kPageSize, 5, 3), row.query);
  }
  // A negative group id is written as it is.
  EXPECT_EQ(CategoryUrl(TestSettings(), kKindNews, -3),
            "http://127.0.0.1:18612/api/1.0/pc/8.5/-3/news/search");
}

TEST(AccountAndAvatarRequests, AddressesFollowTheSettings) {
  const ServiceSettings s = TestSettings();
  EXPECT_EQ(LoginInfoUrl(s, 12), "http://127.0.0.1:18612/api/1.0/pc/8.5/12/login/login_info");
  EXPECT_EQ(RoundTablesUrl(s, 12), "http://127.0.0.1:18614/api/1.0/br/8.5/12/round_table/ls");
  struct Row {
    const char* name;
    int64_t user_id;
    const char* url;
    const char* expected;
  };
  const Row rows[] = {
      {"member face path on the avatar host", 5, "/face/12/5_s.jpg", "http://127.0.0.1:18615/face/12/5_s.jpg"},
      {"path without slash keeps the host", 5, "@evil.example/x.jpg", "http://127.0.0.1:18615/@evil.example/x.jpg"},
      {"user -1 is a path too", -1, "/g.jpg", "http://127.0.0.1:18615/g.jpg"},
      {"user 0: the address as given", 0, "https://cdn.example/g_s.png", "https://cdn.example/g_s.png"},
      {"empty address requests nothing", 5, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AvatarRequestUrl(s, row.user_id, row.url), row.expected);
  }
  EXPECT_EQ(JoinRequestUrl("http://h/p", "", "a=1"), "http://h/p?a=1");
  EXPECT_EQ(JoinRequestUrl("http://h/p", "/t", ""), "http://h/p/t");
}

TEST(ServiceSettings, EnvironmentReplacesDefaultsWithoutTrailingSlash) {
  ServiceSettings defaults = TestSettings();
  defaults.workspace_api = "https://api.default.example/";
  std::map<std::string, std::string> env = {
      {"ZENQO_NOTES_API", "http://127.0.0.1:9000//"},
      {"ZENQO_WEB_SEARCH_PARTNER", "p1"},
      {"ZENQO_MESSAGING_API", ""},  // set but empty: the default stays
      {"ZENQO_WORKSPACE_WEB", "  http://127.0.0.1:9001/ \n"},
  };
  const ServiceSettings s = ResolveServiceSettings(defaults, [&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
  EXPECT_EQ(s.workspace_api, "https://api.default.example");
  EXPECT_EQ(s.notes_api, "http://127.0.0.1:9000");
  EXPECT_EQ(s.messaging_api, defaults.messaging_api);
  EXPECT_EQ(s.workspace_web, "http://127.0.0.1:9001");
  EXPECT_EQ(s.web_search_partner, "p1");
  EXPECT_EQ(s.avatar_host, defaults.avatar_host);
  // No lookup at all: the defaults, normalised.
  EXPECT_EQ(ResolveServiceSettings(defaults, nullptr).workspace_api, "https://api.default.example");
}

TEST(ServiceSettings, ServiceUrlsAreRecognisedByTheirWholeHost) {
  const ServiceSettings s = TestSettings();
  struct Row {
    const char* url;
    bool service;
  };
  const Row rows[] = {
      {"http://127.0.0.1:18615/face/1.jpg", true},
      {"http://127.0.0.1:18612?x", true},
      {"http://127.0.0.1:186150/face", false},
      {"http://127.0.0.1:18615@evil/x", false},
      {"https://cdn.example/a.jpg", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    EXPECT_EQ(IsServiceUrl(s, row.url), row.service);
  }
}

TEST(ItemClick, EveryCategoryHandsItsKindIdsAndPageAddress) {
  const ServiceSettings s = TestSettings();
  struct Row {
    const char* name;
    ItemClick click;
    int kind;
    int64_t first, second;
    const char* text;
    const char* url;
  };
  const Row rows[] = {
      {"contact", MemberClick(12, 5, "", 99), 0, 12, 5, "", ""},
      {"contact without group uses the current one", MemberClick(0, 5, "", 99), 0, 99, 5, "", ""},
      {"group chat", MemberClick(12, 0, "t-42", 99), 0, 12, 0, "t-42", ""},
      {"task type 1", TaskClick(s, 12, 5, 300, 1), 1, 12, 5, "", "https://web.example/12/T300.html"},
      {"task type 2", TaskClick(s, 12, 5, 300, 2), 1, 12, 5, "", "https://web.example/12/R300.html"},
      {"task type 3", TaskClick(s, 12, 5, 300, 3), 1, 12, 5, "", "https://web.example/12/A300.html"},
      {"task type 4", TaskClick(s, 12, 5, 300, 4), 1, 12, 5, "", "https://web.example/12/R300.html"},
      {"task type 5", TaskClick(s, 12, 5, 300, 5), 1, 12, 5, "", "https://web.example/12/H300.html"},
      {"task type 6", TaskClick(s, 12, 5, 300, 6), 1, 12, 5, "", "https://web.example/12/V300.html"},
      {"task type 7 has no code", TaskClick(s, 12, 5, 300, 7), 1, 12, 5, "", "https://web.example/12300.html"},
      {"calendar", CalendarClick(s, 12, 5, 1700000000, 44), 2, 12, 5, "",
       "https://web.example/12/5/1700000000/C44"},
      {"note", NoteClick(s, 99, 7), 3, 99, 7, "", "https://web.example/99?m=l&url=%2F99%2Fnote"},
      {"news", NewsClick(s, 12, 5, 8), 4, 12, 5, "", "https://web.example/12/I8.html"},
      {"file in a folder", FileClick(s, 12, 5, "f1", "p9", false), 5, 12, 5, "",
       "https://web.example/12?m=l&url=%2F12%2Ffile%2Ffiles%3Fmode%3Dfile%26cid%3Dp9"},
      {"folder at the top opens itself", FileClick(s, 12, 5, "f1", "0", true), 5, 12, 5, "",
       "https://web.example/12?m=l&url=%2F12%2Ffile%2Ffiles%3Fmode%3Dfile%26cid%3Df1"},
      {"file at the top opens cid 0", FileClick(s, 12, 5, "f1", "0", false), 5, 12, 5, "",
       "https://web.example/12?m=l&url=%2F12%2Ffile%2Ffiles%3Fmode%3Dfile%26cid%3D0"},
      {"folder inside a folder opens the parent", FileClick(s, 12, 5, "f1", "p2", true), 5, 12, 5, "",
       "https://web.example/12?m=l&url=%2F12%2Ffile%2Ffiles%3Fmode%3Dfile%26cid%3Dp2"},
      {"server text in the cid is encoded", FileClick(s, 12, 5, "f1", "a&b=c", false), 5, 12, 5, "",
       "https://web.example/12?m=l&url=%2F12%2Ffile%2Ffiles%3Fmode%3Dfile%26cid%3Da%26b%3Dc"},
      {"web search", WebSearchClick(s, "dev"), 6, 0, 0, "", "http://search.example/s?wd=dev&tn=zenqo_pg&ch=6"},
      {"web search with space and ampersand", WebSearchClick(s, "a b&tn=x"), 6, 0, 0, "",
       "http://search.example/s?wd=a%20b%26tn%3Dx&tn=zenqo_pg&ch=6"},
      {"web search in chinese", WebSearchClick(s, "周报"), 6, 0, 0, "",
       "http://search.example/s?wd=%E5%91%A8%E6%8A%A5&tn=zenqo_pg&ch=6"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.click.kind, row.kind);
    EXPECT_EQ(row.click.first_id, row.first);
    EXPECT_EQ(row.click.second_id, row.second);
    EXPECT_EQ(row.click.text, row.text);
    EXPECT_EQ(row.click.url, row.url);
  }
}

}  // namespace
}  // namespace findwell
