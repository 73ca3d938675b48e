/*
 * Implements the category searches. Each controller builds its URL, query and cookie from the
 * current settings and account context, and starts through Search. On an answer it clears the busy
 * display and lets its subclass's Fill parse the body into total_ and rows added to the window,
 * then updates the empty picture. MakeCategoryController maps a kind to its subclass.
 */
#include "win/controllers.h"

#include <ctime>

#include "core/account_context.h"
#include "core/endpoints.h"
#include "core/results.h"
#include "core/search_logic.h"
#include "core/texts.h"
#include "win/main_wnd.h"
#include "win/settings_win.h"

namespace findwell {

namespace {
CAccountContext& Account() { return CAccountContext::Instance(); }
}  // namespace

std::string CCategoryController::GetUrl() {
  return CategoryUrl(CurrentSettings(), kind_, Account().CurrentGroupId());
}

std::string CCategoryController::GetQuery() {
  // The current Unix time in seconds goes into the query along with the keyword, paging and user
  // id.
  return CategoryQuery(kind_, keyword_, offset_, limit_, Account().UserId(),
                       static_cast<int64_t>(std::time(nullptr)));
}

std::string CCategoryController::GetCookie() { return Account().Cookie(); }

int CCategoryController::Search(HWND wnd, const std::string& keyword, int offset) {
  // A search that cannot start leaves the busy display as it is.
  if (Start(wnd, keyword, offset) != 0) return -1;
  // A next page keeps the rows already shown.
  owner_->SetBusy(offset == 0);
  return 0;
}

void CCategoryController::OnResponse(int /*status*/, const std::string& body) {
  // The status is not consulted: an error page is judged by its body.
  owner_->SetBusy(false);
  // An unparsable body stops here: the busy display is already cleared, the empty picture is not
  // updated and total_ keeps its previous value.
  if (!Fill(body)) return;
  owner_->UpdateEmptyPicture();
}

CMemberController::CMemberController(CMainWnd* owner) : CCategoryController(owner, kKindMember) {}

bool CMemberController::Fill(const std::string& body) {
  MemberPage page = ParseMemberAnswer(body);
  if (!page.parsed) return false;
  total_ = page.total;
  // The listing merges the member page with the group chats the account context finds for
  // keyword_; entries marked as headers become header rows, the rest member rows.
  for (const ContactListEntry& e : BuildContactListing(page, Account().FindGroupChats(keyword_))) {
    if (e.is_header) {
      owner_->AddHeaderRow(e.header_text.c_str());
    } else {
      owner_->AddMemberRow(e.member);
    }
  }
  return true;
}

CTaskController::CTaskController(CMainWnd* owner) : CCategoryController(owner, kKindTask) {}

bool CTaskController::Fill(const std::string& body) {
  TaskPage page = ParseTaskAnswer(body);
  if (!page.parsed) return false;
  total_ = page.total;
  // Rows go to the window in the parser's order; total_ is the answer's total, not the number of
  // rows added.
  for (const TaskResult& r : page.rows) owner_->AddTaskRow(r);
  return true;
}

CCalendarController::CCalendarController(CMainWnd* owner) : CCategoryController(owner, kKindCalendar) {}

bool CCalendarController::Fill(const std::string& body) {
  CalendarPage page = ParseCalendarAnswer(body, SystemClock());
  if (!page.parsed) return false;
  total_ = page.total;
  for (const CalendarResult& r : page.rows) owner_->AddCalendarRow(r);
  return true;
}

CNoteController::CNoteController(CMainWnd* owner) : CCategoryController(owner, kKindNote) {}

bool CNoteController::Fill(const std::string& body) {
  NotePage page = ParseNoteAnswer(body);
  if (!page.parsed) return false;
  total_ = page.total;
  for (const std::string& title : page.rows) owner_->AddNoteRow(title);
  return true;
}

CNewsController::CNewsController(CMainWnd* owner) : CCategoryController(owner, kKindNews) {}

bool CNewsController::Fill(const std::string& body) {
  NewsPage page = ParseNewsAnswer(body, SystemClock());
  if (!page.parsed) return false;
  total_ = page.total;
  for (const NewsResult& r : page.rows) owner_->AddNewsRow(r);
  return true;
}

CFileController::CFileController(CMainWnd* owner) : CCategoryController(owner, kKindFile) {}

bool CFileController::Fill(const std::string& body) {
  FilePage page = ParseFileAnswer(body);
  if (!page.parsed) return false;
  total_ = page.total;
  for (const FileResult& r : page.rows) owner_->AddFileRow(r);
  return true;
}

std::unique_ptr<CCategoryController> MakeCategoryController(CMainWnd* owner, int kind) {
  switch (kind) {
    case kKindMember: return std::make_unique<CMemberController>(owner);
    case kKindTask: return std::make_unique<CTaskController>(owner);
    case kKindCalendar: return std::make_unique<CCalendarController>(owner);
    case kKindNote: return std::make_unique<CNoteController>(owner);
    case kKindNews: return std::make_unique<CNewsController>(owner);
    // Any kind outside the first five, including out-of-range values, gets the file controller.
    default: return std::make_unique<CFileController>(owner);
  }
}

}  // namespace findwell
