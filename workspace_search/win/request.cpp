#include "win/request.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "core/endpoints.h"
#include "core/request_registry.h"
#include "win/fetchwell_binding.h"
#include "win/main_wnd.h"

namespace findwell {

namespace {

// Request id -> issuer; dialog thread only. Survives dialogs, like the
// latest search id.
RequestRegistry<IRequestInterface> g_registry;
// Ids started and not yet answered or cancelled, to find a window's requests.
std::set<int> g_live;

// Runs on fetchwell's worker thread: copy, post, touch nothing shared.
void __cdecl OnFetchwellDone(int id, int code, const char* data, int size, int user_data) {
  try {
    auto done = std::make_unique<RequestDone>();
    done->id = id;
    done->status = code;
    if (data && size > 0) done->body.assign(data, static_cast<size_t>(size));
    HWND wnd = reinterpret_cast<HWND>(static_cast<intptr_t>(user_data));
    if (PostMessageW(wnd, kRequestDoneMessage, reinterpret_cast<WPARAM>(done.get()), 0)) done.release();
  } catch (...) {
    // Out of memory: the answer is lost, like a request that never came back.
  }
}

}  // namespace

int IRequestInterface::Search(HWND wnd, const std::string& keyword, int offset) {
  FetchwellBinding* fw = BindFetchwell();
  if (!fw) return -1;
  keyword_ = keyword;
  offset_ = offset;
  limit_ = kPageSize;
  const std::string url = JoinRequestUrl(GetUrl(), GetUrlTail(), GetQuery());
  const int id = fw->create_request(url.data(), static_cast<int>(url.size()));
  if (id < 1) return -1;
  const bool category = IsCategorySearch(GetType());
  if (category) {
    total_ = 0;
    owner_->ClearBusy();
    if (g_registry.LatestSearch() > 0) {
      fw->cancel_request(g_registry.LatestSearch());
      g_live.erase(g_registry.LatestSearch());
      g_registry.Remove(g_registry.LatestSearch());
    }
    if (offset == 0) owner_->ShowBusy();
  }
  const std::string cookie = GetCookie();
  fw->set_cookie(id, cookie.data(), static_cast<int>(cookie.size()));
  // Window handles carry 32 significant bits on both targets.
  fw->set_user_data(id, static_cast<int>(reinterpret_cast<intptr_t>(wnd)));
  fw->set_call_back(id, &OnFetchwellDone);
  fw->start_request(id);
  g_registry.Add(id, this, category);
  g_live.insert(id);
  return 0;
}

void OnRequestDone(RequestDone* raw) {
  std::unique_ptr<RequestDone> done(raw);
  if (!done) return;
  g_live.erase(done->id);
  IRequestInterface* issuer = g_registry.Take(done->id);
  if (!issuer) return;  // cancelled, or its window is gone
  issuer->OnResponse(done->status, done->body);
}

void DropRequestsOf(CMainWnd* owner) {
  FetchwellBinding* fw = g_live.empty() ? nullptr : BindFetchwell();
  for (auto it = g_live.begin(); it != g_live.end();) {
    const int id = *it;
    IRequestInterface* r = g_registry.Take(id);
    if (r && r->owner() != owner) {
      g_registry.Add(id, r, false);  // not ours: back in place (the latest search id is kept)
      ++it;
      continue;
    }
    if (fw) fw->cancel_request(id);
    it = g_live.erase(it);
    if (r && r->OwnedByRequest()) delete r;
  }
}

}  // namespace findwell
