#pragma once
// fetchwell, bound at run time by its file name "fetchwell.dll" and its seven
// export names. Findwell never links it: a missing library leaves the dialog
// working without results.
#include <windows.h>

namespace findwell {

// fetchwell's completion callback type (C calling convention).
using RequestCallbackFn = void(__cdecl*)(int id, int code, const char* data, int size, int user_data);

struct FetchwellBinding {
  bool loaded = false;
  int(__cdecl* create_request)(const char* url, int url_length) = nullptr;
  int(__cdecl* start_request)(int id) = nullptr;
  int(__cdecl* cancel_request)(int id) = nullptr;
  int(__cdecl* set_post_data)(int id, const char* data, int length) = nullptr;  // bound, never called
  int(__cdecl* set_cookie)(int id, const char* cookie, int length) = nullptr;
  int(__cdecl* set_user_data)(int id, int user_data) = nullptr;
  int(__cdecl* set_call_back)(int id, RequestCallbackFn callback) = nullptr;
};

// The process-wide binding, loaded on first use and retried after a failure
// (the library stays loaded once found). Null when fetchwell or one of its
// names is missing. Dialog thread only.
FetchwellBinding* BindFetchwell();

}  // namespace findwell
