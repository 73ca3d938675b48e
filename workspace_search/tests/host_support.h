#pragma once
// What the Findwell tests share: the library loaded by file name as the
// browser loads it, the mock workspace service's control API, the dialog
// read as a screen reader and a person read it (MSAA, the native edit's
// text, the screen), and screenshots. Input, waiting, screen reads and the
// MSAA reader are the shared test kit's (common/testing/win).
#include <windows.h>

#include <json/json.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/testing/win/msaa.h"
#include "findwell.h"

namespace fw_test {

// ---- the library -------------------------------------------------------------
struct Findwell {
  HMODULE module = nullptr;
  int(__cdecl* show)(long long, long long, const char*) = nullptr;
  void(__cdecl* close)() = nullptr;
  int(__cdecl* set_callback)(ItemClickCallback) = nullptr;
  bool Load(const wchar_t* file_name);
};

struct Click {
  int kind = -1;
  long long first = 0, second = 0;
  std::string text, url;
  DWORD thread = 0;  // the thread the callback ran on
};
// Installed as the host callback: records every call, then runs the hook (if
// any) on the callback's thread, as a host would act from its callback.
void __cdecl RecordClick(int kind, long long first, long long second, const char* text, const char* url);
std::vector<Click> TakeClicks();
void SetClickHook(std::function<void(const Click&)> hook);

// ---- the mock service ------------------------------------------------------------
std::string ServiceBase();  // "http://127.0.0.1:<ZQ_MOCK_PORT>"
// Plain HTTP to the service (control API and answers); "" on failure.
std::string Http(const char* method, const std::string& path_and_query);
// Requests the service saw whose path starts with prefix, oldest first.
Json::Value Requests(const std::string& prefix);
void ResetService();
void Behave(const std::string& query);  // "path=...&mode=...&..."
// Points every ZENQO_* address at the service.
void UseServiceEnvironment();

// ---- waiting -----------------------------------------------------------------
// Polls done() (handling this thread's messages) for up to timeout_ms; true
// when it held.
bool WaitFor(const std::function<bool()>& done, DWORD timeout_ms = 15000);
// Lets the dialog run for a while (settling, never asserted on).
void Settle(DWORD ms);

// ---- the dialog, as a screen reader reads it ---------------------------------
HWND FindDialog();
// The page tabs' names, in category order (member, task, calendar, note,
// news, file); the list of each category carries the same name.
extern const wchar_t* const kCategoryNames[6];

enum class Focus { kNone, kBox, kOption, kList };

struct RowView {
  std::string name;  // the row's visible texts in order, without markup
  long state = 0;
  RECT rect{};       // on screen
  zq::msaa::AccObject acc;  // the row, by its number in the list
  bool selected() const { return (state & STATE_SYSTEM_SELECTED) != 0; }
};

// What the dialog shows at one moment: the page tabs and the shown list
// through MSAA (from this thread, across to the dialog's), the box through
// its native edit, the window's size from the system.
struct View {
  bool ok = false;         // the window answered
  bool expanded = false;   // the category row is shown
  int category = -1;      // the selected page tab
  RECT tabs[6]{};          // the page tabs on screen (expanded only)
  zq::msaa::AccObject tab_objects[6];  // by their numbers in the window
  zq::msaa::AccObject list;  // the shown category's list
  RECT list_rect{};
  int row_count = 0;        // rows of the shown list
  std::vector<RowView> rows;  // read when asked for
  int cursel = -1;         // the selected row, -1 when none
  std::string searching;   // the searching label's text; "" when it is not shown
  bool tips = false;       // the Enter tip is shown
  std::string box;         // the search box's text, while it has the focus
  RECT box_rect{};         // where the search box's native edit is on screen
  Focus focus = Focus::kNone;
  int height = 0;          // the window's height in pixels
};
// Reads the dialog; `rows` false leaves the rows out (quicker).
View Read(HWND dialog, bool rows = true);
// The window's scale in percent (100 at 96 dpi).
int Scale();
int Scaled(int px);

// ---- what the screen shows of a row or the list -----------------------------------
// Pixels of a screen area after the dialog painted what is pending.
struct Ink {
  int dark = 0;      // text of an unselected title (#151515)
  int grey = 0;      // secondary text (#999999)
  int white = 0;     // text on a selected row
  int red = 0;       // the keyword's highlight (#FF0000)
  int blue = 0;      // the calendar's several-organisation badge
  int orange = 0;    // the selected row's colour
  int leftmost = -1; // x of the leftmost pixel that is not the background, -1 none
  int total = 0;
};
Ink ReadInk(HWND dialog, const RECT& screen_area, uint32_t background);
// The picture the shown list displays while it has no rows.
enum class ListPicture { kNone, kSearching, kEmpty };
ListPicture ReadListPicture(HWND dialog, const View& v);
// A pixel of a picture (a face) is a saturated colour, not the row's grey.
bool Saturated(uint32_t c);

// ---- input -----------------------------------------------------------------------
void TypeText(const std::wstring& text);
void PressKey(WORD vk, int times = 1);
void ClickAt(POINT screen);
void ClickCentre(const RECT& screen);
void WheelAt(POINT screen, int notches);  // negative: down
POINT Centre(const RECT& r);

// ---- the screen ------------------------------------------------------------------------
// The colour the screen shows at a screen point after a repaint, 0x00RRGGBB.
uint32_t ScreenPixel(HWND wnd, POINT screen);

// ---- screenshots --------------------------------------------------------------------
// Saves what the screen shows of wnd as <artifact dir>\name (no-op without a dir).
bool Screenshot(HWND wnd, const std::wstring& name);

// ---- files ---------------------------------------------------------------------------
bool FileExists(const std::wstring& path);
// A fresh, empty folder under %TEMP%, made the current directory.
std::wstring EnterFreshFolder(const std::wstring& name);

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

}  // namespace fw_test
