#pragma once
// Every request Findwell makes is an IRequestInterface: the object names its
// URL, query and cookie and handles the answer. Start issues it through
// fetchwell; the answer comes back on the dialog thread through the answer
// mailbox and the request registry (OnRequestDone).
#include <windows.h>

#include <string>

namespace findwell {

class CMainWnd;

// A finished request as fetchwell reported it.
struct RequestDone {
  int id = 0;
  int status = 0;
  std::string body;
};

// Posted by the completion function to the window that issued the request:
// wParam is the request id; the answer waits in the mailbox (OnRequestDone takes it).
inline constexpr UINT kRequestDoneMessage = WM_USER + 115;
// Ends the dialog thread's message loop (anyone may post it).
inline constexpr UINT kQuitRequestMessage = WM_USER + 116;

class IRequestInterface {
 public:
  explicit IRequestInterface(CMainWnd* owner) : owner_(owner) {}
  virtual ~IRequestInterface() = default;
  IRequestInterface(const IRequestInterface&) = delete;
  IRequestInterface& operator=(const IRequestInterface&) = delete;

  // The URL without query.
  virtual std::string GetUrl() = 0;
  virtual std::string GetMethod() { return "GET"; }
  // The query without "?"; "" for none.
  virtual std::string GetQuery() = 0;
  // Appended to the URL before the query.
  virtual std::string GetUrlTail() { return std::string(); }
  virtual std::string GetCookie() { return std::string(); }
  // Request kind (0..5 category searches, 6 avatar, 7 account).
  virtual int GetType() = 0;
  // The answer, on the dialog thread; at most once per started request and
  // never after it was cancelled. status is fetchwell's result code.
  virtual void OnResponse(int status, const std::string& body) = 0;
  // True for objects that delete themselves in OnResponse (avatar and account
  // requests): the registry deletes them when their window goes away first.
  virtual bool OwnedByRequest() const { return false; }

  // Builds and starts the request through fetchwell, the answer to be posted
  // to wnd. A category search cancels the latest one first. Returns 0 when
  // started, -1 when not (fetchwell missing, no id).
  int Start(HWND wnd, const std::string& keyword, int offset);

  const std::string& keyword() const { return keyword_; }
  int offset() const { return offset_; }
  int limit() const { return limit_; }
  int total() const { return total_; }
  CMainWnd* owner() const { return owner_; }

 protected:
  CMainWnd* owner_;
  std::string keyword_;
  int offset_ = 0;
  int limit_ = 20;
  int total_ = 0;
};

// The request-done message with request id `id` reached wnd: on the dialog
// thread, takes its answer from the mailbox, finds the issuer in the registry,
// removes it and calls OnResponse. An id with no answer or no issuer is
// dropped.
void OnRequestDone(HWND wnd, int id);

// A window is going away: its requests are cancelled and dropped from the
// registry (self-owned ones deleted), so no answer reaches a dead object.
void DropRequestsOf(CMainWnd* owner);

// The window is destroyed: answers posted to it and not yet taken are freed.
void DropAnswersFor(HWND wnd);

}  // namespace findwell
