#pragma once
// What a screen reader is told about a kit control: its role, name, states
// and default action, worked out from plain facts about the control. The
// window glue gathers the facts and serves the answer through MSAA; the
// numbers are MSAA's own role and state values, so the mapping stays
// portable and testable without a screen.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skinkit::core {

// MSAA role numbers (ROLE_SYSTEM_*); exchanged with clients: never renumber.
enum AccRole : long {
  kRoleScrollBar = 0x03,
  kRoleClient = 0x0A,
  kRoleMenuPopup = 0x0B,
  kRoleMenuItem = 0x0C,
  kRolePane = 0x10,
  kRoleGrouping = 0x14,
  kRoleToolBar = 0x16,
  kRoleLink = 0x1E,
  kRoleList = 0x21,
  kRoleListItem = 0x22,
  kRolePageTab = 0x25,
  kRoleGraphic = 0x28,
  kRoleStaticText = 0x29,
  kRoleText = 0x2A,
  kRolePushButton = 0x2B,
  kRoleCheckButton = 0x2C,
  kRoleRadioButton = 0x2D,
  kRoleComboBox = 0x2E,
  kRoleProgressBar = 0x30,
  kRoleSlider = 0x33,
  kRoleAnimation = 0x36,
  kRolePageTabList = 0x3C,
};

// MSAA state bits (STATE_SYSTEM_*); exchanged with clients: never renumber.
enum AccState : uint32_t {
  kStateUnavailable = 0x1,
  kStateSelected = 0x2,
  kStateFocused = 0x4,
  kStatePressed = 0x8,
  kStateChecked = 0x10,
  kStateReadOnly = 0x40,
  kStateHotTracked = 0x80,
  kStateAnimated = 0x4000,
  kStateInvisible = 0x8000,
  kStateOffscreen = 0x10000,
  kStateFocusable = 0x100000,
  kStateSelectable = 0x200000,
  kStateProtected = 0x20000000,
};

// The kinds of kit control the mapping knows.
enum class AccKind {
  Plain,        // a bare rectangle (background, decoration)
  Label,        // static text
  Button,
  Option,       // two-state button; `grouped` when it belongs to a group
  CheckBox,
  Picture,      // still or animated picture
  Progress,
  Slider,
  Edit,         // a native edit window: it answers for itself
  Container,    // arranges others
  List,
  ListRow,
  Combo,
  MenuItem,
};

// Plain facts about one control, gathered on its window's thread.
struct AccFacts {
  AccKind kind = AccKind::Plain;
  std::wstring text;        // as written (may hold label markup)
  bool markup = false;      // text is label markup
  std::wstring tooltip;
  std::wstring accName;     // skin attribute "accname"
  std::wstring accRole;     // skin attribute "accrole" (see RoleFromName)
  std::wstring rowText;     // list rows: their visible texts in order, already joined
  bool grouped = false;     // an option inside a group
  bool shown = true;        // the control and its ancestors are visible
  bool clipped = false;     // nothing of it is inside the window or a non-scrolling parent
  bool scrolledOut = false; // outside the view of a scrolling parent
  bool enabled = true;
  bool focusable = false;
  bool focused = false;
  bool selected = false;    // options, rows
  bool selectable = false;  // an item of a list the kit does not build (a thumbnail): as a row
  bool checked = false;     // check boxes; rows holding a single check box
  bool checkable = false;   // rows holding a single check box
  bool hot = false;
  bool playing = false;     // animated pictures
  bool readOnly = false;    // progress bars
};

struct AccDescription {
  bool exposed = false;   // appears as an object of its own
  bool flatten = false;   // not exposed, but its children are (arranging containers)
  long role = kRoleClient;
  std::wstring name;
  std::wstring description;  // the tooltip when the name came from elsewhere
  uint32_t state = 0;
  std::wstring defaultAction;  // empty: none
  bool listed = false;    // counted among its parent's children (exposed and not invisible)
};

// Role number for an "accrole" value ("pushbutton", "checkbutton",
// "radiobutton", "pagetab", "pagetablist", "statictext", "graphic", "list",
// "listitem", "grouping", "toolbar", "pane", "menuitem", "link", "text",
// "progressbar", "slider", "combobox"); 0 when unknown.
long RoleFromName(std::wstring_view name);

// The accessible name: visible text without markup; else the tooltip; else
// the "accname" attribute. Runs of white space become one space. A combo's
// text is its value, so a combo is named by its tooltip or attribute.
std::wstring AccessibleName(const AccFacts& facts);

// Role, name, states and default action of one control.
AccDescription Describe(const AccFacts& facts);

// A list row's name from its visible texts in order (markup removed, empty
// ones skipped, joined by a space).
std::wstring JoinRowTexts(const std::vector<std::wstring>& texts, const std::vector<bool>& markup);

// Spatial navigation among siblings: the index of the nearest rectangle in
// direction dir from rects[from], or -1. Directions are MSAA's NAVDIR_UP (1),
// NAVDIR_DOWN (2), NAVDIR_LEFT (3), NAVDIR_RIGHT (4); NAVDIR_NEXT (5) and
// NAVDIR_PREVIOUS (6) step in order.
struct AccRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
int Navigate(const std::vector<AccRect>& rects, int from, long dir);

}  // namespace skinkit::core
