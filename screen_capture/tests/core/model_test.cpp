// The tables and rules of the capture: colours (crossed names included),
// tools, sizes, text sizes, option rows, cursors, file names, the access
// check, StartScreenCapture's decision, the capture's state changes, the
// message loop's keys, the scale settings and the texts' bytes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/capture_state.h"
#include "core/cursors.h"
#include "core/texts.h"
#include "core/toolbar_model.h"

namespace zc::core {
namespace {

// Each row gives a button name and the red, green and blue passed to MakeColorRef. The green and
// blue rows are crossed, so the button named green yields a blue value and the one named blue
// yields a green one.
TEST(ColorTable, EveryButtonDrawsTheColourItShows) {
  struct Row {
    const char* name;
    unsigned r, g, b;
  } rows[] = {
      {"white", 255, 255, 255},  {"gray", 196, 196, 196},   {"red", 255, 0, 0},        {"yellow", 255, 255, 0},
      {"green", 0, 0, 255},      {"blue", 0, 255, 0},       {"purple", 255, 0, 255},   {"green_blue", 0, 255, 255},
      {"black", 0, 0, 0},        {"darkgray", 125, 125, 125}, {"darkred", 125, 0, 0}, {"darkyellow", 125, 125, 0},
      {"darkgreen", 0, 0, 125},  {"darkblue", 0, 125, 0},   {"darkpurple", 125, 0, 125}, {"darkgreen_blue", 0, 125, 125},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::optional<ColorRef> c = ColorForButton(r.name);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(*c, MakeColorRef(r.r, r.g, r.b));
  }
  // MakeColorRef(0, 0, 255) puts blue in bits 16 to 23, the 0x00BBGGRR layout, so the green
  // button's value reads 0xFF0000.
  EXPECT_EQ(*ColorForButton("green"), 0xFF0000u);
  // ArgbFromColorRef reorders the channels to 0xAARRGGBB with an opaque alpha: 0xFF0000 becomes
  // 0xFF0000FF, which is full blue.
  EXPECT_EQ(ArgbFromColorRef(*ColorForButton("green")), 0xFF0000FFu) << "green draws blue";
  // Unknown and empty names give no value rather than a fallback colour, so callers must check
  // has_value before dereferencing.
  EXPECT_FALSE(ColorForButton("orange").has_value());
  EXPECT_FALSE(ColorForButton("").has_value());

  // Comparing as sets ignores order, so this checks that the two option rows and the table name
  // the same colours.
  std::set<std::string> inRows(ColorButtonsInRows().begin(), ColorButtonsInRows().end());
  std::set<std::string> inTable;
  for (const ColorEntry& e : ColorTable()) inTable.insert(e.name);
  EXPECT_EQ(inRows, inTable) << "the two rows hold every colour button once";
  // Order matters here, unlike in the set check: black leads the rows and white sits at index 8.
  EXPECT_STREQ(ColorButtonsInRows()[0], "black");
  EXPECT_STREQ(ColorButtonsInRows()[8], "white");
}

// SelectedColorText prints the ARGB form as #AARRGGBB in upper-case hex. For example, darkyellow
// (125, 125, 0) becomes FF, 7D, 7D, 00, giving #FF7D7D00.
TEST(ColorTable, SelectedColourText) {
  EXPECT_EQ(SelectedColorText(*ColorForButton("green")), "#FF0000FF");
  EXPECT_EQ(SelectedColorText(*ColorForButton("red")), "#FFFF0000");
  EXPECT_EQ(SelectedColorText(*ColorForButton("darkyellow")), "#FF7D7D00");
}

// Screen readers name the pictures-only controls: swatches by the colour
// they show (so the crossed skin names do not leak), sizes as pens.
TEST(AccessibleNames, OptionRowControls) {
  struct Row {
    const char* control;
    const char* name;  // null: named elsewhere (tooltip) or not at all
  } rows[] = {
      {"green", "蓝色"},        {"blue", "绿色"},        {"darkgreen", "深蓝色"}, {"darkblue", "深绿色"},
      {"red", "红色"},          {"green_blue", "青色"},  {"darkgray", "深灰色"},  {"smallsize", "小号画笔"},
      {"middlesize", "中号画笔"}, {"bigsize", "大号画笔"}, {"textsize", "字号"},    {"slider", "马赛克大小"},
      {"rectangle", nullptr},   {"selectedcolor", nullptr}, {"", nullptr},       {"orange", nullptr},
  };
  // A null expected name means the control must get a null pointer back, not an empty string.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.control);
    const char* got = AccessibleNameFor(r.control);
    if (!r.name) {
      EXPECT_EQ(got, nullptr);
    } else {
      // ASSERT ends the row when the name is missing, so EXPECT_STREQ never reads a null pointer.
      ASSERT_NE(got, nullptr);
      EXPECT_STREQ(got, r.name);
    }
  }
  // Building a std::string from each name needs every table colour to have a non-null name. The
  // set then holds as many entries as the table only if no two swatches share a label.
  std::set<std::string> labels;
  for (const ColorEntry& e : ColorTable()) labels.insert(AccessibleNameFor(e.name));
  EXPECT_EQ(labels.size(), ColorTable().size()) << "every swatch has a name of its own";

  // SelectedColorName puts the swatch's label after a fixed prefix, so green yields the same label
  // the green control gets in the table above.
  EXPECT_EQ(SelectedColorName(*ColorForButton("green")), "当前颜色：蓝色");
  EXPECT_EQ(SelectedColorName(*ColorForButton("black")), "当前颜色：黑色");
  // A colour outside the table keeps the prefix alone, with no separator after it.
  EXPECT_EQ(SelectedColorName(MakeColorRef(1, 2, 3)), "当前颜色") << "a colour outside the table";
}

// Rows map each tool button to its tool constant; the pen sizes 1, 2 and 6 below are the sizes the
// three size options stand for.
TEST(ToolTable, SixToolsRedAtThePenSize) {
  struct Row {
    const char* button;
    int tool;
  } rows[] = {{"rectangle", kToolRectangle}, {"circle", kToolEllipse}, {"arrow", kToolArrow},
              {"brush", kToolBrush},         {"text", kToolText},      {"mosaic", kToolMosaic}};
  for (int pen : {1, 2, 6}) {
    const auto table = BuildToolTable(pen);
    for (const Row& r : rows) {
      SCOPED_TRACE(r.button);
      // Checking count first turns a missing key into a clean failure instead of std::out_of_range
      // from at().
      ASSERT_EQ(table.count(r.button), 1u);
      const ToolSettings& t = table.at(r.button);
      EXPECT_EQ(t.tool, r.tool);
      EXPECT_EQ(t.name, r.button);
      EXPECT_EQ(t.size, pen);
      // 0x0000FF has red in the low byte, the COLORREF layout MakeColorRef produces, so every tool
      // starts red whatever the pen size.
      EXPECT_EQ(t.color, 0x0000FFu);
      EXPECT_EQ(ToolFromButton(r.button), r.tool);
    }
  }
  // undo is a first-row button but not a tool: it maps to kToolNone and has no entry in the table.
  EXPECT_EQ(ToolFromButton("undo"), kToolNone);
  EXPECT_EQ(BuildToolTable(2).count("undo"), 0u);
  // The first row puts mosaic before text, unlike the rows above, and then has four command
  // buttons. Only these ten positions are checked.
  const char* row[] = {"rectangle", "circle", "arrow", "brush", "mosaic", "text", "undo", "save", "exit", "finish"};
  for (std::size_t i = 0; i < 10; ++i) EXPECT_STREQ(FirstRowButtons()[i], row[i]) << "button " << i;
}

TEST(ToolTable, PenSizeFromTheHost) {
  struct Row {
    int given, current, kept;
  } rows[] = {{0, 2, 2}, {1, 2, 1}, {2, 6, 2}, {6, 2, 6}, {7, 2, 2}, {-1, 2, 2}, {1000, 6, 6}};
  // AcceptedPenSize takes the host's size only when it is 1, 2 or 6. Values of 0, 7, -1 and 1000
  // leave the current size, so 1000 with a current size of 6 stays 6.
  for (const Row& r : rows) EXPECT_EQ(AcceptedPenSize(r.given, r.current), r.kept) << r.given;
  // A size-6 pen at scale 2 is 12 wide.
  EXPECT_EQ(PenWidth(6, 2), 12);
}

TEST(ToolTable, SizeOptionsAndRows) {
  // SizeOptionName names the options for sizes 1, 2 and 6 and gives null for 3. SizeFromOption
  // gives 0 for a name it does not know.
  EXPECT_STREQ(SizeOptionName(1), "smallsize");
  EXPECT_STREQ(SizeOptionName(2), "middlesize");
  EXPECT_STREQ(SizeOptionName(6), "bigsize");
  EXPECT_EQ(SizeOptionName(3), nullptr);
  EXPECT_EQ(SizeFromOption("bigsize"), 6);
  EXPECT_EQ(SizeFromOption("hugesize"), 0);
  // The four shape and brush tools show line size and colour. Text swaps line size for text size,
  // mosaic shows line size and blur but no colour, and kToolNone shows no rows.
  struct Row {
    int tool;
    bool line, text, blur, color;
  } rows[] = {
      {kToolRectangle, true, false, false, true}, {kToolEllipse, true, false, false, true},
      {kToolArrow, true, false, false, true},     {kToolBrush, true, false, false, true},
      {kToolText, false, true, false, true},      {kToolMosaic, true, false, true, false},
      {kToolNone, false, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.tool);
    const OptionRows o = OptionRowsFor(r.tool);
    EXPECT_EQ(o.lineSize, r.line);
    EXPECT_EQ(o.textSize, r.text);
    EXPECT_EQ(o.blur, r.blur);
    EXPECT_EQ(o.color, r.color);
  }
}

TEST(TextSizes, FromComboItems) {
  struct Row {
    std::string item;
    std::optional<int> size;
  } rows[] = {
      {"12pt", 12}, {"8pt", 8}, {"28pt", 28}, {"14", 14}, {"pt", std::nullopt}, {"", std::nullopt},
      {" 12pt", std::nullopt}, {"0pt", std::nullopt}, {"1000pt", std::nullopt}, {"99999999999pt", std::nullopt},
  };
  // TextSizeFromItem reads the number with or without a pt suffix. It refuses a missing number, a
  // leading space, zero, 1000 and a value past the range of int instead of wrapping.
  for (const Row& r : rows) EXPECT_EQ(TextSizeFromItem(std::string_view(r.item)), r.size) << r.item;
  // The UTF-16 overload parses combo text from the wide API the same way.
  EXPECT_EQ(TextSizeFromItem(std::u16string_view(u"16pt")), 16);
  // TextSizeIndex is the position in TextSizes: 8 is first, 12 fifth and 28 thirteenth. 13 is not
  // listed, so it gives -1.
  EXPECT_EQ(TextSizeIndex(8), 0);
  EXPECT_EQ(TextSizeIndex(12), 4);
  EXPECT_EQ(TextSizeIndex(28), 12);
  EXPECT_EQ(TextSizeIndex(13), -1);
  // Indexing by the result also requires the initial size to be in the list, since a -1 here would
  // index before the start.
  EXPECT_EQ(TextSizes()[TextSizeIndex(kInitialTextSize)], 12);
}

TEST(Cursors, TableAndChoices) {
  // This is the expected resource for each cursor index; index 9 has none and reads 0.
  const int resources[] = {135, 134, 135, 134, 137, 136, 137, 136, 133, 0, 102, 151, 152, 153};
  for (int i = 0; i < kCursorTableSize; ++i) EXPECT_EQ(CursorResource(i), resources[i]) << "index " << i;
  // Indices outside 0 to kCursorTableSize - 1 also give 0 rather than failing.
  EXPECT_EQ(CursorResource(14), 0);
  EXPECT_EQ(CursorResource(-1), 0);
  // MosaicCursorIndex maps pen sizes 6, 2 and 1 to indices 11, 12 and 13, and any other size to 0.
  EXPECT_EQ(MosaicCursorIndex(6), 11);
  EXPECT_EQ(MosaicCursorIndex(2), 12);
  EXPECT_EQ(MosaicCursorIndex(1), 13);
  EXPECT_EQ(MosaicCursorIndex(3), 0);

  // The rows give ChooseCaptureCursor's precedence: the selected element's tracker wins, then an
  // element under the pointer. After that comes the selection's index, which counts only with a
  // selection, no rubber band and an index other than -1. Every other case falls back to the
  // default cursor.
  struct Row {
    const char* name;
    bool tracker, under;
    int index;
    bool rubber, selection;
    CaptureCursor cursor;
  } rows[] = {
      {"selected element's tracker first", true, true, 8, false, true, CaptureCursor::kElementTracker},
      {"element under the pointer: hand", false, true, 8, false, true, CaptureCursor::kHand},
      {"selection handle", false, false, 2, false, true, CaptureCursor::kSelection},
      {"no selection yet", false, false, 8, false, false, CaptureCursor::kDefault},
      {"while the rubber band is drawn", false, false, 2, true, true, CaptureCursor::kDefault},
      {"selection sets none", false, false, -1, false, true, CaptureCursor::kDefault},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ChooseCaptureCursor(r.tracker, r.under, r.index, r.rubber, r.selection), r.cursor);
  }
}

TEST(FileNames, AutoSaveAndSaveDialog) {
  // Date and time follow the prefix as yyyyMMddHHmmss. The literal is split after the last hex
  // escape so that the digits after it are not read as more hex digits of that escape.
  EXPECT_EQ(CaptureFileName({2026, 12, 13, 23, 5, 9}), "Zenqo\xE6\x88\xAA\xE5\x9B\xBE" "20261213230509.png");
  // A three-digit year is padded with a space to four places, while month through second stay
  // zero-padded to two. So 999, 1, 2, 3, 4, 5 gives " 999" followed by 0102030405.
  EXPECT_EQ(CaptureFileName({999, 1, 2, 3, 4, 5}), "Zenqo\xE6\x88\xAA\xE5\x9B\xBE" " 999010203" "0405.png");
  // AutoSavePath joins the folder and the name with one backslash.
  EXPECT_EQ(AutoSavePath("C:\\shots", "a.png"), "C:\\shots\\a.png");
  // FolderOfPath keeps what precedes the last backslash and returns an empty string when there is
  // none. Non-ASCII folder names come back unchanged.
  EXPECT_EQ(FolderOfPath(u"C:\\a\\b.png"), u"C:\\a");
  EXPECT_EQ(FolderOfPath(u"b.png"), u"");
  EXPECT_EQ(FolderOfPath(u"\u6377\u5f84\\x.jpg"), u"\u6377\u5f84");
}

// AccessMatches accepts only the whole expected value, byte for byte. It refuses a null pointer,
// an empty string, a prefix, a longer string, one changed byte and a change of case.
TEST(Access, ExactBytesOnly) {
  const std::string_view expected = "zenqo-capture-v01";
  struct Row {
    const char* name;
    const char* given;
    bool ok;
  } rows[] = {
      {"exact", "zenqo-capture-v01", true},   {"null", nullptr, false},
      {"empty", "", false},                   {"prefix", "zenqo-capture-v0", false},
      {"longer", "zenqo-capture-v011", false}, {"one byte off", "zenqo-capture-v02", false},
      {"case", "Zenqo-capture-v01", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(AccessMatches(r.given, expected), r.ok);
  }
}

// Without access the answer is kRefuse even while a capture is on screen. With access, a visible
// window is left as it is, a hidden running capture is shown again, and a hidden stopped one
// starts fresh.
TEST(StartDecision, Table) {
  struct Row {
    bool access, visible, running;
    StartAction action;
  } rows[] = {
      {false, true, true, StartAction::kRefuse},    {true, true, true, StartAction::kAlreadyOnScreen},
      {true, false, true, StartAction::kReshow},    {true, false, false, StartAction::kFresh},
  };
  for (const Row& r : rows)
    EXPECT_EQ(DecideStart(r.access, r.visible, r.running), r.action) << r.access << r.visible << r.running;
}

// Advance takes a status and one event and returns the next status plus an action. Each step's
// result is fed into the next, starting from a default-constructed CaptureStatus.
TEST(CaptureStates, FromStartToEnd) {
  // Step holds the event and what must hold after it: phase, action, and the running and selection
  // flags.
  struct Step {
    CaptureEvent event;
    CapturePhase phase;
    CaptureAction action;
    bool running, selection;
  };
  // In these rows, a first step back drops the selection and a second one ends the capture. Finish
  // does nothing without a selection or after the end. Cancel ends from the selected phase. A
  // failed window returns to idle with running cleared, so a new start works. A start while
  // choosing changes nothing.
  struct Row {
    const char* name;
    std::vector<Step> steps;
  } rows[] = {
      {"select, drop it, end with a second right click",
       {{CaptureEvent::kStart, CapturePhase::kStarting, CaptureAction::kNone, true, false},
        {CaptureEvent::kWindowShown, CapturePhase::kChoosing, CaptureAction::kNone, true, false},
        {CaptureEvent::kRubberBandDown, CapturePhase::kRubberBand, CaptureAction::kNone, true, true},
        {CaptureEvent::kRubberBandUp, CapturePhase::kSelected, CaptureAction::kNone, true, true},
        {CaptureEvent::kStepBack, CapturePhase::kChoosing, CaptureAction::kDropSelection, true, false},
        {CaptureEvent::kStepBack, CapturePhase::kEnded, CaptureAction::kEnd, false, false}}},
      {"finish needs a selection",
       {{CaptureEvent::kStart, CapturePhase::kStarting, CaptureAction::kNone, true, false},
        {CaptureEvent::kWindowShown, CapturePhase::kChoosing, CaptureAction::kNone, true, false},
        {CaptureEvent::kFinish, CapturePhase::kChoosing, CaptureAction::kNone, true, false},
        {CaptureEvent::kRubberBandDown, CapturePhase::kRubberBand, CaptureAction::kNone, true, true},
        {CaptureEvent::kRubberBandUp, CapturePhase::kSelected, CaptureAction::kNone, true, true},
        {CaptureEvent::kFinish, CapturePhase::kEnded, CaptureAction::kFinishAndNotify, false, false},
        {CaptureEvent::kFinish, CapturePhase::kEnded, CaptureAction::kNone, false, false},
        {CaptureEvent::kStart, CapturePhase::kStarting, CaptureAction::kNone, true, false}}},
      {"Esc or a close request ends at once",
       {{CaptureEvent::kStart, CapturePhase::kStarting, CaptureAction::kNone, true, false},
        {CaptureEvent::kWindowShown, CapturePhase::kChoosing, CaptureAction::kNone, true, false},
        {CaptureEvent::kRubberBandDown, CapturePhase::kRubberBand, CaptureAction::kNone, true, true},
        {CaptureEvent::kRubberBandUp, CapturePhase::kSelected, CaptureAction::kNone, true, true},
        {CaptureEvent::kCancel, CapturePhase::kEnded, CaptureAction::kEnd, false, false},
        {CaptureEvent::kStepBack, CapturePhase::kEnded, CaptureAction::kNone, false, false}}},
      {"a window that cannot be made leaves no stuck capture",
       {{CaptureEvent::kStart, CapturePhase::kStarting, CaptureAction::kNone, true, false},
        {CaptureEvent::kWindowFailed, CapturePhase::kIdle, CaptureAction::kNone, false, false},
        {CaptureEvent::kStart, CapturePhase::kStarting, CaptureAction::kNone, true, false}}},
      {"a start while on screen changes nothing",
       {{CaptureEvent::kStart, CapturePhase::kStarting, CaptureAction::kNone, true, false},
        {CaptureEvent::kWindowShown, CapturePhase::kChoosing, CaptureAction::kNone, true, false},
        {CaptureEvent::kStart, CapturePhase::kChoosing, CaptureAction::kNone, true, false}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CaptureStatus s;
    int i = 0;
    for (const Step& st : r.steps) {
      // The step index is added to the trace so that a failure names both the row and the step.
      SCOPED_TRACE(i++);
      const CaptureStep next = Advance(s, st.event);
      EXPECT_EQ(next.next.phase, st.phase);
      EXPECT_EQ(next.action, st.action);
      EXPECT_EQ(next.next.running, st.running);
      EXPECT_EQ(next.next.hasSelection, st.selection);
      // The rubber-band flag may be set only in the rubber-band phase; this is checked after every
      // step of every row.
      EXPECT_FALSE(next.next.rubberBand && next.next.phase != CapturePhase::kRubberBand);
      // Carrying the returned status forward lets later events see earlier ones, which is how a
      // second step back ends the capture.
      s = next.next;
    }
  }
}

// ClassifyLoopKey takes the virtual-key code, whether Ctrl is down, whether the message is for the
// capture window and whether a selection exists. 0x1B, 0x0D and 0x25 are the Windows codes for
// Esc, Enter and Left arrow.
TEST(LoopKeys, Table) {
  struct Row {
    const char* name;
    int vk;
    bool ctrl, forCapture, selection;
    LoopKey key;
  } rows[] = {
      {"Esc anywhere", 0x1B, false, false, false, LoopKey::kPostClose},
      {"Enter on the capture window", 0x0D, false, true, false, LoopKey::kCommitAndFinish},
      {"Enter in the text box", 0x0D, false, false, true, LoopKey::kArrowHandler},
      {"Ctrl+Z", 'Z', true, true, false, LoopKey::kClickUndo},
      {"Z alone", 'Z', false, true, true, LoopKey::kNothing},
      {"Ctrl+S with a selection", 'S', true, true, true, LoopKey::kClickSave},
      {"Ctrl+S without one", 'S', true, true, false, LoopKey::kNothing},
      {"arrow key", 0x25, false, true, true, LoopKey::kArrowHandler},
      {"a letter", 'A', false, true, true, LoopKey::kArrowHandler},
  };
  // Esc closes even off the capture window. Enter commits only on the capture window and elsewhere
  // goes to the arrow handler, like arrows and letters. Ctrl+Z undoes even without a selection,
  // Ctrl+S saves only with one, and Z alone does nothing.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ClassifyLoopKey(r.vk, r.ctrl, r.forCapture, r.selection), r.key);
  }
}

// ScaleFor(true) doubles every value of ScaleFor(false): the gap goes from 5 to 10, the magnifier
// from 118 x 148 to 236 x 296, and the minimum text box from 35 x 35 to 70 x 70.
TEST(Scale, HighDpiDoublesOnce) {
  const ScaleSettings one = ScaleFor(false), two = ScaleFor(true);
  EXPECT_EQ(one.scale, 1);
  EXPECT_EQ(one.gap, 5);
  EXPECT_EQ(one.magnifier, (Size{118, 148}));
  EXPECT_EQ(one.textBoxMin, (Size{35, 35}));
  EXPECT_EQ(two.scale, 2);
  EXPECT_EQ(two.gap, 10);
  EXPECT_EQ(two.magnifier, (Size{236, 296}));
  EXPECT_EQ(two.textBoxMin, (Size{70, 70}));
  // A second call still gives 236 x 296, not 472 x 592, so the doubling is not applied again on
  // repeated calls.
  EXPECT_EQ(ScaleFor(true).magnifier, two.magnifier) << "asking twice keeps the frame image's size";
}

// Texts are compared as exact UTF-8 byte sequences, so any change of encoding or character fails
// here.
TEST(Texts, ByteForByte) {
  EXPECT_EQ(std::string(texts::kTextFont), "\xE5\xAE\x8B\xE4\xBD\x93");
  EXPECT_EQ(std::string(texts::kSaveTitle), "\xE5\x8F\xA6\xE5\xAD\x98\xE4\xB8\xBA");
  EXPECT_EQ(std::string(ToolTipFor("mosaic")), "\xE9\xA9\xAC\xE8\xB5\x9B\xE5\x85\x8B\xE5\xB7\xA5\xE5\x85\xB7");
  EXPECT_EQ(std::string(ToolTipFor("undo")), "\xE6\x92\xA4\xE9\x94\x80");
  // ToolTipFor gives null for a control without a tooltip; the loop then requires a tooltip for
  // each first-row button.
  EXPECT_EQ(ToolTipFor("slider"), nullptr);
  for (const char* b : FirstRowButtons()) EXPECT_NE(ToolTipFor(b), nullptr) << b;
  // Window class names are compared as exact strings.
  EXPECT_STREQ(texts::kWindowClass, "OttelCapture");
  EXPECT_STREQ(texts::kFrameWindowClass, "KelvraGUI");
}

}  // namespace
}  // namespace zc::core
