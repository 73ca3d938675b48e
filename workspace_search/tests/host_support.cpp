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
std::mutex g_clickMutex;
std::vector<Click> g_clicks;
std::function<void(const Click&)> g_clickHook;
std::string g_probeAnswer;
HWND g_sink = nullptr;

LRESULT CALLBACK SinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {
    auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
    if (cds && cds->lpData) g_probeAnswer.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    return TRUE;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND Sink() {
  if (g_sink) return g_sink;
  WNDCLASSW wc{};
  wc.lpfnWndProc = SinkProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"FindwellTestSink";
  RegisterClassW(&wc);
  g_sink = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  return g_sink;
}

size_t Collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}
}  // namespace

void __cdecl RecordClick(int kind, long long first, long long second, const char* text, const char* url) {
  const Click click{kind, first, second, text ? text : "(null)", url ? url : "(null)", GetCurrentThreadId()};
  std::function<void(const Click&)> hook;
  {
    std::lock_guard<std::mutex> lock(g_clickMutex);
    g_clicks.push_back(click);
    hook = g_clickHook;
  }
  if (hook) hook(click);
}

void SetClickHook(std::function<void(const Click&)> hook) {
  std::lock_guard<std::mutex> lock(g_clickMutex);
  g_clickHook = std::move(hook);
}

std::vector<Click> TakeClicks() {
  std::lock_guard<std::mutex> lock(g_clickMutex);
  std::vector<Click> out;
  out.swap(g_clicks);
  return out;
}

std::string ServiceBase() {
  char port[16] = {};
  GetEnvironmentVariableA("ZQ_MOCK_PORT", port, sizeof port);
  return std::string("http://127.0.0.1:") + port;
}

std::string Http(const char* method, const std::string& path) {
  std::string body;
  CURL* c = curl_easy_init();
  if (!c) return body;
  const std::string url = ServiceBase() + path;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method);
  if (std::string(method) == "POST") curl_easy_setopt(c, CURLOPT_POSTFIELDS, "");
  curl_easy_setopt(c, CURLOPT_COOKIE, "zq_sid=host-test");  // the service answers signed-in requests only
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
  if (curl_easy_perform(c) != CURLE_OK) body.clear();
  curl_easy_cleanup(c);
  return body;
}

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

void UseServiceEnvironment() {
  const std::wstring base = Widen(ServiceBase());
  for (const wchar_t* name : {L"ZENQO_WORKSPACE_API", L"ZENQO_NOTES_API", L"ZENQO_MESSAGING_API",
                              L"ZENQO_AVATAR_HOST", L"ZENQO_WORKSPACE_WEB", L"ZENQO_WEB_SEARCH"})
    SetEnvironmentVariableW(name, base.c_str());
  SetEnvironmentVariableW(L"ZENQO_WEB_SEARCH_PARTNER", L"zq_test");
  SetEnvironmentVariableW(L"FINDWELL_TEST_PROBE", L"1");
}

bool WaitFor(const std::function<bool()>& done, DWORD timeout_ms) { return zq::test::WaitUntil(done, timeout_ms); }

void Settle(DWORD ms) { zq::test::PumpFor(ms); }

HWND FindDialog() {
  HWND w = FindWindowW(L"MainWnd", L"ZenqoFindwell");
  return (w && IsWindowVisible(w)) ? w : nullptr;
}

Json::Value State(HWND dialog) {
  static const UINT probe = RegisterWindowMessageW(L"ZenqoFindwellProbe");
  g_probeAnswer.clear();
  DWORD_PTR result = 0;
  if (!dialog || !SendMessageTimeoutW(dialog, probe, reinterpret_cast<WPARAM>(Sink()), 0, SMTO_NORMAL, 10000, &result))
    return Json::Value();
  Json::Value v;
  if (!Json::Reader().parse(g_probeAnswer, v)) return Json::Value();
  return v;
}

const Json::Value& Rows(const Json::Value& state, int category) { return state["lists"][category]["rows"]; }

std::string RowText(const Json::Value& row, const char* name) { return row["controls"][name]["text"].asString(); }

void TypeText(const std::wstring& text) { zq::test::TypeText(text); }

void PressKey(WORD vk, int times) { zq::test::PressKey(vk, zq::test::kNoModifier, times); }

void ClickAt(HWND wnd, int x, int y) { zq::test::Click(zq::test::ClientPoint(wnd, x, y)); }

void ClickRow(HWND wnd, const Json::Value& row) {
  const Json::Value& r = row["rect"];
  ClickAt(wnd, (r[0].asInt() + r[2].asInt()) / 2, (r[1].asInt() + r[3].asInt()) / 2);
}

void WheelAt(HWND wnd, int x, int y, int notches) { zq::test::Wheel(zq::test::ClientPoint(wnd, x, y), notches); }

uint32_t ScreenPixel(HWND wnd, int x, int y) {
  zq::test::Repaint(wnd);
  return zq::test::PixelAt(zq::test::ClientPoint(wnd, x, y));
}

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

std::wstring EnterFreshFolder(const std::wstring& name) {
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  std::wstring dir = std::wstring(tmp) + name + L"-" + std::to_wstring(GetCurrentProcessId());
  std::wstring from = dir;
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
