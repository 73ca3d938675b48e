#pragma once
// What the Findwell tests share: the library loaded by file name as the
// browser loads it, the mock workspace service's control API, the dialog's
// state read back through its probe message, and screenshots. Input, waiting
// and screen reads are the shared test kit's (common/testing/win), named here
// in the dialog's client coordinates.
#include <windows.h>

#include <json/json.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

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
// Points every ZENQO_* address at the service and turns the probe on.
void UseServiceEnvironment();

// ---- waiting -----------------------------------------------------------------
// Polls done() (handling this thread's messages) for up to timeout_ms; true
// when it held.
bool WaitFor(const std::function<bool()>& done, DWORD timeout_ms = 15000);
// Lets the dialog run for a while (settling, never asserted on).
void Settle(DWORD ms);

// ---- the dialog ---------------------------------------------------------------
HWND FindDialog();
// The dialog's state as JSON (the probe answer); null when it did not answer.
Json::Value State(HWND dialog);
// Rows of list `category` in the state.
const Json::Value& Rows(const Json::Value& state, int category);
// Text of a named control of a row ("" when absent).
std::string RowText(const Json::Value& row, const char* name);

// ---- input -----------------------------------------------------------------------
void TypeText(const std::wstring& text);
void PressKey(WORD vk, int times = 1);
void ClickAt(HWND wnd, int client_x, int client_y);
void ClickRow(HWND wnd, const Json::Value& row);
void WheelAt(HWND wnd, int client_x, int client_y, int notches);  // negative: down

// ---- the screen ------------------------------------------------------------------------
// The colour the screen shows at a client point of wnd after a repaint,
// 0x00RRGGBB.
uint32_t ScreenPixel(HWND wnd, int client_x, int client_y);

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
