// The seven exported functions: plain C entry points over the request
// manager. Nothing thrown inside the library crosses this boundary.
#include <string>

#include "core/request_manager.h"
#include "fetchwell.h"

namespace {

using fetchwell::RequestManager;

// Copies the caller's bytes before the export returns; a null pointer or a
// negative length gives an empty string.
std::string CopyBytes(const char* bytes, int length) {
  if (!bytes || length <= 0) return std::string();
  return std::string(bytes, static_cast<std::size_t>(length));
}

// 0 when the id named a live request, 1 when it did not or anything failed.
template <typename Fn>
int Guarded(Fn fn) noexcept {
  try {
    return fn() ? 0 : 1;
  } catch (...) {
    return 1;
  }
}

}  // namespace

extern "C" {

FETCHWELL_API int FETCHWELL_CALL create_request(const char* url, int url_length) {
  try {
    return RequestManager::Instance().Create(CopyBytes(url, url_length));
  } catch (...) {
    return 0;  // no request was made
  }
}

FETCHWELL_API int FETCHWELL_CALL start_request(int id) {
  return Guarded([&] { return RequestManager::Instance().Start(id); });
}

FETCHWELL_API int FETCHWELL_CALL cancel_request(int id) {
  return Guarded([&] { return RequestManager::Instance().Cancel(id); });
}

FETCHWELL_API int FETCHWELL_CALL set_post_data(int id, const char* data, int length) {
  return Guarded([&] { return RequestManager::Instance().SetPostData(id, CopyBytes(data, length)); });
}

FETCHWELL_API int FETCHWELL_CALL set_cookie(int id, const char* cookie, int length) {
  return Guarded([&] { return RequestManager::Instance().SetCookie(id, CopyBytes(cookie, length)); });
}

FETCHWELL_API int FETCHWELL_CALL set_user_data(int id, int user_data) {
  return Guarded([&] { return RequestManager::Instance().SetUserData(id, user_data); });
}

FETCHWELL_API int FETCHWELL_CALL set_call_back(int id, RequestCallback callback) {
  return Guarded([&] { return RequestManager::Instance().SetCallback(id, callback); });
}

}  // extern "C"
