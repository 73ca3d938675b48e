/*
 * Host-test helpers around the Findwell DLL: they load its three exports, record item clicks under
 * one mutex, and drive a local mock service over curl for resets, behaviours and request logs.
 * They also read the dialog's state from window handles and MSAA into a View, classify screen
 * pixels into Ink counts and list pictures, and simulate typing, keys, clicks and wheel turns.
 * UseServiceEnvironment points every service variable at the mock port named by ZQ_MOCK_PORT. The
 * file and string helpers handle temporary folders, screenshots and UTF-8 conversion.
 */
#include "host_support.h"

#include <objidl.h>
#include <gdiplus.h>
#include <shellapi.h>

#include <curl/curl.h>

#include <algorithm>

#include "common/testing/win/input.h"
#include "common/testing/win/screen.h"
#include "common/testing/win/wait.h"
#include "common/win/screen_png.h"

namespace fw_test {

// The module handle is kept even when an export is missing; success needs all three named exports.
// The cast passes through void* to turn GetProcAddress's result into each typed pointer.
bool Findwell::Load(const wchar_t* file_name) {
  module = LoadLibraryW(file_name);
  if (!module) return false;
  show = reinterpret_cast<decltype(show)>(reinterpret_cast<void*>(GetProcAddress(module, "show_search_dlg")));
  close = reinterpret_cast<decltype(close)>(reinterpret_cast<void*>(GetProcAddress(module, "close_search_dlg")));
  set_callback = reinterpret_cast<decltype(set_callback)>(
      reinterpret_cast<void*>(GetProcAddress(module, "set_itemclick_callback")));
  return show && close && set_callback;
}

namespace {
// g_clicks and g_clickHook are read and written only while this mutex is held.
std::mutex g_clickMutex;
std::vector<Click> g_clicks;
std::function<void(const Click&)> g_clickHook;
// A curl write callback that appends size*n bytes to the std::string given as WRITEDATA; returning
// the full count lets curl continue the transfer.
size_t Collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}
}  // namespace

void __cdecl RecordClick(int kind, long long first, long long second, const char* text, const char* url) {
  // Null text or url become "(null)", so every recorded click has printable strings; the calling
  // thread's id is stored with it.
  const Click click{kind, first, second, text ? text : "(null)", url ? url : "(null)", GetCurrentThreadId()};
  std::function<void(const Click&)> hook;
  {
    std::lock_guard<std::mutex> lock(g_clickMutex);
    g_clicks.push_back(click);
    hook = g_clickHook;
  }
  // The hook is copied under the lock and called after the lock is released, so a hook can call
  // SetClickHook or TakeClicks without deadlocking.
  if (hook) hook(click);
}

void SetClickHook(std::function<void(const Click&)> hook) {
  std::lock_guard<std::mutex> lock(g_clickMutex);
  g_clickHook = std::move(hook);
}

std::vector<Click> TakeClicks() {
  std::lock_guard<std::mutex> lock(g_clickMutex);
  std::vector<Click> out;
  // The swap leaves the shared list empty, so each click is returned exactly once.
  out.swap(g_clicks);
  return out;
}

// When ZQ_MOCK_PORT is unset, the port stays empty and the URL ends at the colon.
std::string ServiceBase() {
  char port[16] = {};
  GetEnvironmentVariableA("ZQ_MOCK_PORT", port, sizeof port);
  return std::string("http://127.0.0.1:") + port;
}

// Returns an empty body when curl cannot start or the transfer fails; HTTP error statuses still
// return whatever body arrived.
std::string Http(const char* method, const std::string& path) {
  std::string body;
  CURL* c = curl_easy_init();
  if (!c) return body;
  const std::string url = ServiceBase() + path;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method);
  // An empty POSTFIELDS sends the POST with a zero-length body.
  if (std::string(method) == "POST") curl_easy_setopt(c, CURLOPT_POSTFIELDS, "");
  curl_easy_setopt(c, CURLOPT_COOKIE, "zq_sid=host-test");  // the service answers signed-in requests only
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
  if (curl_easy_perform(c) != CURLE_OK) body.clear();
  curl_easy_cleanup(c);
  return body;
}

// Every byte except letters, digits, '/', '.', '_' and '-' is percent-escaped, so a space becomes
// %20 and each byte of a multibyte character is escaped separately. An answer that is missing or
// not an array gives an empty array.
Json::Value Requests(const std::string& prefix) {
  std::string escaped;
  for (unsigned char ch : prefix) {
    char buf[4];
    if (isalnum(ch) || ch == '/' || ch == '.' || ch == '_' || ch == '-') escaped += static_cast<char>(ch);
    else { snprintf(buf, sizeof buf, "%%%02X", ch); escaped += buf; }
  }
  Json::Value v;
  Json::Reader().parse(Http("GET", "/__requests?path=" + escaped), v);
  return v.isArray() ? v : Json::Value(Json::arrayValue);
}

void ResetService() { Http("POST", "/__reset"); }

void Behave(const std::string& query) { Http("POST", "/__behave?" + query); }

// Points all six service endpoints at the mock base and sets the web-search partner value.
void UseServiceEnvironment() {
  const std::wstring base = Widen(ServiceBase());
  for (const wchar_t* name : {L"ZENQO_WORKSPACE_API", L"ZENQO_NOTES_API", L"ZENQO_MESSAGING_API",
                              L"ZENQO_AVATAR_HOST", L"ZENQO_WORKSPACE_WEB", L"ZENQO_WEB_SEARCH"})
    SetEnvironmentVariableW(name, base.c_str());
  SetEnvironmentVariableW(L"ZENQO_WEB_SEARCH_PARTNER", L"zq_test");
}

bool WaitFor(const std::function<bool()>& done, DWORD timeout_ms) { return zq::test::WaitUntil(done, timeout_ms); }

void Settle(DWORD ms) { zq::test::PumpFor(ms); }

// A hidden dialog counts as absent.
HWND FindDialog() {
  HWND w = FindWindowW(L"MainWnd", L"ZenqoFindwell");
  return (w && IsWindowVisible(w)) ? w : nullptr;
}

// The order fixes the category index 0..5 used by View::tabs, tab_objects and category.
const wchar_t* const kCategoryNames[6] = {L"成员", L"事务", L"日程", L"备忘", L"资讯", L"文件"};

// The DPI scale as a rounded percent, for example 1.25 gives 125; Scaled(7) at 125 gives 875/100,
// truncated to 8.
int Scale() { return static_cast<int>(zq::test::DpiScale() * 100 + 0.5f); }
int Scaled(int px) { return px * Scale() / 100; }

namespace {

// The search box: the dialog's native edit that shows (it shows while it
// has the focus; otherwise the window paints its text). Without one, an
// edit that has a place, for where the box is.
HWND BoxEdit(HWND dialog, bool& shown) {
  // The first visible edit is returned at once; otherwise the last hidden edit larger than 1x1
  // pixel is returned, so its rectangle still marks where the box is.
  HWND placed = nullptr;
  shown = false;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    wchar_t cls[16] = {};
    GetClassNameW(c, cls, 16);
    if (_wcsicmp(cls, L"Edit") != 0) continue;
    if (IsWindowVisible(c)) {
      shown = true;
      return c;
    }
    RECT r{};
    GetWindowRect(c, &r);
    if (r.right - r.left > 1 && r.bottom - r.top > 1) placed = c;
  }
  return placed;
}

std::string EditText(HWND edit) {
  wchar_t buf[512] = {};
  DWORD_PTR n = 0;
  // The 5-second timeout makes a dialog thread that does not answer yield empty text instead of
  // blocking; n is the number of characters copied.
  if (!SendMessageTimeoutW(edit, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buf), SMTO_NORMAL, 5000, &n)) return {};
  return Narrow(std::wstring(buf, static_cast<size_t>(n)));
}

bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

// A missing dialog returns the default View. The box rectangle comes from a hidden edit too, but
// text and box focus come only from a shown one. ok is set only once the window has an accessible
// client.
View Read(HWND dialog, bool with_rows) {
  View v;
  if (!dialog || !IsWindow(dialog)) return v;
  RECT wr{};
  GetWindowRect(dialog, &wr);
  v.height = wr.bottom - wr.top;
  bool shown = false;
  HWND edit = BoxEdit(dialog, shown);
  if (edit) GetWindowRect(edit, &v.box_rect);
  if (!shown) edit = nullptr;
  if (edit) v.box = EditText(edit);
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  const DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
  const bool have_gui = GetGUIThreadInfo(thread, &gui) != 0;
  if (have_gui && gui.hwndFocus && gui.hwndFocus == edit) v.focus = Focus::kBox;

  const zq::msaa::AccObject client = zq::msaa::AccObject::FromWindow(dialog);
  if (!client) return v;
  v.ok = true;
  // Children are read by their numbers under their parent: one call per
  // property instead of an object (and a proxy) per child.
  int tabs = 0;
  long count = 0;
  if (FAILED(client.get()->get_accChildCount(&count))) count = 0;
  // MSAA child ids start at 1.
  for (long i = 1; i <= count; ++i) {
    const zq::msaa::AccObject c(client.get(), i);
    const long role = c.Role();  // 0 for the edits: they answer for themselves
    if (role == ROLE_SYSTEM_PAGETAB) {
      const std::wstring name = c.Name();
      // A tab counts only when its name matches one of the six names, and category is the selected
      // one among them.
      for (int k = 0; k < 6; ++k) {
        if (name != kCategoryNames[k]) continue;
        ++tabs;
        v.tabs[k] = c.Location();
        v.tab_objects[k] = c;
        if (c.Has(STATE_SYSTEM_SELECTED)) v.category = k;
      }
    } else if (role == ROLE_SYSTEM_LIST && !c.Has(STATE_SYSTEM_INVISIBLE)) {
      VARIANT id;
      VariantInit(&id);
      id.vt = VT_I4;
      id.lVal = i;
      IDispatch* d = nullptr;
      // The list is fetched as its own accessible object, so its rows can be read as its numbered
      // children.
      if (client.get()->get_accChild(id, &d) == S_OK && d) {
        IAccessible* acc = nullptr;
        if (SUCCEEDED(d->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&acc))) && acc) {
          v.list = zq::msaa::AccObject(acc, CHILDID_SELF);
          acc->Release();
        }
        d->Release();
      }
      v.list_rect = c.Location();
    } else if (role == ROLE_SYSTEM_STATICTEXT && !c.Has(STATE_SYSTEM_INVISIBLE)) {
      const std::string name = Narrow(c.Name());
      // rfind at position 0 is a prefix test.
      if (name.rfind("正在搜索", 0) == 0) v.searching = name;
      else if (name == "按Enter使用浏览器搜索") v.tips = true;
    }
  }
  // The dialog counts as expanded only when all six tabs were found.
  v.expanded = tabs == 6;
  if (v.list) {
    long rows = 0;
    if (FAILED(v.list.get()->get_accChildCount(&rows))) rows = 0;
    v.row_count = static_cast<int>(rows);
    // row_count is set either way, but rows are read only with with_rows; cursel is the zero-based
    // index of the last selected row.
    for (long i = 1; with_rows && i <= rows; ++i) {
      RowView row;
      row.acc = zq::msaa::AccObject(v.list.get(), i);
      row.name = Narrow(row.acc.Name());
      row.state = row.acc.State();
      row.rect = row.acc.Location();
      if (row.selected()) v.cursel = static_cast<int>(i - 1);
      v.rows.push_back(row);
    }
  }
  // When no edit holds the focus but the dialog window does, the accessible focus decides between
  // a tab and the list.
  if (v.focus == Focus::kNone && have_gui && gui.hwndFocus == dialog) {
    const zq::msaa::AccObject f = client.Focus();
    const long role = f.Role();
    if (role == ROLE_SYSTEM_PAGETAB) v.focus = Focus::kOption;
    else if (role == ROLE_SYSTEM_LIST || role == ROLE_SYSTEM_LISTITEM) v.focus = Focus::kList;
  }
  return v;
}

// Saturated when the channel spread is above 60; 0x999999 has spread 0, pure red has 255.
bool Saturated(uint32_t c) {
  const int r = zq::test::Red(c), g = zq::test::Green(c), b = zq::test::Blue(c);
  return std::max({r, g, b}) - std::min({r, g, b}) > 60;
}

// Pixels within 24 of the background are skipped. One pixel can count in several buckets. leftmost
// becomes a screen x by adding area.left, and stays negative when no pixel differs.
Ink ReadInk(HWND dialog, const RECT& area, uint32_t background) {
  Ink ink;
  zq::test::Repaint(dialog);
  const zq::test::Pixels px = zq::test::GrabScreen(area);
  for (int y = 0; y < px.h; ++y) {
    for (int x = 0; x < px.w; ++x) {
      const uint32_t c = px.At(x, y);
      if (zq::test::Near(c, background, 24)) continue;
      ++ink.total;
      if (ink.leftmost < 0 || x < ink.leftmost) ink.leftmost = x;
      const int r = zq::test::Red(c), g = zq::test::Green(c), b = zq::test::Blue(c);
      if (std::max({r, g, b}) < 0x50) ++ink.dark;
      if (zq::test::Near(c, 0x999999, 0x14)) ++ink.grey;
      if (std::min({r, g, b}) > 0xE8) ++ink.white;
      if (r > 0xC0 && g < 0x60 && b < 0x60) ++ink.red;
      if (zq::test::Near(c, 0x2D8CF0, 0x28)) ++ink.blue;
      if (zq::test::Near(c, 0xFF8C00, 0x18)) ++ink.orange;
    }
  }
  if (ink.leftmost >= 0) ink.leftmost += area.left;
  return ink;
}

ListPicture ReadListPicture(HWND dialog, const View& v) {
  if (!v.list) return ListPicture::kNone;
  // Where the list draws its picture (centred, below the top).
  const RECT area{v.list_rect.left + Scaled(200), v.list_rect.top + Scaled(70), v.list_rect.left + Scaled(300),
                  v.list_rect.top + Scaled(210)};
  // A list too small to hold the sampled box reports no picture.
  if (!Contains(v.list_rect, area)) return ListPicture::kNone;
  const Ink ink = ReadInk(dialog, area, 0xFFFFFF);
  if (ink.orange > 10) return ListPicture::kSearching;  // the orange magnifier
  if (ink.total > 10) return ListPicture::kEmpty;        // the grey page and "无结果"
  return ListPicture::kNone;
}

void TypeText(const std::wstring& text) { zq::test::TypeText(text); }

void PressKey(WORD vk, int times) { zq::test::PressKey(vk, zq::test::kNoModifier, times); }

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

void ClickAt(POINT p) { zq::test::Click(p); }

void ClickCentre(const RECT& r) { zq::test::Click(Centre(r)); }

void WheelAt(POINT p, int notches) { zq::test::Wheel(p, notches); }

uint32_t ScreenPixel(HWND wnd, POINT p) {
  zq::test::Repaint(wnd);
  return zq::test::PixelAt(p);
}

// Without ZQ_ARTIFACT_DIR no shot is taken and the call reports success; creating a folder that
// already exists just fails silently.
bool Screenshot(HWND wnd, const std::wstring& name) {
  wchar_t dir[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"ZQ_ARTIFACT_DIR", dir, MAX_PATH)) return true;
  CreateDirectoryW(dir, nullptr);
  // Painted now (the window's thread answers), then read from the screen.
  zq::test::Repaint(wnd);
  return zq::SaveScreenAreaPng(zq::ScreenAreaAround(wnd), std::wstring(dir) + L"\\" + name);
}

bool FileExists(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Recursively deletes any earlier temp\name-pid folder without prompts, recreates it and makes it
// the process-wide current directory.
std::wstring EnterFreshFolder(const std::wstring& name) {
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  std::wstring dir = std::wstring(tmp) + name + L"-" + std::to_wstring(GetCurrentProcessId());
  std::wstring from = dir;
  // SHFileOperation wants a double-null-terminated list: this pushed null plus the string's own
  // terminator.
  from.push_back(L'\0');
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  SHFileOperationW(&op);
  CreateDirectoryW(dir.c_str(), nullptr);
  SetCurrentDirectoryW(dir.c_str());
  return dir;
}

// Two passes, one to size the result and one to convert; an empty input gives an empty result.
std::wstring Widen(const std::string& s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string Narrow(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

}  // namespace fw_test
