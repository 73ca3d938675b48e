/*
 * Defines the row controls of the six result lists and their construction from skin class names.
 * CResultRowUI supplies lookup of named children and recolouring; its Select override calls the
 * base selection, then the subclass's ApplySelectionColours, so text colours follow the selection
 * state. Member rows register with CFaceManager for their whole lifetime and fill their group
 * avatar and face from a cached path, then a probe, and otherwise by requesting the picture; the
 * answer comes back through OnFaceReady. CreateRowControl maps each class name the skin uses to
 * its row type.
 */
#include "win/rows.h"

#include "common/win/text_win.h"
#include "core/account_context.h"
#include "core/texts.h"
#include "win/main_wnd.h"

namespace findwell {

namespace {
std::wstring W(const char* utf8) { return zq::Utf8ToWide(utf8); }
}  // namespace

// Searches only this row's children; null when no child has the name.
skinkit::Control* CResultRowUI::ControlNamed(const wchar_t* name) {
  return skinkit::PaintManager::FindSubControlByName(this, name);
}

// Null also when the named child is not a Label.
skinkit::Label* CResultRowUI::LabelNamed(const wchar_t* name) {
  return dynamic_cast<skinkit::Label*>(ControlNamed(name));
}

void CResultRowUI::Colour(const wchar_t* name, unsigned argb) {
  if (skinkit::Label* l = LabelNamed(name)) {
    l->SetTextColor(argb);
    l->Invalidate();
  }
}

bool CResultRowUI::Select(bool select, bool sendNotify) {
  const bool changed = ListContainerElement::Select(select, sendNotify);
  // Colours follow IsSelected after the base call, so they match the final state even when the
  // base reports no change.
  ApplySelectionColours(IsSelected());
  return changed;
}

// ---- contacts and group chats --------------------------------------------
CMemberListContainerElementUI::CMemberListContainerElementUI() { CFaceManager::Instance().Register(this); }

// Unregistering stops face answers from reaching a destroyed row.
CMemberListContainerElementUI::~CMemberListContainerElementUI() { CFaceManager::Instance().Unregister(this); }

void CMemberListContainerElementUI::SetGroup(int64_t gid) {
  group_id = gid;
  // A row of the account's current group stores the id and shows no organisation avatar.
  if (gid == CAccountContext::Instance().CurrentGroupId()) return;
  CFaceManager& faces = CFaceManager::Instance();
  std::string path = faces.OrgAvatar(gid);
  // A probe that succeeds fills the cache, so the path is read a second time.
  if (path.empty() && faces.ProbeOrgAvatar(gid)) path = faces.OrgAvatar(gid);
  if (path.empty()) {
    // Still without a picture, a group avatar is requested with user 0 and an empty tid; the
    // answer arrives in OnFaceReady.
    if (owner_)
      faces.RequestFace(owner_, owner_->GetHWND(), gid, 0, std::string(),
                        CAccountContext::Instance().GroupAvatarUrl(gid));
    return;
  }
  if (auto* img = ControlNamed(L"group_img")) img->SetBkImage(FacePictureDescriptor(path));
  if (auto* mask = ControlNamed(L"group_img_mask")) mask->SetBkImage(W(text::kMaskNormalPicture));
}

void CMemberListContainerElementUI::SetFace(const std::string& face_url) {
  CFaceManager& faces = CFaceManager::Instance();
  std::string path;
  // A row without a positive user_id is a chat keyed by tid; otherwise the face is keyed by group
  // and user.
  if (user_id <= 0) {
    path = faces.ChatFace(tid);
    if (path.empty() && faces.ProbeChatFace(tid)) path = faces.ChatFace(tid);
  } else {
    path = faces.MemberFace(group_id, user_id);
    if (path.empty() && faces.ProbeMemberFace(group_id, user_id)) path = faces.MemberFace(group_id, user_id);
  }
  if (path.empty()) {
    if (owner_) faces.RequestFace(owner_, owner_->GetHWND(), group_id, user_id, tid, face_url);
    return;
  }
  if (auto* face = ControlNamed(L"member_face")) face->SetBkImage(FacePictureDescriptor(path));
}

void CMemberListContainerElementUI::OnFaceReady(bool success, const std::string& path, int64_t gid, int64_t uid,
                                                const std::string& t) {
  // Answers for other rows are dropped: the group, user and tid must all equal this row's.
  if (!success || gid != group_id || uid != user_id || t != tid) return;
  const std::wstring picture = FacePictureDescriptor(path);
  // Only a positive group with user 0 and an empty tid, the shape of a group avatar request, goes
  // to the group image with its mask; every other answer is the row's face.
  if (gid <= 0 || uid != 0 || !t.empty()) {
    if (auto* face = ControlNamed(L"member_face")) face->SetBkImage(picture);
    return;
  }
  if (auto* img = ControlNamed(L"group_img")) img->SetBkImage(picture);
  if (auto* mask = ControlNamed(L"group_img_mask")) mask->SetBkImage(W(text::kMaskNormalPicture));
}

void CMemberListContainerElementUI::ApplySelectionColours(bool selected) {
  Colour(L"member_name", selected ? text::kSelectedTitleColor : text::kTitleColor);
  // The mask is swapped only while it shows a picture, so a row without an avatar gets no mask on
  // selection.
  if (auto* mask = ControlNamed(L"group_img_mask")) {
    // Only a shown organisation avatar carries a mask.
    if (!mask->GetBkImage().empty())
      mask->SetBkImage(W(selected ? text::kMaskSelectPicture : text::kMaskNormalPicture));
  }
}

// ---- the other categories -------------------------------------------------
void CTaskListContainerElementUI::ApplySelectionColours(bool selected) {
  Colour(L"task_title", selected ? text::kSelectedTitleColor : text::kTitleColor);
  Colour(L"user_name", selected ? text::kSelectedTaskUserColor : text::kSecondaryColor);
  Colour(L"task_time", selected ? text::kSelectedSecondaryColor : text::kSecondaryColor);
  Colour(L"used_time", selected ? text::kSelectedSecondaryColor : text::kSecondaryColor);
}

void CCalendarListContainerElementUI::ApplySelectionColours(bool selected) {
  Colour(L"title", selected ? text::kSelectedTitleColor : text::kTitleColor);
  Colour(L"username", selected ? text::kSelectedFaintColor : text::kSecondaryColor);
  Colour(L"time", selected ? text::kSelectedFaintColor : text::kSecondaryColor);
}

void CNoteListContainerElementUI::ApplySelectionColours(bool selected) {
  Colour(L"note_title", selected ? text::kSelectedTitleColor : text::kTitleColor);
}

void CNewsListContainerElementUI::ApplySelectionColours(bool selected) {
  Colour(L"news_title", selected ? text::kSelectedTitleColor : text::kTitleColor);
  Colour(L"news_author", selected ? text::kSelectedFaintColor : text::kSecondaryColor);
  Colour(L"news_time", selected ? text::kSelectedFaintColor : text::kSecondaryColor);
}

void CFileListContainerElementUI::ApplySelectionColours(bool selected) {
  Colour(L"file_name", selected ? text::kSelectedTitleColor : text::kTitleColor);
  for (const wchar_t* name : {L"file_size", L"user_name", L"update_time"})
    Colour(name, selected ? text::kSelectedSecondaryColor : text::kSecondaryColor);
}

skinkit::Control* CreateRowControl(const wchar_t* name) {
  // A null name is treated as empty, and any unknown name yields null.
  const std::wstring n = name ? name : L"";
  if (n == L"MemberListContainerElement") return new CMemberListContainerElementUI;
  if (n == L"MemberHeaderListContainerElement") return new CMemberHeaderListContainerElementUI;
  if (n == L"TaskListContainerElement") return new CTaskListContainerElementUI;
  if (n == L"CalendarListContainerElement") return new CCalendarListContainerElementUI;
  if (n == L"NoteListContainerElement") return new CNoteListContainerElementUI;
  if (n == L"NewsListContainerElement") return new CNewsListContainerElementUI;
  if (n == L"FileListContainerElement") return new CFileListContainerElementUI;
  return nullptr;
}

}  // namespace findwell
