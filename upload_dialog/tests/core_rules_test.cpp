// Table tests of the platform-free rules: the quoted-name scanner, name
// resolution, folders, the selection text and the bounded result join.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/name_rules.h"
#include "core/result_rules.h"
#include "core/texts.h"

namespace picker {
namespace {

using Names = std::vector<std::wstring>;

// Builds a PathTest that answers from a fixed set by exact string, so case and trailing
// backslashes must match what the code asks. That is why "C:\data\dir\" is listed with its
// backslash: full paths are looked up as typed.
PathTest ExistsIn(std::set<std::wstring> paths) {
  return [paths = std::move(paths)](const std::wstring& p) { return paths.count(p) > 0; };
}

// Produces "f0.txt" "f1.txt" ... separated by single spaces. trailingSpace adds one more character
// after the last closing quote, which is what lets the scanner's limit check fire.
std::wstring QuotedList(std::size_t count, bool trailingSpace) {
  std::wstring text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += L' ';
    text += L"\"f" + std::to_wstring(i) + L".txt\"";
  }
  if (trailingSpace) text += L' ';
  return text;
}

TEST(QuotedNameScanner, ReadsNamesAndStopsWhereTheTextIsBroken) {
  struct Row {
    const char* name;
    std::wstring text;
    Names names;
    std::wstring partial;
    ScanStop stop;
  };
  // Each row gives the box text with the expected names, partial text and stop reason. The row
  // with a pair of spaces shows that "b", after the empty pair, is never read.
  const Row rows[] = {
      {"balanced", L"\"a.txt\" \"b c\" ", {L"a.txt", L"b c"}, L"", ScanStop::kComplete},
      {"text outside quotes ignored", L"x\"a\"y \"b\"z", {L"a", L"b"}, L"", ScanStop::kComplete},
      {"trailing spaces of a name dropped", L"\"a  \" ", {L"a"}, L"", ScanStop::kComplete},
      {"leading spaces kept", L"\" a\"", {L" a"}, L"", ScanStop::kComplete},
      {"no quotes at all", L"plain", {}, L"", ScanStop::kComplete},
      {"unbalanced: cut-off last name", L"\"a\" \"bo", {L"a"}, L"bo", ScanStop::kInsideQuotes},
      {"lone opening quote", L"\"", {}, L"", ScanStop::kInsideQuotes},
      {"empty pair", L"\"\"", {}, L"", ScanStop::kEmptyName},
      {"pair of spaces after a name", L"\"a\" \"  \" \"b\"", {L"a"}, L"", ScanStop::kEmptyName},
      {"chinese names", L"\"报告.doc\" \"照片\" ", {L"报告.doc", L"照片"}, L"", ScanStop::kComplete},
  };
  for (const Row& row : rows) {
    // SCOPED_TRACE labels any failure with the row name, since all rows share one loop.
    SCOPED_TRACE(row.name);
    const QuotedScan scan = ScanQuotedNames(row.text);
    EXPECT_EQ(scan.names, row.names);
    EXPECT_EQ(scan.partial, row.partial);
    EXPECT_EQ(scan.stop, row.stop);
  }
}

TEST(QuotedNameScanner, StopsAt1150NamesOnlyWhenTextRemains) {
  struct Row {
    const char* name;
    std::size_t count;
    bool trailingSpace;
    ScanStop stop;
    std::size_t namesRead;
  };
  // With 1150 names and a trailing space, the scanner reaches the space with 1150 names stored and
  // stops as kTooMany. Without the space, the loop ends first and the scan completes. 1200 names
  // stop after the 1150th.
  const Row rows[] = {
      {"1150 names and a space", 1150, true, ScanStop::kTooMany, 1150},
      {"1150 names, nothing after", 1150, false, ScanStop::kComplete, 1150},
      {"1149 names and a space", 1149, true, ScanStop::kComplete, 1149},
      {"1200 names", 1200, true, ScanStop::kTooMany, 1150},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QuotedScan scan = ScanQuotedNames(QuotedList(row.count, row.trailingSpace));
    EXPECT_EQ(scan.stop, row.stop);
    EXPECT_EQ(scan.names.size(), row.namesRead);
  }
}

TEST(TrimTrailingSeparators, RemovesBackslashesAndSlashesAtTheEndOnly) {
  const std::pair<std::wstring, std::wstring> rows[] = {
      {L"C:\\data\\dir\\", L"C:\\data\\dir"}, {L"C:\\data\\dir\\/\\", L"C:\\data\\dir"},
      {L"C:\\", L"C:"},                       {L"C:\\a\\b.txt", L"C:\\a\\b.txt"},
      {L"\\", L""},                           {L"", L""},
  };
  // Failures print the input length to tell rows apart; "\" trims to empty and "C:\" to "C:".
  for (const auto& [in, out] : rows) EXPECT_EQ(TrimTrailingSeparators(in), out) << in.size();
}

// Fixture whose context puts the current folder on the desktop under C:\Users\bob, with the public
// desktop as its twin.
class FileNameBox : public ::testing::Test {
 protected:
  NameContext Context(Names selection = {}) const {
    NameContext ctx;
    ctx.folder = L"C:\\Users\\bob\\Desktop\\";
    ctx.twin = L"C:\\Users\\Public\\Desktop\\";
    ctx.selection = std::move(selection);
    // The twin folder itself is listed because ResolveName checks that it exists before joining
    // names to it. f.txt exists in both folders, so the precedence of the current folder shows.
    ctx.exists = ExistsIn({
        L"C:\\Users\\bob\\Desktop\\f.txt",
        L"C:\\Users\\bob\\Desktop\\dir",
        L"C:\\Users\\bob\\Desktop\\holiday photos",
        L"C:\\Users\\bob\\Desktop\\report.txt",
        L"C:\\Users\\bob\\Desktop\\f",
        L"C:\\Users\\bob\\Desktop\\elf.txt",
        L"C:\\Users\\Public\\Desktop\\",
        L"C:\\Users\\Public\\Desktop\\shared.lnk",
        L"C:\\Users\\Public\\Desktop\\f.txt",
        L"C:\\data\\dir\\",
        L"C:\\",
        L"D:\\报告.doc",
    });
    return ctx;
  }
};

TEST_F(FileNameBox, AcceptsResolvableNamesAndRefusesTheRest) {
  struct Row {
    const char* name;
    std::wstring text;
    Names selection;
    OkOutcome outcome;
    Names paths;
    Names missing;
  };
  const std::wstring desk = L"C:\\Users\\bob\\Desktop\\";
  // For "report.txt" "hol, the partial "hol" is contained in both "hol.txt" and "holiday photos",
  // and the last containing entry wins. For "repo, no complete name was read, so the selection is
  // never consulted and the result is a format error.
  const Row rows[] = {
      {"one relative file", L"f.txt", {}, OkOutcome::kAccepted, {desk + L"f.txt"}, {}},
      {"current folder wins over the twin", L"f.txt  ", {}, OkOutcome::kAccepted, {desk + L"f.txt"}, {}},
      {"full path of a folder loses its backslash", L"C:\\data\\dir\\", {}, OkOutcome::kAccepted,
       {L"C:\\data\\dir"}, {}},
      {"drive root", L"C:\\", {}, OkOutcome::kAccepted, {L"C:"}, {}},
      {"full path, chinese", L"D:\\报告.doc", {}, OkOutcome::kAccepted, {L"D:\\报告.doc"}, {}},
      {"public twin", L"shared.lnk", {}, OkOutcome::kAccepted,
       {L"C:\\Users\\Public\\Desktop\\shared.lnk"}, {}},
      {"missing single name", L"nope.txt", {}, OkOutcome::kMissing, {}, {L"nope.txt"}},
      {"missing full path", L"E:\\gone", {}, OkOutcome::kMissing, {}, {L"E:\\gone"}},
      {"empty", L"", {}, OkOutcome::kEmptyInput, {}, {}},
      {"spaces only", L"   ", {}, OkOutcome::kEmptyInput, {}, {}},
      {"folder and file", L"\"dir\" \"f.txt\" ", {L"dir", L"f.txt"}, OkOutcome::kAccepted,
       {desk + L"dir", desk + L"f.txt"}, {}},
      {"quoted roots and names", L" \"C:\\\" \"shared.lnk\" ", {}, OkOutcome::kAccepted,
       {L"C:", L"C:\\Users\\Public\\Desktop\\shared.lnk"}, {}},
      {"some missing: all listed, nothing kept", L"\"f.txt\" \"nope\" \"gone\" ", {},
       OkOutcome::kMissing, {}, {L"nope", L"gone"}},
      {"empty pair", L"\"\"", {}, OkOutcome::kFormatError, {}, {}},
      {"lone quote", L"\"", {}, OkOutcome::kFormatError, {}, {}},
      {"cut-off first name", L"\"repo", {L"report.txt"}, OkOutcome::kFormatError, {}, {}},
      {"cut-off last name completed from the selection",
       L"\"report.txt\" \"hol", {L"report.txt", L"hol.txt", L"holiday photos"},
       OkOutcome::kAccepted, {desk + L"report.txt", desk + L"holiday photos"}, {}},
      {"cut-off name without a selection entry stays as typed", L"\"f.txt\" \"zz",
       {L"f.txt"}, OkOutcome::kMissing, {}, {L"zz"}},
      {"names before an empty pair completed, exact entry first",
       L"\"f\" \"\" ", {L"elf.txt", L"f"}, OkOutcome::kAccepted, {desk + L"f"}, {}},
      {"names before an empty pair completed by the first containing entry",
       L"\"repor\" \"\" ", {L"report.txt", L"a report.txt"}, OkOutcome::kAccepted,
       {desk + L"report.txt"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a fresh context built with its own selection list.
    const OkResult result = EvaluateFileNameBox(row.text, Context(row.selection));
    EXPECT_EQ(result.outcome, row.outcome);
    EXPECT_EQ(result.paths, row.paths);
    EXPECT_EQ(result.missing, row.missing);
  }
}

TEST_F(FileNameBox, TooManyQuotedNamesAreRefusedBeforeAnyLookup) {
  NameContext ctx = Context();
  int lookups = 0;
  // Counts every existence query and answers true, so any lookup would show in lookups and every
  // name resolves.
  ctx.exists = [&lookups](const std::wstring&) { return ++lookups, true; };
  // 1150 names plus a trailing space must be refused with lookups still at 0.
  EXPECT_EQ(EvaluateFileNameBox(QuotedList(1150, true), ctx).outcome, OkOutcome::kTooMany);
  EXPECT_EQ(lookups, 0);
  // One name fewer passes the scan, and all 1149 names resolve through the always-true test.
  const OkResult many = EvaluateFileNameBox(QuotedList(1149, true), ctx);
  EXPECT_EQ(many.outcome, OkOutcome::kAccepted);
  EXPECT_EQ(many.paths.size(), 1149u);
}

// With no folder and no twin, a relative name is reported missing even though exists answers true
// for everything; a full path with a colon still resolves.
TEST_F(FileNameBox, RelativeNamesNeedAKnownFolder) {
  NameContext ctx = Context();
  ctx.folder.clear();
  ctx.twin.clear();
  ctx.exists = [](const std::wstring&) { return true; };  // the working directory has everything
  const OkResult result = EvaluateFileNameBox(L"f.txt", ctx);
  EXPECT_EQ(result.outcome, OkOutcome::kMissing);
  EXPECT_EQ(EvaluateFileNameBox(L"C:\\x", ctx).paths, Names{L"C:\\x"});
}

TEST_F(FileNameBox, NoPathIsCutToALengthLimit) {
  // A long path must be looked up whole; a cut-off prefix that happens to
  // exist must never come back.
  NameContext ctx = Context();
  const std::wstring longName(400, L'x');
  std::set<std::wstring> seen;
  // Existence is true only below 260 characters. The joined path is 21 + 400 characters, so it
  // must come back missing, and seen proves it was asked for whole.
  ctx.exists = [&seen](const std::wstring& p) { seen.insert(p); return p.size() < 260; };
  const OkResult result = EvaluateFileNameBox(longName, ctx);
  EXPECT_EQ(result.outcome, OkOutcome::kMissing);
  EXPECT_TRUE(seen.count(ctx.folder + longName));
}

TEST(MissingNamesMessage, ListsNamesSeparatedBySemicolons) {
  // A single name gets no separator; three names get two "; " separators and keep their inner
  // spaces.
  EXPECT_EQ(MissingNamesMessage({L"a"}), std::wstring(kMissingMessagePrefix) + L"a");
  EXPECT_EQ(MissingNamesMessage({L"a", L"b c", L"d"}),
            std::wstring(kMissingMessagePrefix) + L"a; b c; d");
}

TEST(PublicTwin, ReplacesTheLogonNameComponent) {
  struct Row {
    std::wstring folder, logon, twin;
  };
  // Components are compared whole and case-insensitively: "BOB" matches and "bobby" does not. Only
  // the matching component is replaced, and the rest of the folder, trailing backslash included,
  // is kept. An empty logon name or folder gives no twin.
  const Row rows[] = {
      {L"C:\\Users\\bob\\Desktop\\", L"bob", L"C:\\Users\\Public\\Desktop\\"},
      {L"C:\\Users\\BOB\\Desktop\\", L"bob", L"C:\\Users\\Public\\Desktop\\"},
      {L"C:\\users\\bob", L"bob", L"C:\\users\\Public"},
      {L"C:\\bobby\\bob\\", L"bob", L"C:\\bobby\\Public\\"},
      {L"C:\\bobby\\x\\", L"bob", L""},
      {L"C:\\Users\\bob\\", L"", L""},
      {L"", L"bob", L""},
  };
  for (const Row& row : rows) EXPECT_EQ(PublicTwin(row.folder, row.logon), row.twin) << row.folder.size();
}

TEST(CurrentFolder, DesktopThenDialogFolderThenFilePathThenView) {
  struct Row {
    const char* name;
    FolderClues clues;
    std::wstring folder;
  };
  const std::wstring home = L"C:\\Users\\bob";
  const std::wstring desktop = L"C:\\Users\\bob\\Desktop";
  // FolderClues fields in order are filePath, viewFolder, dialogFolder, home, logonName and
  // desktopDir. The first desktop row also has a dialog folder, yet the desktop wins because that
  // check comes first. The no-home row skips the desktop check and, with no dialog folder and an
  // empty file path, falls back to the view folder.
  const Row rows[] = {
      {"dialog folder first", {L"D:\\work\\sub\\a.txt", L"E:\\x\\", L"D:\\work", home, L"bob", desktop},
       L"D:\\work\\"},
      {"drive root as dialog folder", {L"", L"", L"D:\\", home, L"bob", desktop}, L"D:\\"},
      {"folder part of the file path", {L"D:\\work\\a.txt", L"E:\\x\\", L"", home, L"bob", desktop},
       L"D:\\work\\"},
      {"quoted list in the file path is no folder",
       {L"D:\\work\\\"a\" \"C:\\\" ", L"E:\\x\\", L"", home, L"bob", desktop}, L"E:\\x\\"},
      {"view folder", {L"", L"E:\\x\\", L"", home, L"bob", desktop}, L"E:\\x\\"},
      {"desktop: view folder + logon name is home", {L"", L"C:\\Users\\", L"C:\\Users", home, L"bob", desktop},
       desktop + L"\\"},
      {"desktop: view folder is home", {home, L"C:\\Users\\bob\\", L"", home, L"bob", desktop},
       desktop + L"\\"},
      {"no home folder: no desktop", {L"", L"C:\\Users\\", L"", L"", L"bob", desktop}, L"C:\\Users\\"},
      {"nothing known", {L"", L"", L"", home, L"bob", desktop}, L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CurrentFolder(row.clues), row.folder);
  }
}

TEST(SelectionText, NamesBelowRootsAndWholeRoots) {
  // A file below a root shows only its name, unquoted with spaces kept; a root shows its whole
  // path; an empty path yields no names.
  const SelectionText single = DescribeSingleItem(L"C:\\dir\\a b.txt");
  EXPECT_EQ(single.text, L"a b.txt");
  EXPECT_EQ(single.names, Names{L"a b.txt"});
  EXPECT_EQ(DescribeSingleItem(L"D:\\").text, L"D:\\");
  EXPECT_EQ(DescribeSingleItem(L"").names, Names{});

  // The empty path and the home folder are skipped. The root gets the leading space, hence two
  // spaces before "D:\".
  const SelectionText many = DescribeViewSelection(
      {L"C:\\dir\\sub", L"", L"C:\\Users\\bob", L"C:\\dir\\f.txt", L"D:\\"}, L"C:\\Users\\bob");
  EXPECT_EQ(many.text, L"\"sub\" \"f.txt\"  \"D:\\\" ");
  EXPECT_EQ(many.names, (Names{L"sub", L"f.txt", L"D:\\"}));
}

TEST(SelectionText, WhatTheBoxShowsReadsBackAsTheSameItems) {
  const std::wstring folder = L"C:\\dir\\";
  const Names items = {L"C:\\dir\\sub", L"C:\\dir\\f.txt", L"D:\\"};
  const SelectionText text = DescribeViewSelection(items, L"");
  NameContext ctx{folder, L"", text.names, ExistsIn({L"C:\\dir\\sub", L"C:\\dir\\f.txt", L"D:\\"})};
  const OkResult result = EvaluateFileNameBox(text.text, ctx);
  EXPECT_EQ(result.outcome, OkOutcome::kAccepted);
  EXPECT_EQ(result.paths, (Names{L"C:\\dir\\sub", L"C:\\dir\\f.txt", L"D:"}));
}

TEST(InitialFolder, WalksUpToAnExistingParent) {
  struct Row {
    const char* name;
    std::wstring remembered;
    std::wstring folder;
  };
  const std::wstring desktop = L"C:\\Users\\bob\\Desktop";
  // isFolder knows two folders on C: and one network share; nothing on E: or G: exists as a
  // folder.
  const PathTest isFolder = ExistsIn({L"C:\\a", L"C:\\a\\b", L"\\\\srv\\share"});
  // Answers for the drive a path lies on, as the system's drive-type query
  // does: a missing folder on C: is still "on a fixed drive".
  const PathTest isFixed = [](const std::wstring& p) {
    // Matches by prefix, so "E:" and anything on E: count as fixed, while G: does not.
    return p.rfind(L"C:", 0) == 0 || p.rfind(L"E:", 0) == 0;
  };
  // "E:\gone\f.txt" drops to "E:\gone", which is no folder, then to the bare drive "E:", which is
  // fixed and comes back as "E:\". "G:\gone\f" reaches "G:", which is not fixed, then finds no
  // backslash and falls back to the desktop. "\file" has no backslash after its first character,
  // so the walk never starts.
  const Row rows[] = {
      {"nothing remembered", L"", desktop},
      {"parent exists", L"C:\\a\\b\\file.txt", L"C:\\a\\b"},
      {"folder itself remembered: its parent", L"C:\\a\\b", L"C:\\a"},
      {"removed folders: nearest existing parent", L"C:\\a\\gone\\deeper\\f.txt", L"C:\\a"},
      {"only the drive is left", L"E:\\gone\\f.txt", L"E:\\"},
      {"no backslash after the first character", L"\\file", desktop},
      {"no backslash", L"C:file", desktop},
      {"removable drive with nothing left", L"G:\\gone\\f", desktop},
      {"network share", L"\\\\srv\\share\\f.txt", L"\\\\srv\\share"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(InitialFolder(row.remembered, desktop, isFolder, isFixed), row.folder);
  }
}

TEST(DriveOfRememberable, OnlyPathsBelowADriveRoot) {
  EXPECT_EQ(DriveOfRememberable(L"C:\\a\\b"), std::optional<std::wstring>(L"C:"));
  EXPECT_EQ(DriveOfRememberable(L"D:\\x"), std::optional<std::wstring>(L"D:"));
  // Roots, whether "C:" or "C:\", give nothing, and so do UNC paths, which have no colon.
  EXPECT_EQ(DriveOfRememberable(L"C:"), std::nullopt);
  EXPECT_EQ(DriveOfRememberable(L"C:\\"), std::nullopt);
  EXPECT_EQ(DriveOfRememberable(L"\\\\srv\\share\\x"), std::nullopt);
}

TEST(AppendResult, WritesWholePathsWithinTheBufferOnly) {
  struct Row {
    const char* name;
    std::wstring before;  // what the caller's buffer holds
    int bufferLength;
    Names paths;
    int status;
    std::wstring after;
  };
  const std::wstring a = L"C:\\a";        // 4 characters
  const std::wstring b = L"D:\\报告.doc";  // 9 characters
  // a takes 4 cells and a|b takes 14, so with the NUL, 15 cells hold both. With 14 cells the
  // second path needs 0 + 4 + 1 + 9 + 1 = 15 and is left out. With "xyz" in 10 cells, a needs 3 +
  // 4 + 1 = 8 and fits, while b needs 18. In the three-path row, "E:" would fit after a but is not
  // added, because the join stops at b.
  const Row rows[] = {
      {"both fit", L"", 20, {a, b}, kResultOk, L"C:\\a|D:\\报告.doc"},
      {"exactly fits (NUL in the last cell)", L"", 15, {a, b}, kResultOk, L"C:\\a|D:\\报告.doc"},
      {"one short for the second: first alone", L"", 14, {a, b}, kResultOk, L"C:\\a"},
      {"first does not fit: unchanged", L"", 4, {a, b}, kResultOk, L""},
      {"first fits exactly", L"", 5, {a}, kResultOk, L"C:\\a"},
      {"appended after the caller's text", L"x|", 20, {a, b}, kResultOk, L"x|C:\\a|D:\\报告.doc"},
      {"caller's text leaves room for one", L"xyz", 10, {a, b}, kResultOk, L"xyzC:\\a"},
      {"stops at the first that does not fit", L"", 12, {a, b, L"E:"}, kResultOk, L"C:\\a"},
      {"no paths", L"", 5, {}, kResultOk, L""},
      {"empty paths are skipped", L"", 20, {L"", a, L"", b, L""}, kResultOk, L"C:\\a|D:\\报告.doc"},
      {"only empty paths: nothing added", L"x", 5, {L"", L""}, kResultOk, L"x"},
  };
  const wchar_t guard = L'#';
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Eight guard cells past bufferLength, filled with '#', expose any write beyond the caller's
    // length.
    std::vector<wchar_t> cells(static_cast<std::size_t>(row.bufferLength) + 8, guard);
    std::copy(row.before.begin(), row.before.end(), cells.begin());
    // In every row the caller's string and its NUL lie inside bufferLength, as IsUsableBuffer
    // requires.
    cells[row.before.size()] = L'\0';
    EXPECT_EQ(AppendResult(cells.data(), row.bufferLength, row.paths), row.status);
    EXPECT_EQ(std::wstring(cells.data()), row.after);
    // ASSERT stops the row at the first overrun.
    for (std::size_t i = static_cast<std::size_t>(row.bufferLength); i < cells.size(); ++i) {
      ASSERT_EQ(cells[i], guard) << "written past the buffer at " << i;
    }
    const std::wstring after(cells.data());
    // No row may leave a trailing "|", whatever was cut.
    EXPECT_TRUE(after.empty() || after.back() != L'|');
  }
}

TEST(AppendResult, RefusesMoreThan2000PathsAndUnusableBuffers) {
  const Names limit(kMaxResultPaths, L"C:\\x");
  const Names tooMany(kMaxResultPaths + 1, L"C:\\x");
  // 10001 cells: 2000 paths of 4 characters joined by 1999 separators take 9999 cells, plus the
  // NUL.
  std::vector<wchar_t> big(5 * kMaxResultPaths + 1, L'\0');
  // 2001 paths fail before any write, so big[0] stays NUL.
  EXPECT_EQ(AppendResult(big.data(), static_cast<int>(big.size()), tooMany), kResultFailed);
  EXPECT_EQ(big[0], L'\0');
  EXPECT_EQ(AppendResult(big.data(), static_cast<int>(big.size()), limit), kResultOk);
  EXPECT_EQ(std::wstring(big.data()).size(), 5 * kMaxResultPaths - 1);

  // Four cells without a NUL are refused and left as they were.
  wchar_t noNul[4] = {L'a', L'b', L'c', L'd'};
  EXPECT_EQ(AppendResult(noNul, 4, {L"C:\\a"}), kResultFailed);
  EXPECT_EQ(std::wstring(noNul, 4), L"abcd");
  // One NUL cell is usable with length 1, but lengths 0 and -5 are refused before the cell is
  // read.
  wchar_t one[1] = {L'\0'};
  EXPECT_EQ(AppendResult(one, 0, {L"C:\\a"}), kResultFailed);
  EXPECT_EQ(AppendResult(one, -5, {L"C:\\a"}), kResultFailed);
  EXPECT_EQ(AppendResult(nullptr, 10, {L"C:\\a"}), kResultFailed);
  EXPECT_FALSE(IsUsableBuffer(nullptr, 10));
  EXPECT_TRUE(IsUsableBuffer(one, 1));
}

}  // namespace
}  // namespace picker
