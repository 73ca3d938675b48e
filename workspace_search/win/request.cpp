#include "win/request.h"

#include <cstdint>
#include <memory>

#include "common/mailbox.h"
#include "core/endpoints.h"
#include "core/request_registry.h"
#include "win/fetchwell_binding.h"

namespace findwell {

namespace {

// Request id -> issuer; dialog thread only. Survives dialogs, like the
// latest search id.
RequestRegistry<IRequestInterface> g_registry;

using AnswerMailbox = zq::Mailbox<RequestDone>;

AnswerMailbox& Mailbox() {
  static AnswerMailbox* mailbox = new AnswerMailbox;  // lives for the process
  return *mailbox;
}

AnswerMailbox::Window Key(HWND wnd) { return reinterpret_cast<AnswerMailbox::Window>(wnd); }

// Runs on fetchwell's worker thread: copy, keep, post the id; touch nothing
// of the dialog.
void FETCHWELL_CALL OnFetchwellDone(int id, int code, const char* data, int size, int user_data) {
  try {
    RequestDone done;
    done.id = id;
    done.status = code;
    if (data && size > 0) done.body.assign(data, static_cast<size_t>(size));
    HWND wnd = reinterpret_cast<HWND>(static_cast<intptr_t>(user_data));
    auto post = [](AnswerMailbox::Window w, AnswerMailbox::Id posted) {
      return PostMessageW(reinterpret_cast<HWND>(w), kRequestDoneMessage, static_cast<WPARAM>(posted), 0) != 0;
    };
    (void)Mailbox().Deliver(Key(wnd), static_cast<AnswerMailbox::Id>(id), std::move(done), post);
  } catch (...) {
    // Out of memory: the answer is lost, like a request that never came back.
  }
}

}  // namespace

int IRequestInterface::Start(HWND wnd, const std::string& keyword, int offset) {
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
    if (g_registry.LatestSearch() > 0) {
      fw->cancel_request(g_registry.LatestSearch());
      g_registry.Remove(g_registry.LatestSearch());
    }
  }
  const std::string cookie = GetCookie();
  fw->set_cookie(id, cookie.data(), static_cast<int>(cookie.size()));
  // Window handles carry 32 significant bits on both targets.
  fw->set_user_data(id, static_cast<int>(reinterpret_cast<intptr_t>(wnd)));
  fw->set_call_back(id, &OnFetchwellDone);
  fw->start_request(id);
  g_registry.Add(id, this, category);
  return 0;
}

void OnRequestDone(HWND wnd, int id) {
  std::optional<RequestDone> done = Mailbox().Take(Key(wnd), static_cast<AnswerMailbox::Id>(id));
  if (!done) return;  // not an answer of ours
  IRequestInterface* issuer = g_registry.Take(done->id);
  if (!issuer) return;  // cancelled, or its window is gone
  issuer->OnResponse(done->status, done->body);
}

void DropRequestsOf(CMainWnd* owner) {
  const auto taken = g_registry.TakeIf([owner](IRequestInterface* r) { return r->owner() == owner; });
  FetchwellBinding* fw = taken.empty() ? nullptr : BindFetchwell();
  for (const auto& [id, r] : taken) {
    if (fw) fw->cancel_request(id);
    if (r->OwnedByRequest()) delete r;
  }
}

void DropAnswersFor(HWND wnd) { (void)Mailbox().DropFor(Key(wnd)); }

}  // namespace findwell
