/*
 * Works out what a screen reader is told about one kit control, and finds which sibling to move to
 * for spatial navigation. Describe is the entry point. It takes the role from the skin's "accrole"
 * value when RoleFromName knows it, else from the control kind. It takes the name from
 * AccessibleName and derives visibility, exposure, state bits and the default action from the same
 * facts. JoinRowTexts builds the joined row text that AccessibleName later falls back on for list
 * rows. Every text passes through Squeeze, so names and descriptions are single-line. The
 * functions keep no state between calls.
 */
#include "skinkit/core/accessible.h"

#include <cwctype>
#include <limits>

#include "skinkit/core/markup.h"

namespace skinkit::core {

namespace {

// Case-insensitive comparison through towlower, used to match "accrole" values. Lengths must match
// first, so "PushButton" equals "pushbutton" but "pushbutton " does not.
bool IEqualsAscii(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

// Trims and folds runs of white space (line breaks of wrapped or <n> text)
// into one space: a name is read as one line.
std::wstring Squeeze(std::wstring_view s) {
  std::wstring out;
  // `space` marks a pending gap and is set only after something has been written. Leading white
  // space is therefore dropped, and trailing white space never emits its space: "  Play\n  now "
  // becomes "Play now".
  bool space = false;
  for (wchar_t c : s) {
    if (std::iswspace(c)) {
      space = !out.empty();
      continue;
    }
    if (space) out += L' ';
    space = false;
    out += c;
  }
  return out;
}

// Markup is stripped before squeezing, so tags never reach the name.
std::wstring Visible(const std::wstring& text, bool markup) {
  return Squeeze(markup ? StripMarkup(text) : std::wstring_view(text));
}

// Role from the kind alone; an option counts as a radio button only inside a group. A kind value
// outside the switch falls back to the client role.
long KindRole(const AccFacts& f) {
  switch (f.kind) {
    case AccKind::Plain: return kRoleGraphic;
    case AccKind::Label: return kRoleStaticText;
    case AccKind::Button: return kRolePushButton;
    case AccKind::Option: return f.grouped ? kRoleRadioButton : kRoleCheckButton;
    case AccKind::CheckBox: return kRoleCheckButton;
    case AccKind::Picture: return kRoleGraphic;
    case AccKind::Progress: return kRoleProgressBar;
    case AccKind::Slider: return kRoleSlider;
    case AccKind::Edit: return kRoleText;
    case AccKind::Container: return kRoleGrouping;
    case AccKind::List: return kRoleList;
    case AccKind::ListRow: return kRoleListItem;
    case AccKind::Combo: return kRoleComboBox;
    case AccKind::MenuItem: return kRoleMenuItem;
  }
  return kRoleClient;
}

}  // namespace

long RoleFromName(std::wstring_view name) {
  static const struct {
    const wchar_t* name;
    long role;
  } kRoles[] = {
      {L"pushbutton", kRolePushButton}, {L"checkbutton", kRoleCheckButton}, {L"radiobutton", kRoleRadioButton},
      {L"pagetab", kRolePageTab},       {L"pagetablist", kRolePageTabList}, {L"statictext", kRoleStaticText},
      {L"graphic", kRoleGraphic},       {L"list", kRoleList},               {L"listitem", kRoleListItem},
      {L"grouping", kRoleGrouping},     {L"toolbar", kRoleToolBar},         {L"pane", kRolePane},
      {L"menuitem", kRoleMenuItem},     {L"link", kRoleLink},               {L"text", kRoleText},
      {L"progressbar", kRoleProgressBar}, {L"slider", kRoleSlider},         {L"combobox", kRoleComboBox},
  };
  // Linear case-insensitive search. An empty or unknown value gives 0, which Describe reads as no
  // custom role.
  for (const auto& r : kRoles)
    if (IEqualsAscii(name, r.name)) return r.role;
  return 0;
}

std::wstring AccessibleName(const AccFacts& f) {
  // A combo's text is its value (the chosen item), never its name.
  std::wstring name = f.kind == AccKind::Combo ? std::wstring() : Visible(f.text, f.markup);
  // Fallback order is text, then row texts, then tooltip, then "accname"; the first non-empty one
  // after squeezing wins.
  if (name.empty()) name = Squeeze(f.rowText);
  if (name.empty()) name = Squeeze(f.tooltip);
  if (name.empty()) name = Squeeze(f.accName);
  return name;
}

std::wstring JoinRowTexts(const std::vector<std::wstring>& texts, const std::vector<bool>& markup) {
  std::wstring out;
  for (size_t i = 0; i < texts.size(); ++i) {
    // Entries beyond the end of the markup vector are read as plain text. Empty texts are skipped,
    // so {"Song", "", "3:20"} gives "Song 3:20" with no double space.
    std::wstring t = Visible(texts[i], i < markup.size() && markup[i]);
    if (t.empty()) continue;
    if (!out.empty()) out += L' ';
    out += t;
  }
  return out;
}

AccDescription Describe(const AccFacts& f) {
  AccDescription d;
  long custom = f.accRole.empty() ? 0 : RoleFromName(f.accRole);
  d.role = custom ? custom : KindRole(f);
  d.name = AccessibleName(f);
  std::wstring tip = Squeeze(f.tooltip);
  // If the name itself came from the tooltip the two are equal, so the description stays empty
  // rather than repeating it.
  if (!tip.empty() && tip != d.name) d.description = tip;

  switch (f.kind) {
    case AccKind::Container:
      // Containers only arrange their children unless the skin gives them a
      // role or a name of their own.
      d.exposed = custom != 0 || !Squeeze(f.accName).empty() || !tip.empty();
      d.flatten = !d.exposed;
      break;
    case AccKind::Plain:
    case AccKind::Label:
      // Decoration and empty text say nothing to a listener.
      d.exposed = custom != 0 || !d.name.empty();
      break;
    default:
      d.exposed = true;
      break;
  }

  uint32_t s = 0;
  if (!f.enabled) s |= kStateUnavailable;
  if (!f.shown || f.clipped) s |= kStateInvisible;
  if (f.scrolledOut) s |= kStateOffscreen;
  if (f.focusable) s |= kStateFocusable;
  if (f.focused) s |= kStateFocused;
  if (f.hot) s |= kStateHotTracked;
  if (f.playing) s |= kStateAnimated;
  if (f.readOnly) s |= kStateReadOnly;

  // Ungrouped options and checkable rows behave like check boxes. Grouped options take the first
  // branch below, so they never reach the toggle branch.
  bool toggles = f.kind == AccKind::CheckBox || (f.kind == AccKind::Option && !f.grouped) || f.checkable;
  if (f.kind == AccKind::Option && f.grouped) {
    s |= kStateSelectable;
    // A selected grouped option reports Selected when the skin calls it a page tab, otherwise
    // Checked.
    if (f.selected) s |= d.role == kRolePageTab ? kStateSelected : kStateChecked;
    d.defaultAction = L"Select";
  } else if (toggles) {
    if (f.checked) s |= kStateChecked;
    d.defaultAction = f.checked ? L"Uncheck" : L"Check";
  }
  if (f.kind == AccKind::ListRow || f.selectable) {
    s |= kStateSelectable;
    if (f.selected) s |= kStateSelected;
    // Rows holding a check box keep the Check/Uncheck action set by the toggle branch.
    if (!f.checkable) d.defaultAction = L"Click";
  }
  // This runs last, so these kinds' actions override anything set above.
  switch (f.kind) {
    case AccKind::Button: d.defaultAction = L"Press"; break;
    case AccKind::Combo: d.defaultAction = L"Open"; break;
    case AccKind::MenuItem: d.defaultAction = L"Execute"; break;
    default: break;
  }
  d.state = s;
  // Invisible controls are still described but are not counted among their parent's children.
  d.listed = d.exposed && !(s & kStateInvisible);
  return d;
}

int Navigate(const std::vector<AccRect>& rects, int from, long dir) {
  int n = static_cast<int>(rects.size());
  if (from < 0 || from >= n) return -1;
  // Next and previous ignore geometry; previous from index 0 yields -1, the same as "none".
  if (dir == 5) return from + 1 < n ? from + 1 : -1;
  if (dir == 6) return from - 1;
  if (dir < 1 || dir > 4) return -1;
  const AccRect& a = rects[from];
  long long best = std::numeric_limits<long long>::max();
  int found = -1;
  for (int i = 0; i < n; ++i) {
    if (i == from) continue;
    const AccRect& b = rects[i];
    // The candidate lies wholly beyond the edge we move across; distance is
    // the gap along the move plus the offset across it (so a control straight
    // ahead beats one diagonally nearer).
    long long along, across;
    auto gap = [](int lo1, int hi1, int lo2, int hi2) -> long long {
      if (hi1 <= lo2) return static_cast<long long>(lo2) - hi1;
      if (hi2 <= lo1) return static_cast<long long>(lo1) - hi2;
      return 0;
    };
    // Touching edges count as beyond: a candidate whose bottom equals the current top is above it,
    // with along = 0.
    switch (dir) {
      case 1: if (b.bottom > a.top) continue; along = a.top - b.bottom; across = gap(a.left, a.right, b.left, b.right); break;
      case 2: if (b.top < a.bottom) continue; along = b.top - a.bottom; across = gap(a.left, a.right, b.left, b.right); break;
      case 3: if (b.right > a.left) continue; along = a.left - b.right; across = gap(a.top, a.bottom, b.top, b.bottom); break;
      default: if (b.left < a.right) continue; along = b.left - a.right; across = gap(a.top, a.bottom, b.top, b.bottom); break;
    }
    // Across weighs four times along. Moving down from (0,0,10,10), a box at (0,20,10,30) scores
    // 10 + 0 = 10, while one at (20,12,30,22) scores 2 + 4*10 = 42, so the one straight below
    // wins. Ties keep the lower index, since only a strictly smaller score replaces best.
    long long score = along + 4 * across;
    if (score < best) {
      best = score;
      found = i;
    }
  }
  return found;
}

}  // namespace skinkit::core
