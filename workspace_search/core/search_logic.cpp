#include "core/search_logic.h"

#include "core/endpoints.h"
#include "core/texts.h"
#include "core/utf8.h"

namespace findwell {

std::vector<ContactListEntry> BuildContactListing(const MemberPage& contacts, const GroupChatMap& chats) {
  std::vector<ContactListEntry> rows;
  rows.reserve(contacts.rows.size() + chats.size() + 2);
  auto header = [&rows](const char* text) {
    ContactListEntry e;
    e.is_header = true;
    e.header_text = text;
    rows.push_back(std::move(e));
  };
  if (!contacts.rows.empty()) {
    header(text::kMemberHeader);
    for (const MemberResult& m : contacts.rows) {
      ContactListEntry e;
      e.member = m;
      rows.push_back(std::move(e));
    }
  }
  if (!chats.empty()) {
    header(text::kGroupChatHeader);
    for (const auto& [tid, chat] : chats) {
      ContactListEntry e;
      e.member.name = chat.name;
      e.member.face_url = chat.face_url;
      e.member.tid = chat.tid;
      e.member.group_id = chat.group_id;
      e.member.user_id = 0;
      e.member.cross_company = chat.cross_company;
      rows.push_back(std::move(e));
    }
  }
  return rows;
}

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += Utf8CharLength(s, i)) ++n;
  return n;
}

std::string Utf8Prefix(const std::string& s, size_t n) {
  size_t i = 0;
  for (; i < s.size() && n > 0; --n) i += Utf8CharLength(s, i);
  return s.substr(0, i);
}

std::string SearchingLabel(const std::string& text_utf8, int category) {
  std::string shown = text_utf8;
  if (Utf8Length(text_utf8) > 15) shown = Utf8Prefix(text_utf8, 15) + text::kEllipsis;
  return std::string(text::kSearchingPrefix) + shown + text::kSearchingMiddle +
         text::kCategoryNames[NormalizeCategory(category)];
}

bool SwitchNeedsSearch(const std::string& controller_keyword, const std::string& current_text,
                       int list_rows) {
  return controller_keyword != current_text || list_rows <= 0;
}

int NextPageOffset(int category, int rows, int total, int scroll_range, int scroll_pos) {
  if (category == kKindMember || category < 0 || category >= kCategoryCount) return -1;
  // Compared in 64 bits: range and position come from the scroll bar as they are.
  if (static_cast<int64_t>(scroll_range) - scroll_pos >= 20) return -1;
  if (rows < 0 || rows >= total) return -1;
  return rows;
}

int NormalizeCategory(int category) {
  return category >= 0 && category < kCategoryCount ? category : 0;
}

int NextCategory(int category) { return (NormalizeCategory(category) + 1) % kCategoryCount; }

int FirstRowIndex(int category) { return category == kKindMember ? 1 : 0; }

bool UpReturnsToEdit(int category, int rows, int selected) {
  return rows <= 0 || selected <= FirstRowIndex(category);
}

DownTarget DownFrom(int rows, int selected) {
  if (rows <= 0) return DownTarget::kOption;
  if (selected > 0) return DownTarget::kListKeepSelection;
  return DownTarget::kListSelectFirst;
}

}  // namespace findwell
