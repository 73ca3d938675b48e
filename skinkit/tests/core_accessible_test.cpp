/*
 * Table-driven tests of the accessibility helpers: how a control's name is chosen from its facts,
 * how row texts are joined, which role, exposure, states and default action each kind of control
 * gets, spatial navigation between rectangles, and role lookup by name. Each row of a table is
 * passed through the function under test and compared with its expected value, with the row's
 * label streamed into the failure message.
 */
#include <gtest/gtest.h>

#include <string>

#include "skinkit/core/accessible.h"

using namespace skinkit::core;

namespace {
// Non-ASCII characters become '?' so wide action strings compare and print readably in gtest
// failure output.
std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += c < 0x80 ? static_cast<char>(c) : '?';
  return s;
}
}  // namespace

// Which text names a control, in order of preference.
TEST(Accessible, NamesComeFromVisibleTextThenTooltipThenAttribute) {
  // The name is taken from the first non-blank source in field order: text (markup removed only
  // when markup is set, white space folded), then row text, then tooltip, then the name attribute.
  struct Case {
    const char* what;
    const wchar_t* text;
    bool markup;
    const wchar_t* rowText;
    const wchar_t* tooltip;
    const wchar_t* accName;
    const wchar_t* want;
  } cases[] = {
      {"plain text", L"OK", false, L"", L"tip", L"attr", L"OK"},
      {"markup is removed", L"<f 1><c #FF36C36F>Done</c></f> now", true, L"", L"", L"", L"Done now"},
      {"markup kept when not shown as markup", L"<b>x</b>", false, L"", L"", L"", L"<b>x</b>"},
      {"line breaks read as one line", L"two<n>lines", true, L"", L"", L"", L"two lines"},
      {"white space is folded", L"  a \t\n b  ", false, L"", L"", L"", L"a b"},
      {"row texts when no own text", L"", false, L"subject owner 10:00", L"tip", L"", L"subject owner 10:00"},
      {"tooltip when no text", L"", false, L"", L"Next", L"attr", L"Next"},
      {"blank text falls through", L"   ", false, L"", L"", L"Close", L"Close"},
      {"markup that shows nothing falls through", L"<b></b>", true, L"", L"Prev", L"", L"Prev"},
      {"nothing at all", L"", false, L"", L"", L"", L""},
  };
  // Every case uses a button, so only the name sources differ between rows.
  for (const Case& c : cases) {
    AccFacts f;
    f.kind = AccKind::Button;
    f.text = c.text;
    f.markup = c.markup;
    f.rowText = c.rowText;
    f.tooltip = c.tooltip;
    f.accName = c.accName;
    EXPECT_EQ(AccessibleName(f), c.want) << c.what;
  }
  // A combo shows its value, which is not what it is called.
  AccFacts combo;
  // For a combo the shown text is ignored: only the name attribute counts, and without it the name
  // is empty.
  combo.kind = AccKind::Combo;
  combo.text = L"12pt";
  combo.accName = L"Text size";
  EXPECT_EQ(AccessibleName(combo), L"Text size");
  combo.accName.clear();
  EXPECT_EQ(AccessibleName(combo), L"") << "a combo without a name has none";
}

TEST(Accessible, RowTextsJoinInOrderWithoutMarkup) {
  // The flags run parallel to the texts, so only the first text has its markup removed; blank
  // entries are skipped and the rest are joined with single spaces.
  EXPECT_EQ(JoinRowTexts({L"<b>Weekly report</b>", L"", L"Zhang San", L"  ", L"10:00"}, {true, false, false, false, false}),
            L"Weekly report Zhang San 10:00");
  EXPECT_EQ(JoinRowTexts({}, {}), L"");
}

// Role, exposure, states and default action per kind of control.
TEST(Accessible, RolesStatesAndActionsByKind) {
  struct Case {
    const char* what;
    AccFacts facts;
    long role;
    bool exposed;
    bool flatten;
    uint32_t state;
    const wchar_t* action;
  };
  // Every case starts with visible text "x", so a control has a name unless its tweak clears the
  // text; the generic lambda lets each row adjust any fields.
  auto make = [](AccKind kind, auto&& tweak) {
    AccFacts f;
    f.kind = kind;
    f.text = L"x";
    tweak(f);
    return f;
  };
  auto none = [](AccFacts&) {};
  // Rows show that a role name in accRole overrides the kind's role, an unknown name leaves it
  // unchanged, and an empty label, plain control or arranging container is hidden unless a
  // tooltip, role or name gives it meaning.
  Case cases[] = {
      {"button", make(AccKind::Button, [](AccFacts& f) { f.focusable = true; }), kRolePushButton, true, false,
       kStateFocusable, L"Press"},
      {"focused hot button", make(AccKind::Button, [](AccFacts& f) { f.focusable = f.focused = f.hot = true; }),
       kRolePushButton, true, false, kStateFocusable | kStateFocused | kStateHotTracked, L"Press"},
      {"disabled button", make(AccKind::Button, [](AccFacts& f) { f.enabled = false; }), kRolePushButton, true, false,
       kStateUnavailable, L"Press"},
      {"hidden button", make(AccKind::Button, [](AccFacts& f) { f.shown = false; }), kRolePushButton, true, false,
       kStateInvisible, L"Press"},
      {"clipped button", make(AccKind::Button, [](AccFacts& f) { f.clipped = true; }), kRolePushButton, true, false,
       kStateInvisible, L"Press"},
      {"check box ticked", make(AccKind::CheckBox, [](AccFacts& f) { f.checked = true; }), kRoleCheckButton, true,
       false, kStateChecked, L"Uncheck"},
      {"check box clear", make(AccKind::CheckBox, none), kRoleCheckButton, true, false, 0, L"Check"},
      {"option without group toggles", make(AccKind::Option, [](AccFacts& f) { f.checked = true; }),
       kRoleCheckButton, true, false, kStateChecked, L"Uncheck"},
      {"option in a group", make(AccKind::Option, [](AccFacts& f) { f.grouped = f.selected = true; }),
       kRoleRadioButton, true, false, kStateSelectable | kStateChecked, L"Select"},
      {"option switching pages",
       make(AccKind::Option, [](AccFacts& f) { f.grouped = f.selected = true; f.accRole = L"PageTab"; }),
       kRolePageTab, true, false, kStateSelectable | kStateSelected, L"Select"},
      {"label", make(AccKind::Label, none), kRoleStaticText, true, false, 0, L""},
      {"empty label is decoration", make(AccKind::Label, [](AccFacts& f) { f.text.clear(); }), kRoleStaticText, false,
       false, 0, L""},
      {"plain control is decoration", make(AccKind::Plain, [](AccFacts& f) { f.text.clear(); }), kRoleGraphic, false,
       false, 0, L""},
      {"plain control with a tooltip", make(AccKind::Plain, [](AccFacts& f) { f.text.clear(); f.tooltip = L"t"; }),
       kRoleGraphic, true, false, 0, L""},
      {"playing picture", make(AccKind::Picture, [](AccFacts& f) { f.text.clear(); f.playing = true; }), kRoleGraphic,
       true, false, kStateAnimated, L""},
      {"progress", make(AccKind::Progress, [](AccFacts& f) { f.readOnly = true; }), kRoleProgressBar, true, false,
       kStateReadOnly, L""},
      {"slider", make(AccKind::Slider, none), kRoleSlider, true, false, 0, L""},
      {"arranging container flattens", make(AccKind::Container, [](AccFacts& f) { f.text.clear(); }), kRoleGrouping,
       false, true, 0, L""},
      {"container with a role", make(AccKind::Container, [](AccFacts& f) { f.accRole = L"list"; }), kRoleList, true,
       false, 0, L""},
      {"container with a name", make(AccKind::Container, [](AccFacts& f) { f.accName = L"Items"; }), kRoleGrouping,
       true, false, 0, L""},
      {"list", make(AccKind::List, [](AccFacts& f) { f.focusable = true; }), kRoleList, true, false, kStateFocusable,
       L""},
      {"selected row", make(AccKind::ListRow, [](AccFacts& f) { f.selected = f.focusable = true; }), kRoleListItem,
       true, false, kStateSelectable | kStateSelected | kStateFocusable, L"Click"},
      {"row scrolled out of view", make(AccKind::ListRow, [](AccFacts& f) { f.scrolledOut = true; }), kRoleListItem,
       true, false, kStateSelectable | kStateOffscreen, L"Click"},
      {"row holding a ticked check box", make(AccKind::ListRow, [](AccFacts& f) { f.checkable = f.checked = true; }),
       kRoleListItem, true, false, kStateSelectable | kStateChecked, L"Uncheck"},
      {"container row holding a check box",
       make(AccKind::Container, [](AccFacts& f) { f.accRole = L"listitem"; f.checkable = true; }), kRoleListItem, true,
       false, 0, L"Check"},
      {"selected item of a component's own list",
       make(AccKind::Picture, [](AccFacts& f) { f.accRole = L"listitem"; f.selectable = f.selected = true; }),
       kRoleListItem, true, false, kStateSelectable | kStateSelected, L"Click"},
      {"combo", make(AccKind::Combo, none), kRoleComboBox, true, false, 0, L"Open"},
      {"menu item", make(AccKind::MenuItem, none), kRoleMenuItem, true, false, 0, L"Execute"},
      {"unknown role name keeps the kind's", make(AccKind::Button, [](AccFacts& f) { f.accRole = L"banana"; }),
       kRolePushButton, true, false, 0, L"Press"},
  };
  for (const Case& c : cases) {
    AccDescription d = Describe(c.facts);
    EXPECT_EQ(d.role, c.role) << c.what;
    EXPECT_EQ(d.exposed, c.exposed) << c.what;
    EXPECT_EQ(d.flatten, c.flatten) << c.what;
    // The state is printed in hex so a mismatch shows which flag bits differ.
    EXPECT_EQ(d.state, c.state) << c.what << " state 0x" << std::hex << d.state;
    EXPECT_EQ(Narrow(d.defaultAction), Narrow(c.action)) << c.what;
    // Rather than a column of its own, listed is checked as following from the other two: exposed
    // and not invisible.
    EXPECT_EQ(d.listed, c.exposed && !(c.state & kStateInvisible)) << c.what;
  }
}

// While the text names the button, the tooltip serves as its description; once the tooltip has to
// serve as the name, the description is empty, so the same words are not read twice.
TEST(Accessible, TooltipBecomesTheDescriptionWhenTheNameIsTheText) {
  AccFacts f;
  f.kind = AccKind::Button;
  f.text = L"Save";
  f.tooltip = L"Save the picture";
  EXPECT_EQ(Describe(f).description, L"Save the picture");
  f.text.clear();
  EXPECT_EQ(Describe(f).name, L"Save the picture");
  EXPECT_EQ(Describe(f).description, L"");
}

TEST(Accessible, SpatialNavigationPicksTheNearestInDirection) {
  //  [0] [1] [2]
  //  [3]     [4]
  std::vector<AccRect> r = {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}, {0, 20, 10, 30}, {40, 20, 50, 30}};
  struct Case {
    int from;
    long dir;
    int want;
  } cases[] = {
      {0, 4, 1}, {1, 4, 2}, {2, 4, -1}, {2, 3, 1}, {0, 2, 3}, {3, 1, 0}, {4, 1, 2}, {3, 4, 4},
      {1, 2, 3},  // nothing straight below: the nearest below
      {0, 5, 1}, {4, 5, -1}, {0, 6, -1}, {3, 6, 2}, {0, 7, -1}, {9, 4, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Navigate(r, c.from, c.dir), c.want) << c.from << " dir " << c.dir;
}

TEST(Accessible, RoleNamesAreCaseBlind) {
  // Lookup ignores case but not spacing; an empty or unknown name gives 0.
  EXPECT_EQ(RoleFromName(L"ListItem"), kRoleListItem);
  EXPECT_EQ(RoleFromName(L"pagetab"), kRolePageTab);
  EXPECT_EQ(RoleFromName(L""), 0);
  EXPECT_EQ(RoleFromName(L"page tab"), 0);
}
