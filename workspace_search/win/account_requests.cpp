/*
 * Sends the two start-up requests for the current group, login information and the group-chat
 * list, through one request class whose mode picks the URL and which part of the account context
 * the answer fills. Each object is kept only when Start succeeds and is deleted in OnResponse.
 */
#include "win/account_requests.h"

#include <memory>

#include "core/account_context.h"
#include "core/endpoints.h"
#include "win/settings_win.h"

namespace findwell {

std::string CUserController::GetCookie() { return CAccountContext::Instance().Cookie(); }

void CUserController::OnResponse(int /*status*/, const std::string& body) {
  // Taking ownership first frees this object when the method returns, whichever Apply runs; the
  // Apply results are ignored.
  std::unique_ptr<CUserController> self(this);
  CAccountContext& account = CAccountContext::Instance();
  if (mode_ == kLoginInfo) {
    (void)account.ApplyLoginInfo(body);
  } else {
    (void)account.ApplyRoundTables(body);
  }
}

namespace {
void Issue(CMainWnd* owner, HWND wnd, CUserController::Mode mode, std::string url) {
  auto request = std::make_unique<CUserController>(owner, mode, std::move(url));
  // Registered on success: the registry hands it back to OnResponse.
  if (request->Start(wnd, std::string(), 0) == 0) request.release();
}
}  // namespace

void RequestLoginInfo(CMainWnd* owner, HWND wnd) {
  const int64_t gid = CAccountContext::Instance().CurrentGroupId();
  Issue(owner, wnd, CUserController::kLoginInfo, LoginInfoUrl(CurrentSettings(), gid));
}

void RequestRoundTables(CMainWnd* owner, HWND wnd) {
  const int64_t gid = CAccountContext::Instance().CurrentGroupId();
  Issue(owner, wnd, CUserController::kRoundTables, RoundTablesUrl(CurrentSettings(), gid));
}

}  // namespace findwell
