// The core's addresses and readers against the mock workspace service over
// real HTTP (libcurl): every endpoint answers what the readers expect, paging
// walks 45 tasks as 20, 20 and 5, and an encoded keyword reaches the service
// as one value, whatever it contains.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/account_context.h"
#include "core/endpoints.h"
#include "core/results.h"

#ifndef FINDWELL_MOCK_SERVICE
#error "FINDWELL_MOCK_SERVICE must name workspace_service.py"
#endif

namespace findwell {
namespace {

// Binding to port 0 on loopback lets the system pick a free port, which getsockname then reads
// back. The socket is closed before the service starts, so another process can take the port in
// between. A failed bind or lookup gives 0.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

class MockService : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp replaces the XXXXXX in place, so dir then names the new directory that the service
    // keeps its state in.
    char dir[] = "/tmp/findwell_core_service_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    state_ = dir;
    // A port taken between the probe and the start makes start fail: try again.
    for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
      const int port = FreePort();
      const std::string cmd = std::string(FINDWELL_PYTHON) + " " + FINDWELL_MOCK_SERVICE + " start --port " +
                              std::to_string(port) + " --state-dir " + state_ + " >/dev/null 2>&1";
      // A start counts as successful only when the script exits with status 0; port 0 from a
      // failed probe is never tried.
      if (port > 0 && std::system(cmd.c_str()) == 0) port_ = port;
    }
    ASSERT_NE(port_, 0) << "the mock service did not start";
    const std::string base = "http://127.0.0.1:" + std::to_string(port_);
    // All four service addresses point at the one mock, so every endpoint is answered by it.
    settings_.workspace_api = settings_.notes_api = settings_.messaging_api = settings_.avatar_host = base;
    // libcurl's global setup runs once before any handle is made and is undone in
    // TearDownTestSuite.
    curl_global_init(CURL_GLOBAL_DEFAULT);
  }
  static void TearDownTestSuite() {
    // Stopping and deleting are skipped when setup never got as far as making the state directory.
    if (!state_.empty()) {
      const std::string cmd = std::string(FINDWELL_PYTHON) + " " + FINDWELL_MOCK_SERVICE +
                              " stop --state-dir " + state_ + " >/dev/null 2>&1";
      (void)std::system(cmd.c_str());
      (void)std::system(("rm -rf " + state_).c_str());
    }
    curl_global_cleanup();
  }

  // This is the libcurl write callback. Returning the full size * n tells libcurl that every byte
  // was taken; any other value would abort the transfer.
  static size_t Collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
  }

  // GET url with the sign-in cookie; the body ("" on failure).
  static std::string Get(const std::string& url) {
    std::string body;
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_COOKIE, "sid=core-test");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    // A 30-second limit turns a stalled service into a failed request instead of a hung test.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_cleanup(c);
    EXPECT_EQ(rc, CURLE_OK) << url;
    return body;
  }

  // Each search sends the group and user, the keyword, the offset, the page size and the current
  // time, through the same address and query builders that the core uses.
  static std::string Search(int kind, const std::string& keyword, int offset) {
    return Get(JoinRequestUrl(CategoryUrl(settings_, kind, kGroup), "",
                              CategoryQuery(kind, keyword, offset, kPageSize, kUser,
                                            static_cast<int64_t>(std::time(nullptr)))));
  }

  static constexpr int64_t kGroup = 100;
  static constexpr int64_t kUser = 100001;
  static inline std::string state_;
  static inline int port_ = 0;
  static inline ServiceSettings settings_;
};

// The mock holds 45 matching tasks. Pages at offsets 0, 20 and 40 give 20, 20 and 5 rows, and
// offset 45 gives none. The total stays 45 on every page.
TEST_F(MockService, TasksPageThroughAllResults) {
  struct Row {
    int offset;
    size_t rows;
  };
  const Row rows[] = {{0, 20}, {20, 20}, {40, 5}, {45, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.offset);
    const TaskPage page = ParseTaskAnswer(Search(kKindTask, "zenqo", row.offset));
    ASSERT_TRUE(page.parsed);
    EXPECT_EQ(page.total, 45);
    EXPECT_EQ(page.rows.size(), row.rows);
    for (const TaskResult& t : page.rows) {
      EXPECT_NE(t.subject.find("Zenqo"), std::string::npos);
      EXPECT_NE(t.sch_id, 0);
      EXPECT_FALSE(t.manage_username.empty());
    }
  }
}

TEST_F(MockService, EveryCategoryAnswersRecords) {
  const Clock clock = SystemClock();
  const MemberPage contacts = ParseMemberAnswer(Search(kKindMember, "", 0));
  ASSERT_TRUE(contacts.parsed);
  EXPECT_GT(contacts.rows.size(), 0u);
  for (const MemberResult& m : contacts.rows) {
    EXPECT_GT(m.user_id, 0);
    // No large-picture name may remain, so every face was rewritten by the reader.
    EXPECT_EQ(m.face_url.find("_l."), std::string::npos);  // small pictures only
  }
  const CalendarPage calendar = ParseCalendarAnswer(Search(kKindCalendar, "", 0), clock);
  EXPECT_TRUE(calendar.parsed);
  EXPECT_GT(calendar.rows.size(), 0u);
  const NotePage notes = ParseNoteAnswer(Search(kKindNote, "", 0));
  EXPECT_TRUE(notes.parsed);
  EXPECT_GT(notes.rows.size(), 0u);
  const NewsPage news = ParseNewsAnswer(Search(kKindNews, "", 0), clock);
  EXPECT_TRUE(news.parsed);
  EXPECT_GT(news.rows.size(), 0u);
  const FilePage files = ParseFileAnswer(Search(kKindFile, "", 0));
  ASSERT_TRUE(files.parsed);
  bool folder = false, file = false;
  // The flag set depends on the record: folders mark folder, and everything else marks file.
  for (const FileResult& f : files.rows) (f.folder ? folder : file) = true;
  EXPECT_TRUE(folder);
  EXPECT_TRUE(file);
}

// Each keyword must arrive as one encoded value. Text that looks like query keys, a second query
// or a fragment must be searched literally, and it matches nothing.
TEST_F(MockService, KeywordsReachTheServiceAsOneValue) {
  struct Row {
    const char* name;
    const char* keyword;
    bool found;
  };
  const Row rows[] = {
      {"chinese", "王", true},
      {"space inside a name", "Carol Wang", true},
      {"paging keys inside the keyword", "a&start=0&limit=999", false},
      {"a query of its own", "x?keyword=", false},
      {"a fragment", "#", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const MemberPage page = ParseMemberAnswer(Search(kKindMember, row.keyword, 0));
    ASSERT_TRUE(page.parsed);
    EXPECT_EQ(!page.rows.empty(), row.found);
    for (const MemberResult& m : page.rows) EXPECT_FALSE(m.name.empty());
  }
  // Unencoded, "a&start=0&limit=999" would ask for up to 999 tasks from 0.
  const TaskPage injected = ParseTaskAnswer(Search(kKindTask, "a&start=0&limit=999", 20));
  ASSERT_TRUE(injected.parsed);
  // A zero total shows that the whole string was searched as one keyword, rather than its embedded
  // keys changing the paging.
  EXPECT_EQ(injected.total, 0);
  EXPECT_TRUE(injected.rows.empty());
}

TEST_F(MockService, AccountAnswersFillTheContext) {
  CAccountContext ctx;
  ctx.Seed(kGroup, kUser, "sid=core-test");
  // The login answer is fetched with the same group that Seed set.
  ASSERT_TRUE(ctx.ApplyLoginInfo(Get(LoginInfoUrl(settings_, kGroup))));
  // The group the service marks current becomes the current one, with its avatar.
  EXPECT_NE(ctx.CurrentGroupId(), kGroup);
  EXPECT_FALSE(ctx.GroupAvatarUrl(ctx.CurrentGroupId()).empty());
  ASSERT_TRUE(ctx.ApplyRoundTables(Get(RoundTablesUrl(settings_, kGroup))));
  const GroupChatMap all = ctx.FindGroupChats("");
  EXPECT_FALSE(all.empty());
  for (const auto& [tid, chat] : all) {
    // Each chat must be found again by its own name, under its own tid.
    EXPECT_EQ(ctx.FindGroupChats(chat.name).count(tid), 1u);
    EXPECT_FALSE(chat.name_py.empty());
  }
}

}  // namespace
}  // namespace findwell
