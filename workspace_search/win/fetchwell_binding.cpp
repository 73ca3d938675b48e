/*
 * Loads fetchwell and fills the process-wide table of its six exports, marking it loaded only when
 * all are found.
 */
#include "win/fetchwell_binding.h"

namespace findwell {

namespace {

FetchwellBinding g_binding;

template <class Fn>
bool Look(HMODULE lib, const char* name, Fn& slot) {
  // The address goes through void* to the slot's function-pointer type; a missing name leaves the
  // slot null.
  slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
  return slot != nullptr;
}

}  // namespace

FetchwellBinding* BindFetchwell() {
  if (g_binding.loaded) return &g_binding;
  // The system's library search, by file name; never unloaded.
  HMODULE lib = LoadLibraryW(L"fetchwell.dll");
  if (!lib) return nullptr;
  FetchwellBinding& b = g_binding;
  bool all = true;
  all &= Look(lib, "create_request", b.create_request);
  all &= Look(lib, "start_request", b.start_request);
  all &= Look(lib, "cancel_request", b.cancel_request);
  all &= Look(lib, "set_cookie", b.set_cookie);
  all &= Look(lib, "set_user_data", b.set_user_data);
  all &= Look(lib, "set_call_back", b.set_call_back);
  // A partial table is not marked loaded, so the next call loads and looks up again.
  b.loaded = all;
  return all ? &b : nullptr;
}

}  // namespace findwell
