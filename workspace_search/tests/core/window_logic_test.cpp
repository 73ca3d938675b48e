// The window's pure decisions (searching label, category switch, paging,
// keys), the request registry, the dialog's lifecycle, and the face cache
// paths, descriptors and failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dialog_lifecycle.h"
#include "core/endpoints.h"
#include "core/face_cache.h"
#include "core/request_registry.h"
#include "core/search_logic.h"
#include "skinkit/core/attr.h"

namespace findwell {
namespace {

// The label puts the keyword between the quotes and picks the trailing noun from the category; a
// keyword longer than 15 characters keeps its first 15 and gets "...". For example, the 16-letter
// "abcdefghijklmnop" becomes "abcdefghijklmno...", while the 15-letter one stays whole.
TEST(SearchingLabel, KeywordCutAfterFifteenCharacters) {
  struct Row {
    const char* name;
    std::string text;
    int category;
    const char* label;
  };
  // The Chinese row has 16 characters but 48 bytes, so it shows the cut counts characters rather
  // than bytes. Category 9 is outside 0..5 and gets the same noun as category 0.
  const Row rows[] = {
      {"short", "dev", 0, "正在搜索关于“dev”的成员"},
      {"fifteen kept whole", "abcdefghijklmno", 1, "正在搜索关于“abcdefghijklmno”的事务"},
      {"sixteen cut", "abcdefghijklmnop", 2, "正在搜索关于“abcdefghijklmno...”的日程"},
      {"chinese cut by characters", "一二三四五六七八九十一二三四五六", 3,
       "正在搜索关于“一二三四五六七八九十一二三四五...”的备忘"},
      {"news", "x", 4, "正在搜索关于“x”的资讯"},
      {"files", "x", 5, "正在搜索关于“x”的文件"},
      {"unknown category reads as contacts", "x", 9, "正在搜索关于“x”的成员"},
  };
  for (const Row& row : rows) {
    // SCOPED_TRACE adds the row's name to any failure inside the loop, so one failing row can be
    // told from the others.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SearchingLabel(row.text, row.category), row.label);
  }
  // "a" is one byte and the Chinese character is three, and the stray 0xff is neither. That gives
  // 1 + 1 + 1 = 3 characters.
  EXPECT_EQ(Utf8Length("a报\xff"), 3u);  // a stray byte counts as one character
  // The prefix is taken by characters: two 3-byte characters plus "a" make 3 characters, which is
  // 7 bytes.
  EXPECT_EQ(Utf8Prefix("报告abc", 3), "报告a");
}

// A switch searches when the text differs from the last one searched or when the list has no rows.
// A last text of "" differs from any typed text, so a category that was never searched always
// searches.
TEST(CategorySwitch, SearchesOnlyWhenKeywordChangedOrListEmpty) {
  struct Row {
    const char* name;
    const char* last;
    const char* now;
    int rows;
    bool search;
  };
  const Row rows[] = {
      {"same keyword with rows", "dev", "dev", 20, false},
      {"keyword changed", "dev", "devs", 20, true},
      {"same keyword, empty list", "dev", "dev", 0, true},
      {"never searched", "", "dev", 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SwitchNeedsSearch(row.last, row.now, row.rows), row.search);
  }
}

// A next page is asked for only when the scroll position is less than 20 px from the end of the
// range and fewer rows are shown than the total. The offset returned is the current row count.
// With a range of 500, position 481 (19 px left) gives 20, but 480 gives -1.
TEST(Paging, NextOffsetOnlyNearTheEndAndBelowTotal) {
  struct Row {
    const char* name;
    int category, rows, total, range, pos;
    int offset;
  };
  // A total of 0 stands for a request still in flight, so it never pages. The contacts category
  // and an out-of-range category also give -1. With no scroll range (0 and 0), the gap is 0, so it
  // pages from row 3.
  const Row rows[] = {
      {"end of 20 of 45 tasks", kKindTask, 20, 45, 500, 490, 20},
      {"second page loaded", kKindFile, 40, 45, 900, 899, 40},
      {"19 px from the end", kKindNews, 20, 45, 500, 481, 20},
      {"20 px from the end", kKindNews, 20, 45, 500, 480, -1},
      {"all rows shown", kKindTask, 45, 45, 500, 500, -1},
      {"request in flight (total 0)", kKindTask, 20, 0, 500, 500, -1},
      {"contacts never page", kKindMember, 20, 45, 500, 500, -1},
      {"bad category", 8, 20, 45, 500, 500, -1},
      {"no scroll range", kKindNote, 3, 45, 0, 0, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NextPageOffset(row.category, row.rows, row.total, row.range, row.pos), row.offset);
  }
}

TEST(Keys, TabUpAndDown) {
  // Tab counts up and wraps from 5 to 0. Both -1 and 17 give 1, the same result as from 0.
  const int tabs[][2] = {{0, 1}, {4, 5}, {5, 0}, {-1, 1}, {17, 1}};
  for (const auto& t : tabs) EXPECT_EQ(NextCategory(t[0]), t[1]) << t[0];

  struct Up {
    const char* name;
    int category, rows, selected;
    bool to_edit;
  };
  // Up returns to the box from the first selectable row, from no selection (-1) or from an empty
  // list. That first row is 1 for contacts, because row 0 is a header, and 0 for the other
  // categories.
  const Up ups[] = {
      {"first contact (row 0 is a header)", kKindMember, 5, 1, true},
      {"second contact", kKindMember, 5, 2, false},
      {"first task", kKindTask, 5, 0, true},
      {"second task", kKindTask, 5, 1, false},
      {"nothing selected", kKindFile, 5, -1, true},
      {"empty list", kKindNews, 0, 3, true},
  };
  for (const Up& u : ups) {
    SCOPED_TRACE(u.name);
    EXPECT_EQ(UpReturnsToEdit(u.category, u.rows, u.selected), u.to_edit);
  }
  // With no rows, Down goes to the category option. With a selection above row 0 it keeps that
  // selection; with row 0 or nothing selected it selects the first row.
  EXPECT_EQ(DownFrom(0, -1), DownTarget::kOption);
  EXPECT_EQ(DownFrom(5, 3), DownTarget::kListKeepSelection);
  EXPECT_EQ(DownFrom(5, 0), DownTarget::kListSelectFirst);
  EXPECT_EQ(DownFrom(5, -1), DownTarget::kListSelectFirst);
  EXPECT_EQ(FirstRowIndex(kKindMember), 1);
  EXPECT_EQ(FirstRowIndex(kKindFile), 0);
}

// Set only overwrites, so three quick edits leave only "abc". Take hands it out once and empties
// it, so a second Take gives "".
TEST(PendingKeyword, ATickTakesTheLastTextOnce) {
  PendingKeyword p;
  p.Set("a");
  p.Set("ab");
  p.Set("abc");
  EXPECT_EQ(p.Take(), "abc");
  EXPECT_TRUE(p.Empty());
  EXPECT_EQ(p.Take(), "");
}

TEST(RequestRegistry, CancelledAndUnknownCompletionsAreDropped) {
  // The three ints serve only as distinct addresses for the registry to hand back.
  int search1 = 1, search2 = 2, face = 3;
  RequestRegistry<int> reg;
  // The third argument marks a search; LatestSearch reports the id of the most recent search
  // added, not of any request.
  reg.Add(10, &search1, true);
  reg.Add(11, &face, false);
  EXPECT_EQ(reg.LatestSearch(), 10);
  // A newer search cancels the latest one.
  reg.Remove(reg.LatestSearch());
  reg.Add(12, &search2, true);
  EXPECT_EQ(reg.LatestSearch(), 12);
  // Once id 10 is removed, its completion finds nothing, and a null result tells the caller to
  // drop the answer.
  EXPECT_EQ(reg.Take(10), nullptr);  // its answer still arrives: dropped
  EXPECT_EQ(reg.Take(11), &face);    // avatar requests are never cancelled
  // Take removes the entry, so a second completion for the same id also gets null.
  EXPECT_EQ(reg.Take(11), nullptr);  // at most once
  EXPECT_EQ(reg.Take(99), nullptr);
  // A window going away takes its requests out, and only its own.
  reg.Add(13, &face, false);
  reg.Add(14, &face, false);
  // TakeIf removes every entry whose object matches and returns the pairs, here in the order 13
  // then 14. Id 12 points elsewhere, so it survives, as the last line checks.
  const auto taken = reg.TakeIf([&](int* object) { return object == &face; });
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].first, 13);
  EXPECT_EQ(taken[1].first, 14);
  EXPECT_EQ(reg.Take(13), nullptr);
  EXPECT_EQ(reg.Take(12), &search2);
}

// Calls from the host (show, close) and from the dialog thread (next, publish,
// window gone) in a given order; the outcome is which dialog runs and whether
// it ends open.
TEST(DialogLifecycle, AnyOrderEndsWithTheDialogTheLastCallAskedFor) {
  // s<n>: show with group n; c: close; N: the thread takes the next dialog
  // (records its group, or "-" when the thread ends); P: the window is
  // published (records "open" or "closes"); G: the window is destroyed.
  struct Row {
    const char* name;
    const char* calls;
    const char* thread_log;
  };
  // Take "s1 N c s2 P G N": the thread takes dialog 1, the close lands while its window is being
  // made, so publishing fails ("closes"), and the queued show 2 is the next dialog. In a burst,
  // only the last call counts: "c s2 c s3 c s4" ends with 4.
  const Row rows[] = {
      {"show, open, close", "s1 N P c G N", "1 open -"},
      {"close before the thread took the start", "s1 c N", "-"},
      {"close while the window is made", "s1 N c P G N", "1 closes -"},
      {"close then show while the window is made", "s1 N c s2 P G N", "1 closes 2"},
      {"close, show, close while made", "s1 N c s2 c P G N", "1 closes -"},
      {"show while starting is the same dialog", "s1 N s2 P", "1 open"},
      {"close then show while open: queued", "s1 N P c s2 G N P", "1 open 2 open"},
      {"close, show, close while open", "s1 N P c s2 c G N", "1 open -"},
      {"the user closes, then show", "s1 N P G s2 N P", "1 open 2 open"},
      {"burst of pairs while closing", "s1 N P c s2 c s3 c s4 G N P", "1 open 4 open"},
      {"burst ending in close", "s1 N P c s2 c s3 c G N", "1 open -"},
      {"show after the thread ended starts anew", "s1 N P c G N s2 N P", "1 open - 2 open"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a fresh lifecycle, so no state carries over from the previous row.
    DialogLifecycle life;
    std::string log;
    int starts = 0;
    auto note = [&log](const std::string& w) { log += (log.empty() ? "" : " ") + w; };
    const std::string calls = row.calls;
    size_t i = 0;
    // The loop splits the call string on single spaces. The last token has no space after it, so
    // end becomes the string's size and i moves past it, which ends the loop.
    while (i < calls.size()) {
      size_t end = calls.find(' ', i);
      if (end == std::string::npos) end = calls.size();
      const std::string call = calls.substr(i, end - i);
      i = end + 1;
      if (call[0] == 's') {
        DialogStart start;
        start.group_id = std::stoll(call.substr(1));
        const auto out = life.Show(start);
        if (out.action == DialogLifecycle::ShowAction::kStartThread) ++starts;
        if (out.action == DialogLifecycle::ShowAction::kBringToFront) {
          // Bringing to front reports the handle that was published, which in this test is always
          // 77.
          EXPECT_EQ(out.window, 77u);
        }
      } else if (call == "c") {
        (void)life.Close();
      } else if (call == "N") {
        const auto next = life.NextDialog();
        note(next ? std::to_string(next->group_id) : "-");
      } else if (call == "P") {
        note(life.Publish(77) ? "open" : "closes");
      } else if (call == "G") {
        life.WindowGone();
      }
    }
    EXPECT_EQ(log, row.thread_log);
    // Every row begins with "s1" on a fresh lifecycle, so at least one thread start must be seen.
    EXPECT_GE(starts, 1);
  }
}

TEST(DialogLifecycle, ShowStartsAThreadOnlyWhenNoneRunsAndCloseReportsTheWindow) {
  DialogLifecycle life;
  // A close with no dialog reports nothing ended.
  EXPECT_EQ(life.Close().ended, false) << "nothing open";
  EXPECT_EQ(life.Show(DialogStart{}).action, DialogLifecycle::ShowAction::kStartThread);
  // A second show before the window is published starts no thread.
  EXPECT_EQ(life.Show(DialogStart{}).action, DialogLifecycle::ShowAction::kNothing);
  ASSERT_TRUE(life.NextDialog());
  ASSERT_TRUE(life.Publish(42));
  const auto front = life.Show(DialogStart{});
  EXPECT_EQ(front.action, DialogLifecycle::ShowAction::kBringToFront);
  EXPECT_EQ(front.window, 42u);
  const auto closed = life.Close();
  EXPECT_EQ(closed.window, 42u);
  EXPECT_TRUE(closed.ended);
  // The first close already cleared the handle, so a repeated close returns window 0 and ended
  // false.
  const auto again = life.Close();
  EXPECT_EQ(again.window, 0u) << "the handle is cleared at once";
  EXPECT_FALSE(again.ended);
  // While the thread still runs, a show never starts a second one.
  EXPECT_EQ(life.Show(DialogStart{}).action, DialogLifecycle::ShowAction::kNothing);
  // The show made while the old window still existed is handed out by NextDialog once WindowGone
  // is called.
  life.WindowGone();
  ASSERT_TRUE(life.NextDialog());
  EXPECT_TRUE(life.Publish(43));
  // A thread that could not start leaves no dialog behind.
  DialogLifecycle failed;
  ASSERT_EQ(failed.Show(DialogStart{}).action, DialogLifecycle::ShowAction::kStartThread);
  // ThreadNotStarted clears the pending dialog, so the next show starts a thread again.
  failed.ThreadNotStarted();
  EXPECT_EQ(failed.Show(DialogStart{}).action, DialogLifecycle::ShowAction::kStartThread);
}

// Failures are kept per group, user and tid. After one failure, the face is blocked until exactly
// kRetryPauseMs has passed. After a second failure it stays blocked until Clear, however long the
// wait.
TEST(FaceFailureMemory, AFailedFaceIsAskedForAgainAtMostOnceAfterAPause) {
  FaceFailureMemory m;
  const int64_t pause = FaceFailureMemory::kRetryPauseMs;
  EXPECT_TRUE(m.MayRequest(1, 2, "", 0));
  m.Failed(1, 2, "", 1000);
  EXPECT_FALSE(m.MayRequest(1, 2, "", 1000));
  EXPECT_FALSE(m.MayRequest(1, 2, "", 1000 + pause - 1));
  EXPECT_TRUE(m.MayRequest(1, 2, "", 1000 + pause));
  EXPECT_TRUE(m.MayRequest(1, 3, "", 1000)) << "another face";
  EXPECT_TRUE(m.MayRequest(1, 0, "T2", 1000)) << "a group chat of the same group";
  m.Failed(1, 2, "", 1000 + pause);
  EXPECT_FALSE(m.MayRequest(1, 2, "", 1000 + 100 * pause)) << "twice failed: not again in this dialog";
  m.Failed(5, 0, "T1", 0);
  // Succeeded forgets the earlier failure, so the face may be asked for at once.
  m.Succeeded(5, 0, "T1");
  EXPECT_TRUE(m.MayRequest(5, 0, "T1", 1));
  m.Clear();
  EXPECT_TRUE(m.MayRequest(1, 2, "", 0)) << "a new dialog asks again";
}

// Each path, including ones with quotes, an ampersand, Chinese or text shaped like another
// attribute, must parse back to the same file with no destination.
TEST(FaceCache, EveryFolderNameReachesTheKitAsOnePath) {
  // Read back with the kit's own descriptor reader.
  const std::string paths[] = {
      "C:\\Users\\O'Brien\\face\\10086\\1.jpg",
      "C:\\R&D\\face\\1.jpg",
      "C:\\用户\\文件夹\\face\\1.jpg",
      "C:\\a b=c' dest='0,0,1,1\\face\\1.jpg",
      "C:\\plain\\face\\1.jpg",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const std::string d = ImageFileDescriptor(path);
    skinkit::core::ImageDesc desc;
    ASSERT_TRUE(skinkit::core::ParseImageDesc(d, desc)) << d;
    EXPECT_EQ(desc.file, path);
    EXPECT_FALSE(desc.hasDest);
  }
  EXPECT_EQ(ImageFileDescriptor(""), "");
  // A path holding both a single and a double quote cannot be written as a descriptor, so the
  // result is empty. Empty input also gives an empty result.
  EXPECT_EQ(ImageFileDescriptor("a'b\"c"), "") << "not expressible; never a path Windows makes";
}

// A user id above 0 gives a member face under the group's folder and ignores the tid. User 0 with
// a tid gives a chat face. User 0 or -1 with no tid gives the group's avatar.
TEST(FaceCache, PathsComeFromIdsAndSafeTidsOnly) {
  struct Row {
    const char* name;
    int64_t gid, uid;
    std::string tid;
    const char* folder;
    const char* path;
  };
  // A safe tid holds only ASCII letters, digits, "_" and "-", up to 128 characters, and is not a
  // device name in any case. "CON1" and "COMX" are not device names, so they pass.
  const Row rows[] = {
      {"member face", 12, 5, "", "face\\12\\", "face\\12\\5.jpg"},
      {"member face ignores a tid", 12, 5, "..\\x", "face\\12\\", "face\\12\\5.jpg"},
      {"group chat face", 12, 0, "T_1-a", "face\\chat\\", "face\\chat\\T_1-a.jpg"},
      {"group avatar", 12, 0, "", "face\\", "face\\12.jpg"},
      {"user -1 is an avatar", 12, -1, "", "face\\", "face\\12.jpg"},
      {"negative group", -3, 5, "", "face\\-3\\", "face\\-3\\5.jpg"},
      {"tid climbing out", 12, 0, "..\\..\\evil", "", ""},
      {"tid with a slash", 12, 0, "a/b", "", ""},
      {"tid with a dot", 12, 0, "a.b", "", ""},
      {"tid with a colon", 12, 0, "C:x", "", ""},
      {"chinese tid", 12, 0, "群", "", ""},
      {"overlong tid", 12, 0, std::string(129, 'a'), "", ""},
      {"device name", 12, 0, "NUL", "", ""},
      {"device name in lower case", 12, 0, "com1", "", ""},
      {"printer port", 12, 0, "Lpt9", "", ""},
      {"console", 12, 0, "con", "", ""},
      {"longer than a device name", 12, 0, "CON1", "face\\chat\\", "face\\chat\\CON1.jpg"},
      {"com without a digit", 12, 0, "COMX", "face\\chat\\", "face\\chat\\COMX.jpg"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const FaceCacheTarget t = FaceCachePath(row.gid, row.uid, row.tid);
    EXPECT_EQ(t.folder, row.folder);
    EXPECT_EQ(t.path, row.path);
    // Cacheable is true exactly when a path was produced.
    EXPECT_EQ(t.Cacheable(), row.path[0] != '\0');
  }
  // Writing and probing use one name for a group-chat face.
  EXPECT_EQ(ChatFacePath("T9"), FaceCachePath(7, 0, "T9").path);
  EXPECT_EQ(ChatFacePath("../T9"), "");
  EXPECT_EQ(MemberFacePath(12, 5), FaceCachePath(12, 5, "").path);
  EXPECT_EQ(OrgAvatarPath(12), FaceCachePath(12, 0, "").path);
  EXPECT_TRUE(IsSafeTid(std::string(128, 'a')));
  EXPECT_FALSE(IsSafeTid(""));
}

TEST(FaceCache, FoldersAndUsableDownloads) {
  // The folder chain lists each level from the outermost in, with or without a trailing backslash.
  // An empty folder gives no levels.
  EXPECT_EQ(FolderChain("face\\12\\"), (std::vector<std::string>{"face", "face\\12"}));
  EXPECT_EQ(FolderChain("face\\"), (std::vector<std::string>{"face"}));
  EXPECT_EQ(FolderChain("face\\chat"), (std::vector<std::string>{"face", "face\\chat"}));
  EXPECT_TRUE(FolderChain("").empty());
  struct Row {
    int code;
    std::string body;
    bool usable;
  };
  // Of these rows, only code 0 with a non-empty body counts as usable. An empty body, a 404 page
  // and codes 7 and 301 do not.
  const Row rows[] = {{0, "\xff\xd8jpeg", true}, {0, "", false}, {404, "<html>", false},
                      {7, "", false},            {301, "", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(IsFaceDownloadUsable(row.code, row.body), row.usable);
  }
}

}  // namespace
}  // namespace findwell
