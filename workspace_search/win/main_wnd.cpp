/*
 * Runs the search window: a small box that grows into tabbed result lists while text is present
 * and shrinks back when the text is emptied. Each text change stores the text in m_pending, shows
 * the busy display and expands or collapses; while an edit has the focus the search timer ticks,
 * takes the pending keyword and hands it to the controller of the current category. Controllers
 * fill the lists back through SetBusy, the Add…Row methods and UpdateEmptyPicture. m_expanded
 * decides which of the two edits is current, and m_category indexes m_options, m_lists and
 * m_controllers in parallel. Choosing a row or pressing Enter becomes an ItemClick passed to the
 * registered callback.
 */
#include "win/main_wnd.h"

#include <algorithm>
#include <functional>

#include "common/win/text_win.h"
#include "core/account_context.h"
#include "core/click.h"
#include "core/endpoints.h"
#include "core/row_view.h"
#include "core/search_logic.h"
#include "core/texts.h"
#include "win/dialog_state.h"
#include "win/request.h"
#include "win/rows.h"
#include "win/settings_win.h"

namespace findwell {

namespace {

std::wstring W(const std::string& utf8) { return zq::Utf8ToWide(utf8); }
// A null pointer converts as an empty string.
std::wstring W(const char* utf8) { return zq::Utf8ToWide(utf8 ? utf8 : ""); }
std::string U(const std::wstring& wide) { return zq::WideToUtf8(wide); }

// Sizes at 100 %; the kit scales them to the screen's DPI.
// The window as created; the skin then gives it its collapsed size.
constexpr int kCreateWidth = 487;
constexpr int kCreateHeight = 63;
// Heights of the collapsed box and of the expanded window with its lists.
constexpr int kCollapsedHeight = 78;
constexpr int kExpandedHeight = 448;
// The search timer's period: a burst of typing starts one search.
constexpr UINT kSearchPeriodMs = 500;
// Characters of the search text up to which the Enter tip still fits beside it.
constexpr int kTipsMaxChars = 17;
// Right text padding of an edit while the tip is shown beside it, so the
// native edit does not cover the tip.
constexpr int kTipsRoom = 165;

// Each row helper looks up a named child of the row and does nothing when the template has no such
// child, or, for labels, when that child is not a Label.
void SetLabel(CResultRowUI* row, const wchar_t* name, const std::string& utf8) {
  if (skinkit::Label* l = row->LabelNamed(name)) l->SetText(W(utf8));
}
void SetTooltip(CResultRowUI* row, const wchar_t* name, const std::string& utf8) {
  if (skinkit::Label* l = row->LabelNamed(name)) l->SetToolTip(W(utf8));
}
void SetPicture(CResultRowUI* row, const wchar_t* name, const std::string& utf8) {
  if (skinkit::Control* c = row->ControlNamed(name)) c->SetBkImage(W(utf8));
}
void Hide(CResultRowUI* row, const wchar_t* name) {
  if (skinkit::Control* c = row->ControlNamed(name)) c->SetVisible(false);
}

// Nothing happens when no callback is registered; the text and url pointers point into click and
// stay valid only for the duration of the call.
void Deliver(const ItemClick& click) {
  ItemClickCallback cb = GetItemClickCallback();
  if (!cb) return;
  cb(click.kind, click.first_id, click.second_id, click.text.c_str(), click.url.c_str());
}

}  // namespace

CMainWnd::CMainWnd() = default;

CMainWnd::~CMainWnd() {
  // No answer may reach the controllers that go away with this object.
  DropRequestsOf(this);
  DialogWindowGone();
  // Posts WM_QUIT to the calling thread's queue, so that thread's message loop ends once the
  // window object is gone.
  PostQuitMessage(0);
}

HWND CMainWnd::CreateDialogWindow() {
  HWND hwnd = Create(nullptr, W(text::kWindowTitle).c_str(), WS_POPUP | WS_BORDER | WS_SYSMENU | WS_VISIBLE,
                     WS_EX_TOOLWINDOW, 0, 0, kCreateWidth, kCreateHeight);
  if (!hwnd) return nullptr;
  // Create placed the window at the origin; it is centred only once it exists.
  CenterWindow();
  ShowWindow(true, true);
  // The user types at once: the box takes the keyboard.
  if (m_miniEdit) m_miniEdit->SetFocus();
  return hwnd;
}

void CMainWnd::InitWindow() {
  // Any exception in FindControls ends it early, leaving the remaining controls and controllers
  // null.
  try {
    FindControls();
  } catch (...) {
    // Out of memory while building: the window stays, without what failed
    // (every user of a control or controller checks it).
  }
}

// A control name the skin lacks leaves its pointer null, which is why every later use checks
// first.
void CMainWnd::FindControls() {
  m_miniBox = m_pm.FindControl(L"searh_box_mini");
  m_box = m_pm.FindControl(L"searh_box");
  m_miniEdit = m_pm.FindControlAs<skinkit::Edit>(L"search_text_mini");
  m_edit = m_pm.FindControlAs<skinkit::Edit>(L"search_text");
  m_tab = m_pm.FindControlAs<skinkit::TabLayout>(L"tab_main");
  m_searching = m_pm.FindControlAs<skinkit::Label>(L"searching_text");
  m_tips = m_pm.FindControlAs<skinkit::Label>(L"search_tips");
  for (int i = 0; i < kCategoryCount; ++i) {
    m_options[i] = m_pm.FindControlAs<skinkit::Option>(W(text::kOptionNames[i]));
    m_lists[i] = m_pm.FindControlAs<skinkit::List>(W(text::kListNames[i]));
  }
  // Both labels start hidden; SetBusy and UpdateTips show them when needed.
  if (m_searching) m_searching->SetVisible(false);
  if (m_tips) m_tips->SetVisible(false);
  // One controller per category, at the same index as its option and its list.
  for (int i = 0; i < kCategoryCount; ++i) m_controllers[i] = MakeCategoryController(this, i);
  // Tab switches categories (key handling below) instead of moving the focus.
  m_pm.SetTabCycling(false);
}

// The skin builder asks here for custom class names; CreateRowControl returns null for any name it
// does not know.
skinkit::Control* CMainWnd::CreateControl(const wchar_t* className) { return CreateRowControl(className); }

// The object deletes itself after the window's last message, which runs the destructor's request
// cleanup; a CMainWnd must therefore be created with new.
void CMainWnd::OnFinalMessage(HWND) { delete this; }

LRESULT CMainWnd::OnSysCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  // The low four bits of wParam are used by the system, so they are masked off before comparing;
  // closing ends the window with result 1, the same as Escape.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    Close(1);
    handled = TRUE;
    return 0;
  }
  return WindowImplBase::OnSysCommand(msg, wParam, lParam, handled);
}

// ---- text, timer, expand and collapse ---------------------------------------
skinkit::Edit* CMainWnd::CurrentEdit() const { return m_expanded ? m_edit : m_miniEdit; }

std::wstring CMainWnd::CurrentText() const {
  skinkit::Edit* e = CurrentEdit();
  return e ? e->GetText() : std::wstring();
}

// m_settingText is raised around SetText so that a textchanged notification raised during the call
// is ignored by HandleNotify rather than starting another search cycle.
void CMainWnd::SetEditText(skinkit::Edit* edit, const std::wstring& text) {
  if (!edit) return;
  m_settingText = true;
  edit->SetText(text);
  m_settingText = false;
  const int end = static_cast<int>(text.size());
  edit->SetSel(end, end);  // typing goes on after the text
}

// The character limit grows with the DPI scale in percent, with integer division: at 150 %, 17 *
// 150 / 100 = 25, so texts of up to 25 characters still show the tip.
bool CMainWnd::TipFits(const std::wstring& text) const {
  return static_cast<int>(text.size()) <= kTipsMaxChars * m_pm.GetDpiScale() / 100;
}

// Both edits receive the same padding, so the hidden edit matches when the window switches between
// collapsed and expanded.
void CMainWnd::UpdateTips(const std::wstring& text) {
  if (!m_tips) return;
  const bool show = TipFits(text);
  m_tips->SetVisible(show);
  for (skinkit::Edit* e : {m_miniEdit, m_edit}) {
    if (!e) continue;
    e->SetTextPadding(RECT{0, 0, show ? kTipsRoom : 0, 0});
    // Re-applying the edit's own position lays it out again with the new padding.
    e->SetPos(e->GetPos());
  }
}

// The text is always stored first, so the timer sees even an emptied box; an empty text only
// collapses, while a non-empty one clears the current list into the busy display and expands, the
// search itself following at the next timer tick.
void CMainWnd::OnTextChanged() {
  const std::wstring text = CurrentText();
  m_pending.Set(U(text));
  if (text.empty()) {
    Collapse();
    return;
  }
  UpdateTips(text);
  SetBusy(true);
  Expand();
}

// An empty keyword from Take means nothing new to search; otherwise the current category's
// controller searches it from offset 0.
void CMainWnd::OnTimerTick() {
  const std::string keyword = m_pending.Take();
  if (keyword.empty()) return;
  OutputDebugStringW((W(keyword) + L"\n").c_str());
  if (CCategoryController* c = m_controllers[m_category].get()) c->Search(m_hwnd, keyword, 0);
}

// The text is read before m_expanded changes, because CurrentEdit switches edits with that flag.
void CMainWnd::Expand() {
  if (m_expanded) return;
  const std::wstring text = CurrentText();
  RECT rc;
  GetWindowRect(m_hwnd, &rc);
  // Same width and place; only when the taller window would run off the
  // bottom of its monitor's work area does it move up (never above the top),
  // so the lists stay on screen.
  const int height = m_pm.Scale(kExpandedHeight);
  int top = rc.top;
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  // Example at 100 %: work area from 0 to 1040 and window top at 700; 700 + 448 = 1148 exceeds
  // 1040, so top becomes max(0, 1040 - 448) = 592.
  if (GetMonitorInfoW(MonitorFromWindow(m_hwnd, MONITOR_DEFAULTTONEAREST), &mi) && top + height > mi.rcWork.bottom)
    top = std::max<int>(mi.rcWork.top, mi.rcWork.bottom - height);
  SetWindowPos(m_hwnd, nullptr, rc.left, top, rc.right - rc.left, height, SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_miniBox) m_miniBox->SetVisible(false);
  if (m_box) m_box->SetVisible(true);
  SetEditText(m_edit, text);
  // Selecting the first option raises a selectchanged; m_suppressNextSelection makes
  // OnCategorySelected skip that one, so the busy display set by OnTextChanged stays and no extra
  // search starts.
  if (m_category == 0 && m_options[0] && !m_options[0]->IsSelected()) {
    m_suppressNextSelection = true;
    m_options[0]->Selected(true);
  }
  // The flag flips only after the text is copied, so CurrentEdit keeps returning the mini edit
  // until the big edit holds the same text.
  m_expanded = true;
  if (m_edit) m_edit->SetFocus();
}

void CMainWnd::Collapse() {
  if (!m_expanded) return;
  const std::wstring text = CurrentText();
  RECT rc;
  GetWindowRect(m_hwnd, &rc);
  // SWP_NOMOVE keeps the top-left corner; only the height shrinks back to the collapsed size.
  SetWindowPos(m_hwnd, nullptr, 0, 0, rc.right - rc.left, m_pm.Scale(kCollapsedHeight), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_box) m_box->SetVisible(false);
  if (m_miniBox) m_miniBox->SetVisible(true);
  m_expanded = false;
  SetEditText(m_miniEdit, text);
  if (m_miniEdit) m_miniEdit->SetFocus();
}

// ---- busy display and rows ----------------------------------------------------
skinkit::List* CMainWnd::CurrentList() const { return m_lists[m_category]; }

// Both states start by clearing every list's picture and hiding the label, so switching from busy
// to not busy needs no memory of what was shown.
void CMainWnd::SetBusy(bool busy) {
  for (skinkit::List* list : m_lists)
    if (list) list->SetBkImage(L"");
  if (m_searching) m_searching->SetVisible(false);
  if (!busy) return;
  if (skinkit::List* list = CurrentList()) {
    // A busy list loses its old rows at once, before any answer arrives.
    list->RemoveAll();
    list->SetBkImage(W(text::kSearchingPicture));
  }
  if (!m_searching) return;
  m_searching->SetText(W(SearchingLabel(U(CurrentText()), m_category)));
  m_searching->SetVisible(true);
}

void CMainWnd::UpdateEmptyPicture() {
  skinkit::List* list = CurrentList();
  if (!list) return;
  list->SetBkImage(list->GetCount() == 0 ? W(text::kListEmptyPicture) : L"");
}

// The template is built with this window as control factory, so CreateControl supplies the custom
// row classes; a root of another type, or a row the list refuses, is deleted here and null is
// returned, which the Add…Row callers turn into -1.
template <class Row>
Row* CMainWnd::AppendRow(int category, const char* templ) {
  skinkit::List* list = m_lists[category];
  if (!list) return nullptr;
  skinkit::DialogBuilder builder;
  skinkit::Control* built = builder.Create(W(templ), this, &m_pm);
  Row* row = dynamic_cast<Row*>(built);
  if (!row) {
    delete built;
    return nullptr;
  }
  if (!list->Add(row)) {
    delete row;
    return nullptr;
  }
  return row;
}

// Header rows go only into the first list; the returned index is the row's position in that list.
int CMainWnd::AddHeaderRow(const char* text_utf8) {
  auto* row = AppendRow<CMemberHeaderListContainerElementUI>(0, text::kMemberHeaderTemplate);
  if (!row) return -1;
  SetLabel(row, L"type_name", text_utf8);
  return m_lists[0]->GetItemIndex(row);
}

int CMainWnd::AddMemberRow(const MemberResult& r) {
  auto* row = AppendRow<CMemberListContainerElementUI>(0, text::kRowTemplates[0]);
  if (!row) return -1;
  // The view is derived from the result, the current search text and the account's current group.
  const MemberRowView v = MakeMemberRow(r, U(CurrentText()), CAccountContext::Instance().CurrentGroupId());
  row->SetOwnerWindow(this);
  // A row with a user keeps user_id, any other keeps tid; the unused one stays at its default,
  // which SetFace relies on to choose a face by user or by tid.
  if (v.has_user) row->user_id = r.user_id; else row->tid = r.tid;
  row->cross_company = r.cross_company;
  if (!v.group_picture.empty()) SetPicture(row, L"group_img", v.group_picture);
  // SetGroup must come before SetFace: SetFace looks up the member face by group_id, which
  // SetGroup stores.
  row->SetGroup(v.group_id);
  SetLabel(row, L"member_name", v.name);
  row->SetFace(r.face_url);
  return m_lists[0]->GetItemIndex(row);
}

int CMainWnd::AddTaskRow(const TaskResult& r) {
  auto* row = AppendRow<CTaskListContainerElementUI>(1, text::kRowTemplates[1]);
  if (!row) return -1;
  const TaskRowView v = MakeTaskRow(r, U(CurrentText()));
  SetTooltip(row, L"task_title", v.tooltip);
  SetLabel(row, L"task_title", v.title);
  SetLabel(row, L"user_name", v.user_name);
  SetLabel(row, L"task_time", v.task_time);
  SetLabel(row, L"used_time", v.used_time);
  SetPicture(row, L"task_status", v.status_picture);
  // These ids are what OnItemChosen later reads to build the task click.
  row->manage_uid = r.manage_uid;
  row->group_id = r.gid;
  row->sch_id = r.sch_id;
  row->scd_type = r.scd_type;
  row->status = r.status;
  row->level = r.level;
  return m_lists[1]->GetItemIndex(row);
}

int CMainWnd::AddCalendarRow(const CalendarResult& r) {
  auto* row = AppendRow<CCalendarListContainerElementUI>(2, text::kRowTemplates[2]);
  if (!row) return -1;
  const CalendarRowView v = MakeCalendarRow(r, U(CurrentText()));
  row->owner = this;
  row->multi = r.multi;
  // Without a group, the group column and its spacer are both hidden so the row's other columns
  // close up.
  if (v.show_group) {
    SetPicture(row, L"group_img", v.group_picture);
  } else {
    Hide(row, L"group");
    Hide(row, L"group_blank");
    Hide(row, L"group_img");
  }
  SetTooltip(row, L"title", v.tooltip);
  SetLabel(row, L"title", v.title);
  SetLabel(row, L"username", v.username);
  SetLabel(row, L"time", v.time);
  row->group_id = r.gid;
  row->user_id = r.user_id;
  row->start_time = r.start_time;
  row->cal_id = r.cal_id;
  return m_lists[2]->GetItemIndex(row);
}

int CMainWnd::AddNoteRow(const std::string& title) {
  auto* row = AppendRow<CNoteListContainerElementUI>(3, text::kRowTemplates[3]);
  if (!row) return -1;
  const NoteRowView v = MakeNoteRow(title, U(CurrentText()));
  SetTooltip(row, L"note_title", v.tooltip);
  SetLabel(row, L"note_title", v.title);
  return m_lists[3]->GetItemIndex(row);
}

int CMainWnd::AddNewsRow(const NewsResult& r) {
  auto* row = AppendRow<CNewsListContainerElementUI>(4, text::kRowTemplates[4]);
  if (!row) return -1;
  const NewsRowView v = MakeNewsRow(r, U(CurrentText()));
  SetTooltip(row, L"news_title", v.tooltip);
  SetLabel(row, L"news_title", v.title);
  SetLabel(row, L"news_author", v.author);
  SetLabel(row, L"news_time", v.time);
  row->group_id = r.gid;
  row->user_id = r.user_id;
  row->news_id = r.news_id;
  return m_lists[4]->GetItemIndex(row);
}

int CMainWnd::AddFileRow(const FileResult& r) {
  auto* row = AppendRow<CFileListContainerElementUI>(5, text::kRowTemplates[5]);
  if (!row) return -1;
  row->folder = r.folder;
  const FileRowView v = MakeFileRow(r, U(CurrentText()));
  SetLabel(row, L"file_name", v.title);
  SetLabel(row, L"user_name", v.user_name);
  SetLabel(row, L"update_time", v.update_time);
  // A hidden size takes its spacer with it, as in the calendar rows.
  if (v.show_size) {
    SetLabel(row, L"file_size", v.size);
  } else {
    Hide(row, L"file_size");
    Hide(row, L"file_size_blank");
  }
  row->grid = r.grid;
  row->fid = r.fid;
  row->pid = r.pid;
  row->group_id = r.gid;
  row->uid = r.uid;
  row->size = r.size;
  SetPicture(row, L"file_ico", v.picture);
  return m_lists[5]->GetItemIndex(row);
}

// ---- categories, paging, keys -------------------------------------------------
void CMainWnd::SelectCategory(int index) {
  // An out-of-range index falls back to the first category.
  if (index < 0 || index >= kCategoryCount) index = 0;
  if (m_tab) m_tab->SelectItem(index);
  m_category = index;
  if (skinkit::Option* opt = m_options[index]) {
    opt->Selected(true);
    opt->SetFocus();
  }
  if (skinkit::List* list = m_lists[index]) {
    // Re-selecting the row already selected in the new list hands that list the focus with its
    // selection intact.
    if (list->GetCurSel() >= 0) SelectRow(list, list->GetCurSel());
  }
}

void CMainWnd::SelectRow(skinkit::List* list, int index) { list->SelectItem(index, true); }

void CMainWnd::OnCategorySelected(skinkit::Control* sender) {
  // Consumes the single notification caused by Expand selecting the first option.
  if (m_suppressNextSelection) {
    m_suppressNextSelection = false;
    return;
  }
  // The sender is matched against the options; an unmatched sender keeps index 0.
  int index = 0;
  for (int i = 0; i < kCategoryCount; ++i)
    if (m_options[i] && sender == m_options[i]) index = i;
  // The option of a group that lost its selection reports too: only the
  // newly selected one chooses the category.
  if (auto* opt = dynamic_cast<skinkit::Option*>(sender); opt && !opt->IsSelected()) return;
  // The busy display is cleared before switching; SwitchNeedsSearch then compares the controller's
  // last keyword, the current text and the list's row count to decide whether a new search from
  // offset 0 is needed.
  SetBusy(false);
  SelectCategory(index);
  const std::string text = U(CurrentText());
  CCategoryController* c = m_controllers[index].get();
  skinkit::List* list = m_lists[index];
  if (c && SwitchNeedsSearch(c->keyword(), text, list ? list->GetCount() : 0)) c->Search(m_hwnd, text, 0);
}

void CMainWnd::LoadMore(skinkit::Control* sender) {
  skinkit::List* list = CurrentList();
  // Only scroll notifications from the list on show may load a further page.
  if (!list || sender != list) return;
  CCategoryController* c = m_controllers[m_category].get();
  if (!c) return;
  const int offset = NextPageOffset(m_category, list->GetCount(), c->total(), list->GetScrollRange().cy,
                                    list->GetScrollPos().cy);
  // A negative offset from NextPageOffset means no further page is loaded.
  if (offset >= 0) c->Search(m_hwnd, U(CurrentText()), offset);
}

bool CMainWnd::EditHasFocus() const {
  skinkit::Control* f = m_pm.GetFocus();
  return f && (f == m_edit || f == m_miniEdit);
}

// Returns true when the key is consumed.
bool CMainWnd::OnKeyDown(WPARAM key) {
  switch (key) {
    case VK_TAB:
      // Tab is always consumed, even while collapsed, so focus never cycles through the controls.
      if (m_expanded) SelectCategory(NextCategory(m_category));
      return true;
    case VK_ESCAPE:
      Close(1);
      return true;
    case VK_LEFT:
    case VK_RIGHT: {
      // Left and right keep their caret meaning inside an edit; elsewhere they move one category,
      // stopping at both ends, where the key is passed on.
      if (EditHasFocus() || !m_tab) return false;
      const int cur = m_tab->GetCurSel();
      if (key == VK_RIGHT && cur < kCategoryCount - 1) {
        SelectCategory(cur + 1);
        return true;
      }
      if (key == VK_LEFT && cur > 0) {
        SelectCategory(cur - 1);
        return true;
      }
      return false;
    }
    case VK_UP: {
      if (EditHasFocus()) return false;
      skinkit::List* list = CurrentList();
      // Up is never consumed: when UpReturnsToEdit says so, focus goes back to the edit and the
      // list's selection is cleared, and the key still reaches normal handling.
      if (list && UpReturnsToEdit(m_category, list->GetCount(), list->GetCurSel())) {
        if (skinkit::Edit* e = CurrentEdit()) e->SetFocus();
        list->SelectItem(-1);
      }
      return false;
    }
    case VK_DOWN: {
      skinkit::List* list = CurrentList();
      skinkit::Control* f = m_pm.GetFocus();
      // Down is consumed only when it comes from the edits, the tab or the current option;
      // DownFrom then picks the target from the row count and current selection.
      const bool fromTop = f && (f == m_edit || f == m_miniEdit || f == m_tab || f == m_options[m_category]);
      if (!list || !fromTop || f == list) return false;
      switch (DownFrom(list->GetCount(), list->GetCurSel())) {
        case DownTarget::kOption:
          if (m_options[m_category]) m_options[m_category]->SetFocus();
          break;
        case DownTarget::kListKeepSelection:
          list->SetFocus();
          break;
        case DownTarget::kListSelectFirst:
          SelectRow(list, FirstRowIndex(m_category));
          break;
      }
      return true;
    }
    default:
      return false;
  }
}

LRESULT CMainWnd::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  try {
    // An exception while handling a key marks the message handled so it is not handled again.
    if (msg == WM_KEYDOWN && OnKeyDown(wParam)) handled = true;
  } catch (...) {
    handled = true;
  }
  return 0;
}

// ---- choosing ------------------------------------------------------------------
void CMainWnd::OnItemChosen(skinkit::Control* sender) {
  auto* row = dynamic_cast<CResultRowUI*>(sender);
  // Header rows, and any choice made while no callback is registered, deliver nothing.
  if (!row || row->IsHeader() || !GetItemClickCallback()) return;
  const ServiceSettings& s = CurrentSettings();
  CAccountContext& account = CAccountContext::Instance();
  ItemClick click;
  // The category decides which row type is expected; a row of another type ends without a click.
  // The default branch covers the file category and any other value.
  switch (m_category) {
    case 0: {
      auto* r = dynamic_cast<CMemberListContainerElementUI*>(row);
      if (!r) return;
      click = MemberClick(r->group_id, r->user_id, r->tid, account.CurrentGroupId());
      break;
    }
    case 1: {
      auto* r = dynamic_cast<CTaskListContainerElementUI*>(row);
      if (!r) return;
      click = TaskClick(s, r->group_id, r->manage_uid, r->sch_id, r->scd_type);
      break;
    }
    case 2: {
      auto* r = dynamic_cast<CCalendarListContainerElementUI*>(row);
      if (!r) return;
      click = CalendarClick(s, r->group_id, r->user_id, r->start_time, r->cal_id);
      break;
    }
    case 3:
      if (!dynamic_cast<CNoteListContainerElementUI*>(row)) return;
      click = NoteClick(s, account.CurrentGroupId(), account.UserId());
      break;
    case 4: {
      auto* r = dynamic_cast<CNewsListContainerElementUI*>(row);
      if (!r) return;
      click = NewsClick(s, r->group_id, r->user_id, r->news_id);
      break;
    }
    default: {
      auto* r = dynamic_cast<CFileListContainerElementUI*>(row);
      if (!r) return;
      click = FileClick(s, r->group_id, r->uid, r->fid, r->pid, r->folder);
      break;
    }
  }
  Deliver(click);
}

void CMainWnd::OnReturn() {
  if (!GetItemClickCallback()) return;
  // Enter in an edit turns the current text into a web-search click.
  Deliver(WebSearchClick(CurrentSettings(), U(CurrentText())));
}

void CMainWnd::Notify(skinkit::TNotifyUI& msg) {
  try {
    HandleNotify(msg);
  } catch (...) {
    // Nothing may unwind through the kit's window procedure.
  }
}

void CMainWnd::HandleNotify(skinkit::TNotifyUI& msg) {
  skinkit::Control* sender = msg.pSender;
  if (!sender) return;
  const bool fromEdit = sender == m_edit || sender == m_miniEdit;
  if (msg.sType == L"textchanged") {
    if (fromEdit && !m_settingText) OnTextChanged();
  } else if (msg.sType == L"setfocus") {
    if (!fromEdit) return;
    ::SetTimer(m_hwnd, kSearchTimerId, kSearchPeriodMs, nullptr);
    const std::wstring text = CurrentText();
    // Tips are shown on focus only when the text fits; otherwise they stay hidden from the last
    // killfocus.
    if (m_tips && TipFits(text)) UpdateTips(text);
    OutputDebugStringW(W(text::kDebugSetFocus).c_str());
  } else if (msg.sType == L"killfocus") {
    if (!fromEdit) return;
    ::KillTimer(m_hwnd, kSearchTimerId);
    if (m_tips) m_tips->SetVisible(false);
    OutputDebugStringW(W(text::kDebugKillFocus).c_str());
  } else if (msg.sType == L"return") {
    if (!fromEdit) return;
    OutputDebugStringW(W(text::kDebugReturn).c_str());
    OnReturn();
  } else if (msg.sType == L"selectchanged") {
    // Only selectchanged notifications from the category options switch categories.
    for (skinkit::Option* o : m_options)
      if (o && sender == o) {
        OnCategorySelected(sender);
        break;
      }
  } else if (msg.sType == L"itemclick" || msg.sType == L"itemactivate") {
    OnItemChosen(sender);
  } else if (msg.sType == L"scroll") {
    LoadMore(sender);
  }
}

LRESULT CMainWnd::HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  // Handled is the default; only messages this method does not recognise are handed back
  // unhandled.
  handled = TRUE;
  if (msg == kRequestDoneMessage) {
    try {
      // wParam is only an id: the answer itself waits in the mailbox.
      OnRequestDone(m_hwnd, static_cast<int>(wParam));
    } catch (...) {
      // A bad answer ends here; its record went with it.
    }
    return 0;
  }
  if (msg == kQuitRequestMessage) {
    // Ends the message loop without destroying the window first.
    PostQuitMessage(0);
    return 0;
  }
  try {
    if (msg == WM_TIMER && wParam == kSearchTimerId) {
      OnTimerTick();
      return 0;
    }
  } catch (...) {
    return 0;
  }
  handled = FALSE;
  return 0;
}

}  // namespace findwell
