#pragma once
// The six category controllers: one per tab, owned by the window for its
// whole life. Each builds its search request from the account context and
// turns the answer into rows of its list.
#include <memory>
#include <string>

#include "win/request.h"

namespace findwell {

// What every category search shares: URL, query and cookie from the current
// account context; the answer handled as clear busy, parse, rows, empty picture.
class CCategoryController : public IRequestInterface {
 public:
  CCategoryController(CMainWnd* owner, int kind) : IRequestInterface(owner), kind_(kind) {}
  // Starts the category's search for keyword from offset and shows the list
  // busy (a first page) or not (a next page). 0 when started, -1 when not.
  int Search(HWND wnd, const std::string& keyword, int offset);
  std::string GetUrl() override;
  std::string GetQuery() override;
  std::string GetCookie() override;
  int GetType() override { return kind_; }
  void OnResponse(int status, const std::string& body) override;

 protected:
  // Parses body and adds the rows; false when the body is not JSON.
  virtual bool Fill(const std::string& body) = 0;
  int kind_;
};

class CMemberController : public CCategoryController {
 public:
  explicit CMemberController(CMainWnd* owner);
 protected:
  bool Fill(const std::string& body) override;
};

class CTaskController : public CCategoryController {
 public:
  explicit CTaskController(CMainWnd* owner);
 protected:
  bool Fill(const std::string& body) override;
};

class CCalendarController : public CCategoryController {
 public:
  explicit CCalendarController(CMainWnd* owner);
 protected:
  bool Fill(const std::string& body) override;
};

class CNoteController : public CCategoryController {
 public:
  explicit CNoteController(CMainWnd* owner);
 protected:
  bool Fill(const std::string& body) override;
};

class CNewsController : public CCategoryController {
 public:
  explicit CNewsController(CMainWnd* owner);
 protected:
  bool Fill(const std::string& body) override;
};

class CFileController : public CCategoryController {
 public:
  explicit CFileController(CMainWnd* owner);
 protected:
  bool Fill(const std::string& body) override;
};

// The controller of category `kind` (0..5), in tab order.
std::unique_ptr<CCategoryController> MakeCategoryController(CMainWnd* owner, int kind);

}  // namespace findwell
