#pragma once
// The window's decisions that need no window: the contact listing, the
// searching label, when a category switch or a scroll starts a request, and
// which category or row the keys move to.
#include <cstddef>
#include <string>
#include <vector>

#include "core/account_context.h"
#include "core/results.h"

namespace findwell {

// One row of the contact list: a header ("成员"/"群聊") or a contact/group chat.
struct ContactListEntry {
  bool is_header = false;
  std::string header_text;
  MemberResult member;
};
// Contacts (with the "成员" header when there is at least one), then the
// matching group chats by tid (with the "群聊" header when there is at least one).
std::vector<ContactListEntry> BuildContactListing(const MemberPage& contacts, const GroupChatMap& chats);

// Number of UTF-8 code points (an invalid byte counts as one).
size_t Utf8Length(const std::string& s);
// The first n code points of s.
std::string Utf8Prefix(const std::string& s, size_t n);

// "正在搜索关于“<text, first 15 characters + "..." when longer>”的<category name>".
std::string SearchingLabel(const std::string& text_utf8, int category);

// Whether switching to a category must search again: its last keyword differs
// from the box's text, or its list is empty.
bool SwitchNeedsSearch(const std::string& controller_keyword, const std::string& current_text,
                       int list_rows);

// The offset to load when a list is scrolled, or -1: never for contacts; only
// within 20 px of the end and while fewer rows than the total are shown.
int NextPageOffset(int category, int rows, int total, int scroll_range, int scroll_pos);

// The category Tab selects next (0->1->..->5->0); any other index gives 1.
int NextCategory(int category);

// Category index in 0..5 (anything else 0).
int NormalizeCategory(int category);

// Up in a list: whether the focus goes back to the search edit (empty list, or
// the selection at the first row: row 1 on contacts since row 0 is a header).
bool UpReturnsToEdit(int category, int rows, int selected);

// Down from the edit, the tab layout or the option.
enum class DownTarget { kOption, kListKeepSelection, kListSelectFirst };
DownTarget DownFrom(int rows, int selected);
// The row Down selects first: 1 on contacts, 0 elsewhere.
int FirstRowIndex(int category);

// The pending keyword of the search timer: the last text typed, taken once by
// the next tick.
class PendingKeyword {
 public:
  void Set(const std::string& text) { text_ = text; }
  // The keyword to search for now ("" when nothing is pending); empties it.
  std::string Take() {
    std::string t;
    t.swap(text_);
    return t;
  }
  bool Empty() const { return text_.empty(); }

 private:
  std::string text_;
};

}  // namespace findwell
