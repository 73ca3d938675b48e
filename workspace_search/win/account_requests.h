#pragma once
// The two start-up requests that fill the account context: login information
// (groups, current group) and the group-chat list.
#include <windows.h>

#include <string>

#include "win/request.h"

namespace findwell {

class CUserController : public IRequestInterface {
 public:
  enum Mode { kRoundTables = 0, kLoginInfo = 1 };
  CUserController(CMainWnd* owner, Mode mode, std::string url)
      : IRequestInterface(owner), mode_(mode), url_(std::move(url)) {}
  std::string GetUrl() override { return url_; }
  std::string GetQuery() override { return std::string(); }
  std::string GetCookie() override;
  int GetType() override { return 7; }
  // Applies the answer to the account context and deletes this object.
  void OnResponse(int status, const std::string& body) override;
  bool OwnedByRequest() const override { return true; }

 private:
  Mode mode_;
  std::string url_;
};

// Issue the requests through the dialog window; the object deletes itself
// when its answer arrives (or when the window goes away first).
void RequestLoginInfo(CMainWnd* owner, HWND wnd);
void RequestRoundTables(CMainWnd* owner, HWND wnd);

}  // namespace findwell
