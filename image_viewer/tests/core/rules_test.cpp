// Window rules: navigation and its tips, the slideshow, keys, the overlay
// bands, the maximise button, dropped files and the result tips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/texts.h"
#include "core/viewer_rules.h"

namespace pictoscope {
namespace {

// One step inside 0..count-1 moves; at either end a warning tip is given instead and index is -1.
// With nothing shown (-1), next goes to 0 while previous does nothing and gives no tip; an empty
// list neither moves nor warns.
TEST(Navigation, StepsAndTipsAtTheEnds) {
  struct Row {
    const char* name;
    bool next;
    int current, count;
    bool moves;
    int index;
    const char* tip;
  } rows[] = {
      {"previous", false, 2, 5, true, 1, ""},
      {"previous at the first", false, 0, 5, false, -1, "已是第一张"},
      {"next", true, 2, 5, true, 3, ""},
      {"next at the last", true, 4, 5, false, -1, "已是最后一张"},
      {"one picture: previous", false, 0, 1, false, -1, "已是第一张"},
      {"one picture: next", true, 0, 1, false, -1, "已是最后一张"},
      {"nothing shown yet: next shows the first", true, -1, 3, true, 0, ""},
      {"nothing shown yet: previous does nothing", false, -1, 3, false, -1, ""},
      {"empty list", true, -1, 0, false, -1, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const NavStep s = row.next ? NextStep(row.current, row.count) : PreviousStep(row.current, row.count);
    EXPECT_EQ(s.moves, row.moves);
    EXPECT_EQ(s.index, row.index);
    EXPECT_EQ(s.tip.text, row.tip);
    // Direction is only checked for rows that move, since a refused step has no direction to
    // compare.
    if (s.moves) {
      EXPECT_EQ(s.direction, row.next ? NavDirection::kNext : NavDirection::kPrevious);
    }
    // Every tip these steps give is a warning.
    if (!s.tip.text.empty()) {
      EXPECT_EQ(s.tip.kind, TipKind::kWarn);
    }
  }
}

// Past the last picture the slideshow wraps to 0 ({2, 3} gives 0); nothing shown also starts at 0,
// and an empty list gives -1.
TEST(Slideshow, WrapsToTheFirst) {
  struct Row {
    int current, count, next;
  } rows[] = {{0, 3, 1}, {2, 3, 0}, {0, 1, 0}, {-1, 3, 0}, {0, 0, -1}};
  for (const Row& row : rows)
    EXPECT_EQ(SlideshowNext(row.current, row.count), row.next) << row.current << "/" << row.count;
}

// Built from these states, the rows show that the slideshow blocks the arrows and ctrl+1 but not
// ctrl+c, and turns escape into stopping it. Arrows need their side button enabled, and each
// shortcut needs ctrl alone, so shift or alt cancels it.
TEST(Keys, Table) {
  KeyState plain;
  plain.prevEnabled = plain.nextEnabled = true;
  KeyState show = plain;
  show.slideshowRunning = true;
  KeyState ctrl = plain;
  ctrl.ctrl = true;
  KeyState ctrlShift = ctrl;
  ctrlShift.shift = true;
  KeyState ctrlAlt = ctrl;
  ctrlAlt.alt = true;
  KeyState ctrlShow = ctrl;
  ctrlShow.slideshowRunning = true;
  // A default KeyState has both side buttons disabled, which the two "disabled" rows rely on.
  KeyState noSides;
  struct Row {
    const char* name;
    unsigned vk;
    KeyState state;
    KeyAction action;
  } rows[] = {
      {"escape closes", kKeyEscape, plain, KeyAction::kClose},
      {"escape stops the slideshow", kKeyEscape, show, KeyAction::kStopSlideshow},
      {"left", kKeyLeft, plain, KeyAction::kPrevious},
      {"right", kKeyRight, plain, KeyAction::kNext},
      {"left during the slideshow", kKeyLeft, show, KeyAction::kNone},
      {"right during the slideshow", kKeyRight, show, KeyAction::kNone},
      {"left with btn_prev disabled", kKeyLeft, noSides, KeyAction::kNone},
      {"right with btn_next disabled", kKeyRight, noSides, KeyAction::kNone},
      {"ctrl+1", kKey1, ctrl, KeyAction::kToggleActualSize},
      {"1 alone", kKey1, plain, KeyAction::kNone},
      {"ctrl+1 during the slideshow", kKey1, ctrlShow, KeyAction::kNone},
      {"ctrl+c", kKeyC, ctrl, KeyAction::kCopy},
      {"ctrl+c during the slideshow", kKeyC, ctrlShow, KeyAction::kCopy},
      {"ctrl+shift+c", kKeyC, ctrlShift, KeyAction::kNone},
      {"ctrl+alt+c", kKeyC, ctrlAlt, KeyAction::kNone},
      {"c alone", kKeyC, plain, KeyAction::kNone},
      {"ctrl+=", kKeyOemPlus, ctrl, KeyAction::kZoomIn},
      {"ctrl+shift+=", kKeyOemPlus, ctrlShift, KeyAction::kNone},
      {"ctrl+-", kKeyOemMinus, ctrl, KeyAction::kZoomOut},
      {"- alone", kKeyOemMinus, plain, KeyAction::kNone},
      {"other key", 0x41, ctrl, KeyAction::kNone},
  };
  for (const Row& row : rows) EXPECT_EQ(ActionForKey(row.vk, row.state), row.action) << row.name;
}

TEST(Overlay, SideButtonsByThirds) {
  // Window 902 wide: thirds of 300, and two pixels right of 900.
  struct Row {
    const char* name;
    PointI p;
    SideButtons want;
  } rows[] = {
      {"left third", {0, 100}, SideButtons::kPrev},
      {"left third end", {299, 100}, SideButtons::kPrev},
      {"middle third", {300, 100}, SideButtons::kNone},
      {"right third", {600, 100}, SideButtons::kNext},
      {"right third end", {899, 100}, SideButtons::kNext},
      {"past three thirds", {900, 100}, SideButtons::kUnchanged},
      {"above the band", {10, 39}, SideButtons::kNone},
      {"below the band", {10, 600}, SideButtons::kNone},
      {"band top", {10, 40}, SideButtons::kPrev},
  };
  // Thirds come from integer division, 902 / 3 = 300, so x 0..299 is the previous button, 300..599
  // none and 600..899 next, while 900 and 901 leave the buttons unchanged. The band runs from y 40
  // up to but not including 600.
  for (const Row& row : rows) EXPECT_EQ(SideButtonsFor(row.p, 902, 40, 600), row.want) << row.name;
}

TEST(Overlay, BottomBand) {
  struct Row {
    const char* name;
    int y, height;
    float s;
    bool strip, in;
  } rows[] = {
      {"toolbar band", 650, 700, 1.0f, false, true},
      {"just above", 649, 700, 1.0f, false, false},
      {"strip widens it", 570, 700, 1.0f, true, true},
      {"above the strip band", 569, 700, 1.0f, true, false},
      {"200 %", 600, 700, 2.0f, false, true},
      {"200 % above", 599, 700, 2.0f, false, false},
  };
  // At scale 1 the band is the lowest 50 pixels (650 of 700 is inside), 130 with the strip (570);
  // at scale 2 it is 100 pixels (600). The first row of the band counts as inside.
  for (const Row& row : rows) EXPECT_EQ(InBottomBand(row.y, row.height, row.s, row.strip), row.in) << row.name;
}

TEST(Maximise, ButtonAndCaption) {
  struct Row {
    const char* name;
    bool maximised, slideshow, pending;
    MaximiseAction action;
    MaxChange change;
    bool reset;
  } rows[] = {
      {"maximise", false, false, false, MaximiseAction::kMaximise, MaxChange::kMaximised, false},
      {"restore", true, false, false, MaximiseAction::kRestore, MaxChange::kRestored, false},
      {"restore while fetching", true, false, true, MaximiseAction::kRestore, MaxChange::kRestored, false},
      {"defer while fetching", false, false, true, MaximiseAction::kDefer, MaxChange::kNone, false},
      {"slideshow sets the reset hint", false, true, false, MaximiseAction::kMaximise, MaxChange::kMaximised, true},
  };
  // A maximised window restores even while a full-size fetch is pending; an unmaximised one defers
  // and records no change. A running slideshow adds the layout reset hint.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WindowHints h;
    h.maximised = row.maximised;
    h.slideshowRunning = row.slideshow;
    EXPECT_EQ(OnMaximiseButton(h, row.pending), row.action);
    EXPECT_EQ(h.maxChange, row.change);
    EXPECT_EQ(h.layoutReset, row.reset);
  }
  WindowHints h;
  h.slideshowRunning = true;
  EXPECT_EQ(OnCaptionDoubleClick(h), MaximiseAction::kMaximise);
  EXPECT_EQ(h.maxChange, MaxChange::kMaximised);
  EXPECT_FALSE(h.layoutReset) << "the caption has no slideshow step";
  h.maximised = true;
  EXPECT_EQ(OnCaptionDoubleClick(h), MaximiseAction::kRestore);
  EXPECT_EQ(h.maxChange, MaxChange::kRestored);
}

TEST(DroppedFiles, PicturesByExactExtension) {
  struct Row {
    const wchar_t* name;
    bool picture;
  } rows[] = {
      {L"a.png", true},        {L"a.jpg", true},          {L"a.jpeg", true},   {L"a.gif", true},
      {L"a.bmp", true},        {L"a.PNG", false},         {L"a.Jpg", false},   {L"a.txt", false},
      {L"png", false},         {L"a.png.txt", false},     {L"a.", false},      {L"C:/x.png/readme", false},
      {L"图片.jpeg", true},    {L"C:/a.b/c.gif", true},
  };
  // Only the lowercase extensions png, jpg, jpeg, gif and bmp after the last dot of the final path
  // part count, so "a.PNG", "a.png.txt" and "C:/x.png/readme" are refused while "C:/a.b/c.gif" is
  // accepted.
  for (const Row& row : rows) EXPECT_EQ(IsPictureFileName(row.name), row.picture) << row.name;
}

TEST(DroppedFiles, PathsAndFolders) {
  // SlashPath turns backslashes into forward slashes; FolderOf keeps everything up to and
  // including the last slash, and gives the empty string when there is none.
  EXPECT_EQ(SlashPath(L"C:\\Users\\me\\图\\a.png"), L"C:/Users/me/图/a.png");
  EXPECT_EQ(FolderOf(L"C:/Users/me/a.png"), L"C:/Users/me/");
  EXPECT_EQ(FolderOf(L"a.png"), L"");
  struct Row {
    const wchar_t* path;
    int index;
  } rows[] = {
      {L"C:/p/b.png", 1},
      {L"c:/P/B.png", 1},   // the folder lists names in another case
      {L"C:/p/A.png", 2},   // an exact match wins over an earlier one ignoring case
      {L"C:/p/c.png", -1},
      {L"C:/p/b.pn", -1},
  };
  const std::vector<std::wstring> files{L"C:/p/a.png", L"C:/p/b.png", L"C:/p/A.png"};
  // IndexOfFile returns an exact match first and otherwise the first match ignoring case, or -1
  // when nothing matches; "C:/p/b.pn" is not treated as a prefix match.
  for (const Row& row : rows) EXPECT_EQ(IndexOfFile(files, row.path), row.index) << row.path;
}

TEST(Tips, TextsAndIcons) {
  EXPECT_EQ(ZoomLimitTip(true), (Tip{"已放到最大", TipKind::kWarn}));
  EXPECT_EQ(ZoomLimitTip(false), (Tip{"已缩到最小", TipKind::kWarn}));
  struct Row {
    int result;
    const char* text;
  } rows[] = {{1, "发送成功"}, {0, "发送失败"}, {2, "已取消"}, {-1, "已取消"}};
  // Results 1 and 0 each have their own text, while 2 and -1 share one; every send result tip is
  // of kind kOk, even for a failure.
  for (const Row& row : rows) EXPECT_EQ(SendResultTip(row.result), (Tip{row.text, TipKind::kOk})) << row.result;
  EXPECT_STREQ(TipIcon(TipKind::kOk), "tip_ok.png");
  EXPECT_STREQ(TipIcon(TipKind::kWarn), "tip_warn.png");
  EXPECT_STREQ(TipIcon(TipKind::kError), "tip_error.png");
}

}  // namespace
}  // namespace pictoscope
