/*
 * Loads the component DLLs into one global Components object, binds their exports and installs the
 * host's callbacks. Each callback then writes an event-log line and answers the way the browser
 * would. Pictoscope's picture requests go through fetchwell: GetPicData records the download in
 * g_requests and starts it, and OnPictureFetched, on fetchwell's worker thread, takes the entry
 * back and hands bytes or an empty answer to onGetPicData. FetchNow is the blocking path, pairing
 * a request with an event through g_sync. All of these read function pointers that LoadComponents
 * fills.
 */
#include "win/components.h"

#include <json/value.h>

#include <map>
#include <mutex>

#include "common/win/scoped.h"
#include "core/log_line.h"
#include "core/samples.h"
#include "win/event_log.h"

#ifndef ZQHOST_CAPTURE_ACCESS
// Build-time default for CaptureAccess; at run time ZENQO_CAPTURE_ACCESS takes precedence.
#define ZQHOST_CAPTURE_ACCESS "zenqo-capture-v01"
#endif

namespace zqhost {

namespace {

// The callbacks reach the libraries through this single instance because their signatures carry no
// context pointer.
Components g_components;

// GetEnvironmentVariableA returns the length without the terminator on success, 0 when the
// variable is unset, and the required size when buf is too small. Only 0 < n < 512 is used, so an
// empty value or one that is too long falls back.
std::string EnvOr(const char* name, const char* fallback) {
  char buf[512] = {};
  const DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string(fallback);
}

// A null pointer becomes JSON null, not an empty string, so the log tells the two apart; other
// text goes through SafeUtf8.
Json::Value Text(const char* s) { return s ? Json::Value(SafeUtf8(s)) : Json::Value(); }

// ---- Pictures through fetchwell ------------------------------------------

// What a running download answers when it ends.
struct PictureRequest {
  int index;
  std::string url;
};
std::mutex g_requestsMutex;
// Maps a fetchwell download id to its viewer index and URL. It is written on the caller's thread
// in GetPicData and read on fetchwell's worker thread, which is why g_requestsMutex guards it.
std::map<int, PictureRequest> g_requests;

#ifdef ZQHOST_HAVE_PICTOSCOPE
void AnswerPicture(int index, const std::string& url, const char* data, int size) {
  auto& p = g_components.pictoscope;
  // A one-byte buffer so onGetPicData never gets a null data pointer when there is no data; the
  // size passed with it is 0.
  static const char kEmpty[1] = {0};
  p.onGetPicData(index, url.c_str(), data ? data : kEmpty, data ? size : 0);
  Json::Value a;
  a["index"] = index;
  a["url"] = url;
  a["size"] = data ? size : 0;
  EventLog::Get().Emit("Pictoscope", "onGetPicData", a);
}
#endif

// fetchwell's worker thread: hand the bytes (or the failure) to the viewer.
void OnPictureFetched(int id, int code, const char* data, int size, int userData) {
  // Exceptions stop here and do not travel back into fetchwell's thread.
  try {
    // When the id is not in the map, userData serves as the index and the URL stays empty.
    PictureRequest req{userData, {}};
    {
      std::lock_guard<std::mutex> lock(g_requestsMutex);
      auto it = g_requests.find(id);
      if (it != g_requests.end()) {
        req = it->second;
        // Erasing the entry means a repeated callback for the same id finds nothing in the map.
        g_requests.erase(it);
      }
    }
    Json::Value a;
    a["id"] = id;
    a["code"] = code;
    a["size"] = size;
    a["user_data"] = userData;
    a["url"] = req.url;
    EventLog::Get().Emit("fetchwell", "RequestCallback", a);
#ifdef ZQHOST_HAVE_PICTOSCOPE
    // The viewer shows "network failure" for an empty answer.
    if (code == 0) AnswerPicture(req.index, req.url, data, size);
    else AnswerPicture(req.index, req.url, "", 0);
#endif
  } catch (...) {
  }
}

#ifdef ZQHOST_HAVE_PICTOSCOPE
// Logs the request, then answers at once with an empty picture if fetchwell is unusable or refuses
// the request with an id below 1. Otherwise it registers the id and starts the download, and the
// answer comes later from OnPictureFetched. It returns 0 on every path.
int GetPicData(int index, const char* url) {
  try {
    Json::Value a;
    a["index"] = index;
    a["url"] = Text(url);
    EventLog::Get().Emit("Pictoscope", "GetPicDataFun", a);
    const std::string u = url ? url : "";
    auto& f = g_components.fetchwell;
    if (!f.lib.usable()) {
      AnswerPicture(index, u, "", 0);
      return 0;
    }
    const int id = f.create_request(u.data(), static_cast<int>(u.size()));
    if (id < 1) {
      AnswerPicture(index, u, "", 0);
      return 0;
    }
    {
      std::lock_guard<std::mutex> lock(g_requestsMutex);
      // Registered before the callback is set and the request is started, so the worker thread
      // finds the entry however quickly the callback runs.
      g_requests[id] = {index, u};
    }
    (void)f.set_user_data(id, index);
    (void)f.set_call_back(id, &OnPictureFetched);
    (void)f.start_request(id);
  } catch (...) {
  }
  return 0;
}

// Treats every add-face call as stored and logs both the call and the answer handed back.
int AddFace(int index, int type, const char* sha) {
  try {
    Json::Value a;
    a["index"] = index;
    a["type"] = type;
    a["sha"] = Text(sha);
    EventLog::Get().Emit("Pictoscope", "AddFaceFun", a);
    const std::string answer = AddFaceAnswer(true);
    g_components.pictoscope.onAddFace(index, answer.data(), static_cast<int>(answer.size()));
    Json::Value r;
    r["index"] = index;
    r["answer"] = answer;
    EventLog::Get().Emit("Pictoscope", "onAddFace", r);
  } catch (...) {
  }
  return 0;
}

void NotifyUpdateCustomFace() {
  try {
    EventLog::Get().Emit("Pictoscope", "NotifyUpdateCustomFaceFun");
  } catch (...) {
  }
}

void SendImage(const char* json) {
  try {
    Json::Value a;
    a["json"] = Text(json);
    EventLog::Get().Emit("Pictoscope", "SendImageFun", a);
    // Reports result 1 to the viewer for every send and logs that answer.
    g_components.pictoscope.onSendImageCallback(1);
    LogExport("Pictoscope", "onSendImageCallback", "result", 1);
  } catch (...) {
  }
}
#endif

#ifdef ZQHOST_HAVE_FINDWELL
void ItemClick(int kind, long long first, long long second, const char* text, const char* url) {
  try {
    Json::Value a;
    a["kind"] = kind;
    a["first_id"] = static_cast<Json::Int64>(first);
    a["second_id"] = static_cast<Json::Int64>(second);
    a["text"] = Text(text);
    a["url"] = Text(url);
    EventLog::Get().Emit("Findwell", "ItemClickCallback", a);
  } catch (...) {
  }
}
#endif

}  // namespace

// ---- Library ---------------------------------------------------------------

bool Library::Load(bool headerPresent) {
  // A second call after a successful load returns true without loading the file again.
  if (module) return true;
  if (!headerPresent) {
    // With no header there are no function types to bind, so only the reason is recorded, which
    // makes usable() false.
    problem = "not part of this build (no public header)";
    return false;
  }
  module = LoadLibraryW(file.c_str());
  if (!module) {
    const DWORD err = GetLastError();
    // Narrows the wide file name by converting each wide character to a char, which keeps ASCII
    // names intact.
    std::string name(file.begin(), file.end());
    problem = name + " not found (error " + std::to_string(err) + ")";
    Json::Value a;
    a["file"] = name;
    a["error"] = static_cast<Json::UInt>(err);
    EventLog::Get().Emit(component, "LoadLibrary", a);
    return false;
  }
  return true;
}

// Logs the names that bound and, when any failed, the missing names as well; a non-empty missing
// list alone sets the problem. With bound {a, b} and missing {b}, the line shows bound [a] and
// missing [b].
void Library::Finish(const std::vector<std::string>& bound) {
  Json::Value a;
  a["file"] = std::string(file.begin(), file.end());
  Json::Value& names = a["bound"] = Json::Value(Json::arrayValue);
  for (const auto& n : bound) {
    bool isMissing = false;
    for (const auto& m : missing) isMissing = isMissing || m == n;
    if (!isMissing) names.append(n);
  }
  if (!missing.empty()) {
    Json::Value& m = a["missing"] = Json::Value(Json::arrayValue);
    for (const auto& n : missing) m.append(n);
    problem = "missing exports in " + a["file"].asString();
  }
  EventLog::Get().Emit(component, "LoadLibrary", a);
}

namespace {

// Lives on FetchNow's stack. OnSyncFetched writes result under g_syncMutex before it sets done.
struct SyncFetch {
  HANDLE done;
  FetchResult result;
};
std::mutex g_syncMutex;
std::map<int, SyncFetch*> g_sync;

// Copies the code and body into the waiter's job, signals it, and removes the entry. If no entry
// is found, FetchNow has already timed out and erased it, so the job on its stack is not touched.
void OnSyncFetched(int id, int code, const char* data, int size, int) {
  std::lock_guard<std::mutex> lock(g_syncMutex);
  auto it = g_sync.find(id);
  if (it == g_sync.end()) return;  // the waiter gave up
  it->second->result.code = code;
  if (data && size > 0) it->second->result.body.assign(data, static_cast<std::size_t>(size));
  SetEvent(it->second->done);
  g_sync.erase(it);
}

}  // namespace

// Returns code -1 with an empty body when fetchwell is unusable, when the request is refused, or
// when the wait times out.
FetchResult FetchNow(const std::string& url, DWORD timeoutMs) {
  auto& f = g_components.fetchwell;
  if (!f.lib.usable()) return {};
  // A manual-reset event, created unset, which the scoped handle closes when the function returns.
  const zq::ScopedHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  SyncFetch job{done.Get(), {}};
  const int id = f.create_request(url.data(), static_cast<int>(url.size()));
  if (id < 1) return {};
  {
    std::lock_guard<std::mutex> lock(g_syncMutex);
    g_sync[id] = &job;
  }
  (void)f.set_call_back(id, &OnSyncFetched);
  (void)f.start_request(id);
  const bool ok = WaitForSingleObject(job.done, timeoutMs) == WAIT_OBJECT_0;
  FetchResult out;
  {
    std::lock_guard<std::mutex> lock(g_syncMutex);
    // The result is read and the entry erased under the lock the callback holds, so a callback
    // arriving near the timeout either completes first or finds no entry.
    if (ok) out = job.result;
    g_sync.erase(id);
  }
  // Only a timed-out request is cancelled; one that completed is left alone.
  if (!ok) (void)f.cancel_request(id);
  return out;
}

#ifdef ZQHOST_HAVE_CAPTURE
void OnCaptureDone(std::string path) {
  try {
    Json::Value a;
    a["path"] = path;  // ANSI code-page bytes; the log keeps them readable
    EventLog::Get().Emit("ZenqoCapture", "CaptureDoneCallback", a);
  } catch (...) {
  }
}
#endif

// Logs a single integer as args {key: value}.
void LogExport(const char* component, const char* name, const std::string& key, long long value) {
  Json::Value a;
  a[key] = static_cast<Json::Int64>(value);
  EventLog::Get().Emit(component, name, a);
}

std::string ServiceBase() { return EnvOr("ZENQO_WORKSPACE_SERVICE", "http://127.0.0.1:18656"); }

std::string PictureListForViewer(int firstIndex) { return SamplePictureList(ServiceBase(), firstIndex); }

std::string CaptureAccess() { return EnvOr("ZENQO_CAPTURE_ACCESS", ZQHOST_CAPTURE_ACCESS); }

Components& Loaded() { return g_components; }

// Binds one export by its own name into the field of the same name and records the name for
// Finish. The macro expands to two statements, so it is only used as a statement on its own line.
#define ZQ_BIND(api, name)   \
  api.lib.Bind(#name, api.name); \
  bound.push_back(#name)

Components& LoadComponents(HWND notifyWindow) {
  Components& c = g_components;
  c.notifyWindow = notifyWindow;
  std::vector<std::string> bound;

  // Each library is loaded, bound and finished in turn, and bound is cleared first so Finish sees
  // only that library's names.
  if (c.fetchwell.lib.Load(true)) {
    bound.clear();
    ZQ_BIND(c.fetchwell, create_request);
    ZQ_BIND(c.fetchwell, start_request);
    ZQ_BIND(c.fetchwell, cancel_request);
    ZQ_BIND(c.fetchwell, set_post_data);
    ZQ_BIND(c.fetchwell, set_cookie);
    ZQ_BIND(c.fetchwell, set_user_data);
    ZQ_BIND(c.fetchwell, set_call_back);
    c.fetchwell.lib.Finish(bound);
  }

  if (c.pickwell.lib.Load(true)) {
    bound.clear();
    ZQ_BIND(c.pickwell, pickwell);
    ZQ_BIND(c.pickwell, select_dialog_with_upload_to);
    c.pickwell.lib.Finish(bound);
  }

#ifdef ZQHOST_HAVE_PICTOSCOPE
  if (c.pictoscope.lib.Load(true)) {
    bound.clear();
    auto& p = c.pictoscope;
    ZQ_BIND(p, openPictoscope);
    ZQ_BIND(p, closePictoscope);
    ZQ_BIND(p, setGetPicDataFun);
    ZQ_BIND(p, onGetPicData);
    ZQ_BIND(p, setAddFaceFun);
    ZQ_BIND(p, onAddFace);
    ZQ_BIND(p, setSendImageFun);
    ZQ_BIND(p, onSendImageCallback);
    ZQ_BIND(p, SetNotifyUpdateCustomFaceFun);
    ZQ_BIND(p, ShowMainDlg);
    ZQ_BIND(p, HideMainDlg);
    ZQ_BIND(p, IsMainDlgShow);
    ZQ_BIND(p, GetHandleVerifier);
    p.lib.Finish(bound);
    // The callbacks are installed only when every export bound, because Finish sets a problem as
    // soon as any name is missing.
    if (p.lib.usable()) {
      p.setGetPicDataFun(&GetPicData);
      p.setAddFaceFun(&AddFace);
      p.SetNotifyUpdateCustomFaceFun(&NotifyUpdateCustomFace);
      p.setSendImageFun(&SendImage);
      EventLog::Get().Emit("Pictoscope", "callbacks installed");
    }
  }
#else
  // Without the header, Load only records the reason, and the library stays unusable.
  c.pictoscope.lib.Load(false);
#endif

#ifdef ZQHOST_HAVE_FINDWELL
  if (c.findwell.lib.Load(true)) {
    bound.clear();
    auto& f = c.findwell;
    ZQ_BIND(f, show_search_dlg);
    ZQ_BIND(f, close_search_dlg);
    ZQ_BIND(f, set_itemclick_callback);
    f.lib.Finish(bound);
    if (f.lib.usable()) {
      f.set_itemclick_callback(&ItemClick);
      EventLog::Get().Emit("Findwell", "callbacks installed");
    }
  }
#else
  c.findwell.lib.Load(false);
#endif

#ifdef ZQHOST_HAVE_CAPTURE
  if (c.capture.lib.Load(true)) {
    bound.clear();
    auto& z = c.capture;
    ZQ_BIND(z, InitScreenCapture);
    ZQ_BIND(z, SetCaptureAutoSave);
    ZQ_BIND(z, SetCaptureAutoSavePath);
    ZQ_BIND(z, StartScreenCapture);
    ZQ_BIND(z, fnScreenCaptureWrapper);
    ZQ_BIND(z, nScreenCaptureWrapper);
    z.lib.Finish(bound);
    if (z.lib.usable()) {
      Json::Value a;
      a["fnScreenCaptureWrapper"] = z.fnScreenCaptureWrapper();
      // Reads the exported integer variable; usable() is true only if this pointer bound.
      a["nScreenCaptureWrapper"] = *z.nScreenCaptureWrapper;
      EventLog::Get().Emit("ZenqoCapture", "wrapper exports", a);
    }
  }
#else
  c.capture.lib.Load(false);
#endif
  return c;
}

}  // namespace zqhost
