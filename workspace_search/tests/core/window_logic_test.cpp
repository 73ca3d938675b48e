// The window's pure decisions (searching label, category switch, paging,
// keys), the request registry, and the face cache paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/endpoints.h"
#include "core/face_cache.h"
#include "core/request_registry.h"
#include "core/search_logic.h"

namespace findwell {
namespace {

TEST(SearchingLabel, KeywordCutAfterFifteenCharacters) {
  struct Row {
    const char* name;
    std::string text;
    int category;
    const char* label;
  };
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
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SearchingLabel(row.text, row.category), row.label);
  }
  EXPECT_EQ(Utf8Length("a报\xff"), 3u);  // a stray byte counts as one character
  EXPECT_EQ(Utf8Prefix("报告abc", 3), "报告a");
}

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

TEST(Paging, NextOffsetOnlyNearTheEndAndBelowTotal) {
  struct Row {
    const char* name;
    int category, rows, total, range, pos;
    int offset;
  };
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
  const int tabs[][2] = {{0, 1}, {4, 5}, {5, 0}, {-1, 1}, {17, 1}};
  for (const auto& t : tabs) EXPECT_EQ(NextCategory(t[0]), t[1]) << t[0];

  struct Up {
    const char* name;
    int category, rows, selected;
    bool to_edit;
  };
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
  EXPECT_EQ(DownFrom(0, -1), DownTarget::kOption);
  EXPECT_EQ(DownFrom(5, 3), DownTarget::kListKeepSelection);
  EXPECT_EQ(DownFrom(5, 0), DownTarget::kListSelectFirst);
  EXPECT_EQ(DownFrom(5, -1), DownTarget::kListSelectFirst);
  EXPECT_EQ(FirstRowIndex(kKindMember), 1);
  EXPECT_EQ(FirstRowIndex(kKindFile), 0);
}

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
  int search1 = 1, search2 = 2, face = 3;
  RequestRegistry<int> reg;
  reg.Add(10, &search1, true);
  reg.Add(11, &face, false);
  EXPECT_EQ(reg.LatestSearch(), 10);
  // A newer search cancels the latest one.
  reg.Remove(reg.LatestSearch());
  reg.Add(12, &search2, true);
  EXPECT_EQ(reg.LatestSearch(), 12);
  EXPECT_EQ(reg.Take(10), nullptr);  // its answer still arrives: dropped
  EXPECT_EQ(reg.Take(11), &face);    // avatar requests are never cancelled
  EXPECT_EQ(reg.Take(11), nullptr);  // at most once
  EXPECT_EQ(reg.Take(99), nullptr);
  reg.Add(13, &face, false);
  reg.Add(14, &face, false);
  reg.RemoveObject(&face);
  EXPECT_FALSE(reg.Contains(13));
  EXPECT_FALSE(reg.Contains(14));
  EXPECT_TRUE(reg.Contains(12));
}

TEST(FaceCache, PathsComeFromIdsAndSafeTidsOnly) {
  struct Row {
    const char* name;
    int64_t gid, uid;
    std::string tid;
    const char* folder;
    const char* path;
  };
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
  EXPECT_EQ(FolderChain("face\\12\\"), (std::vector<std::string>{"face", "face\\12"}));
  EXPECT_EQ(FolderChain("face\\"), (std::vector<std::string>{"face"}));
  EXPECT_EQ(FolderChain("face\\chat"), (std::vector<std::string>{"face", "face\\chat"}));
  EXPECT_TRUE(FolderChain("").empty());
  struct Row {
    int code;
    std::string body;
    bool usable;
  };
  const Row rows[] = {{0, "\xff\xd8jpeg", true}, {0, "", false}, {404, "<html>", false},
                      {7, "", false},            {301, "", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(IsFaceDownloadUsable(row.code, row.body), row.usable);
  }
}

}  // namespace
}  // namespace findwell
