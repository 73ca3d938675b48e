#pragma once
// fetchwell, bound at run time by its file name "fetchwell.dll" and the export
// names Findwell calls, with the types of fetchwell's public header. Findwell
// never links it: a missing library leaves the dialog working without results.
#include <windows.h>

#include "fetchwell.h"

namespace findwell {

struct FetchwellBinding {
  bool loaded = false;
  decltype(&::create_request) create_request = nullptr;
  decltype(&::start_request) start_request = nullptr;
  decltype(&::cancel_request) cancel_request = nullptr;
  decltype(&::set_cookie) set_cookie = nullptr;
  decltype(&::set_user_data) set_user_data = nullptr;
  decltype(&::set_call_back) set_call_back = nullptr;
};

// The process-wide binding, loaded on first use and retried after a failure
// (the library stays loaded once found). Null when fetchwell or one of the
// names above is missing. Dialog thread only.
FetchwellBinding* BindFetchwell();

}  // namespace findwell
