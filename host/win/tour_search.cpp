// Findwell's steps: the search dialog against the mock workspace service.
// What the dialog asked the service is read back from the service's own
// request log; what it hands the host arrives through ItemClickCallback.
#include <windows.h>

#include <json/reader.h>
#include <json/value.h>

#include <memory>

#include "common/testing/win/input.h"
#include "common/testing/win/screen.h"
#include "common/testing/win/wait.h"
#include "win/components.h"
#include "win/tour.h"

namespace zqhost {

using namespace zq::test;

#ifdef ZQHOST_HAVE_FINDWELL

namespace {

constexpr long long kGroup = 10086;  // the fixture team's current group
// The user id and session cookie passed to show_search_dlg along with kGroup.
constexpr long long kUser = 100001;
const char kCookie[] = "zq_session=tour";
const char kKeyword[] = "zenqo";

// Found by class and title, and returned only while visible, so waits for nullptr also accept a
// hidden dialog.
HWND Dialog() {
  HWND w = FindWindowW(L"MainWnd", L"ZenqoFindwell");
  return w && IsWindowVisible(w) ? w : nullptr;
}

POINT In(HWND w, int x, int y) {
  RECT rc;
  GetWindowRect(w, &rc);
  return {rc.left + x, rc.top + y};
}

// The service's log of requests whose path contains `part` and whose query
// has key=value.
bool ServiceSaw(const std::string& part, const std::string& key, const std::string& value) {
  // Fetches the whole /api/ request log on each call. A non-zero fetch code or an unparsable body
  // gives false, so callers just keep polling. The log may be a bare array or an array under
  // "data".
  const FetchResult r = FetchNow(ServiceBase() + "/__requests?path=/api/", 5000);
  if (r.code != 0) return false;
  Json::CharReaderBuilder b;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  Json::Value log;
  std::string errors;
  if (!reader->parse(r.body.data(), r.body.data() + r.body.size(), &log, &errors)) return false;
  const Json::Value& list = log.isArray() ? log : log["data"];
  for (const auto& e : list) {
    if (e["path"].asString().find(part) == std::string::npos) continue;
    const Json::Value& params = e["params"];
    const Json::Value v = params.isObject() ? params[key] : Json::Value();
    // A parameter logged as an array is compared by its first element; for example, {"start":
    // ["20"]} matches value "20".
    const std::string got = v.isArray() && v.size() ? v[0].asString() : v.asString();
    // An empty key with an empty value matches any logged request whose path contains part; the
    // login check uses this.
    if (got == value || (value.empty() && key.empty())) return true;
  }
  return false;
}

// Polls ServiceSaw for up to 15 s; the failure text names the path and key=value.
void ExpectServiceSaw(Tour& t, const std::string& part, const std::string& key, const std::string& value) {
  t.WaitUntil([&] { return ServiceSaw(part, key, value); }, 15000,
              "the service got no " + part + " request with " + key + "=" + value);
  Json::Value a;
  a["path"] = part;
  a[key] = value;
  EventLog::Get().Emit("mock service", "request seen", a);
}

// The selected row is painted in the list's orange: its middle, if any.
bool FindSelectedRow(HWND w, POINT* at) {
  // Scans a column 120 px in from the window's left edge, from y = 105 to 20 px above the bottom,
  // in 3 px steps. At the first orange pixel it walks down to the end of the band and returns the
  // band's middle; orange from y 210 to 240 gives y 225.
  RECT rc;
  GetWindowRect(w, &rc);
  for (int y = 105; y < rc.bottom - rc.top - 20; y += 3) {
    const POINT p{rc.left + 120, rc.top + y};
    if (PixelAt(p) == 0xFF8C00) {
      int end = y;
      while (end < rc.bottom - rc.top && PixelAt({p.x, rc.top + end}) == 0xFF8C00) ++end;
      *at = {p.x, rc.top + (y + end) / 2};
      return true;
    }
  }
  return false;
}

// Calls close_search_dlg only when the library is usable, then waits up to 5 s without failing the
// step.
void CloseDialog() {
  auto& f = Loaded().findwell;
  if (!f.lib.usable()) return;
  f.close_search_dlg();
  WaitUntil([] { return Dialog() == nullptr; }, 5000);
}

}  // namespace

TourGroup FindwellSteps() {
  TourGroup g;
  g.component = "Findwell";
  g.unavailable = [] { return Loaded().findwell.lib.problem; };
  g.cleanup = &CloseDialog;

  g.steps.push_back(
      {"Findwell: type a keyword",
       "show_search_dlg opens the search box for the fixture team (group 10086, user 100001, a sign-in "
       "cookie); typing \"zenqo\" unfolds the dialog and, half a second later, searches the contacts.",
       [](Tour& t) {
         auto& f = Loaded().findwell;
         const int r = f.show_search_dlg(kGroup, kUser, kCookie);
         LogExport("Findwell", "show_search_dlg", "result", r);
         // A non-zero result counts as success.
         t.Check(r != 0, "show_search_dlg returned 0");
         HWND w = nullptr;
         t.WaitUntil([&] { return (w = Dialog()) != nullptr; }, 15000, "the search dialog did not appear");
         ExpectServiceSaw(t, "login/login_info", "", "");
         PumpFor(500);
         Activate(w);
         // (150, 38) is the search box; later steps click the same point before sending keys.
         Click(In(w, 150, 38));
         TypeText(L"zenqo");
         t.WaitUntil(
             [&] {
               RECT rc;
               GetWindowRect(w, &rc);
               // The unfold is detected by the window's height reaching at least 300 px.
               return rc.bottom - rc.top >= 300;
             },
             10000, "the dialog did not unfold");
         ExpectServiceSaw(t, "contact/get_all_list", "keyword", kKeyword);
         PumpFor(1200);
         t.Shot(w);
       }});

  g.steps.push_back({"Findwell: switch to tasks",
                     "A click on the task category searches the tasks for the same keyword: 45 match, the first "
                     "20 are listed.",
                     [](Tour& t) {
                       HWND w = Dialog();
                       t.Check(w != nullptr, "no search dialog");
                       // (129, 80) is the task category; the first task search must reach the
                       // service with start=0.
                       Click(In(w, 129, 80));
                       ExpectServiceSaw(t, "schedules/advance_search", "start", "0");
                       PumpFor(1500);
                       t.Shot(w);
                     }});

  g.steps.push_back({"Findwell: next page",
                     "Down from the search box selects the first task; walking down the list scrolls it, and "
                     "near its end the next page is loaded (start 20).",
                     [](Tour& t) {
                       HWND w = Dialog();
                       t.Check(w != nullptr, "no search dialog");
                       Click(In(w, 150, 38));
                       // The first Down selects the first task. Up to 40 more presses follow, 80
                       // ms apart, stopping as soon as the service has seen start=20.
                       PressKey(VK_DOWN);
                       for (int i = 0; i < 40 && !ServiceSaw("schedules/advance_search", "start", "20"); ++i) {
                         PressKey(VK_DOWN);
                         PumpFor(80);
                       }
                       ExpectServiceSaw(t, "schedules/advance_search", "start", "20");
                       PumpFor(1500);
                       t.Shot(w);
                     }});

  g.steps.push_back(
      {"Findwell: choose a row",
       "A click on the selected task hands the task's page to the host (ItemClickCallback, kind 1, with the "
       "task's group, its manager and the page address).",
       [](Tour& t) {
         HWND w = Dialog();
         t.Check(w != nullptr, "no search dialog");
         POINT row{};
         // The row to click is the band left selected by the previous step's key presses, found by
         // its colour.
         t.WaitUntil([&] { return FindSelectedRow(w, &row); }, 5000, "no row is selected");
         Click(row);
         const LogEntry e = t.Expect("Findwell", "ItemClickCallback", "choosing a task row reached no callback");
         t.Check(e.args["kind"].asInt() == 1, "the row click came as kind " + e.args["kind"].asString());
         t.Check(!e.args["url"].asString().empty(), "the task's page address is empty");
         PumpFor(300);
         t.Shot(w);
       }});

  g.steps.push_back({"Findwell: Enter for a web search",
                     "Enter in the search box hands a web search for the keyword to the host (kind 6).",
                     [](Tour& t) {
                       HWND w = Dialog();
                       t.Check(w != nullptr, "no search dialog");
                       Click(In(w, 150, 38));
                       PressKey(VK_RETURN);
                       const LogEntry e = t.Expect("Findwell", "ItemClickCallback", "Enter reached no callback",
                                                   [](const LogEntry& x) { return x.args["kind"].asInt() == 6; });
                       t.Check(e.args["url"].asString().find(kKeyword) != std::string::npos,
                               "the web-search address does not carry the keyword");
                       t.Shot(w);
                       // The step closes the dialog itself and waits up to 10 s for it to
                       // disappear.
                       Loaded().findwell.close_search_dlg();
                       LogExport("Findwell", "close_search_dlg", "called", 1);
                       t.WaitUntil([] { return Dialog() == nullptr; }, 10000, "the dialog did not close");
                     }});
  return g;
}

#endif

}  // namespace zqhost
