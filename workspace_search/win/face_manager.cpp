/*
 * Keeps the paths of cached faces and avatars in three maps: by group and user, by organisation,
 * and by chat id. The maps are filled by probing the disk or by finished downloads. RequestFace
 * starts a self-deleting CFaceController after the URL and recent-failure checks. Its answer
 * reaches OnDownloaded, which writes the picture into the cache, records success or failure, and
 * tells each registered observer. Lookups return a path only while its file still exists.
 */
#include "win/face_manager.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "common/win/scoped.h"
#include "common/win/text_win.h"
#include "core/account_context.h"
#include "core/endpoints.h"
#include "core/face_cache.h"
#include "win/settings_win.h"

namespace findwell {

namespace {

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attr = GetFileAttributesW(zq::Utf8ToWide(path).c_str());
  // A directory at the path does not count as a cached picture.
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeFolders(const std::string& folder) {
  // Creates each level of the chain in turn, skipping levels that are already folders; a create
  // failing with ERROR_ALREADY_EXISTS is taken as success.
  for (const std::string& level : FolderChain(folder)) {
    const std::wstring w = zq::Utf8ToWide(level);
    const DWORD attr = GetFileAttributesW(w.c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (!CreateDirectoryW(w.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  const std::wstring w = zq::Utf8ToWide(path);
  BOOL ok = FALSE;
  DWORD written = 0;
  {
    // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps others from opening it
    // during the write.
    const zq::ScopedHandle h(CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return false;
    ok = WriteFile(h.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }  // closed before a cut file is deleted
  // Success needs every byte written; a short write counts as failure.
  if (ok && written == bytes.size()) return true;
  DeleteFileW(w.c_str());  // a cut picture would be trusted by the next probe
  return false;
}

bool IsHttpUrl(const std::string& url) {
  auto starts = [&url](const char* prefix) {
    const size_t n = std::char_traits<char>::length(prefix);
    if (url.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

std::string Cached(std::string& slot) {
  // A remembered path whose file is gone reads as empty, though the entry stays in the map.
  if (!slot.empty() && FileExists(slot)) return slot;
  return std::string();
}

}  // namespace

CFaceManager& CFaceManager::Instance() {
  static CFaceManager* manager = new CFaceManager;  // lives for the process
  return *manager;
}

std::string CFaceManager::MemberFace(int64_t group_id, int64_t user_id) {
  // The key is the group id cast to int, the same cast ProbeMemberFace and OnDownloaded use.
  auto g = member_faces_.find(static_cast<int>(group_id));
  if (g == member_faces_.end()) return std::string();
  auto u = g->second.find(user_id);
  return u == g->second.end() ? std::string() : Cached(u->second);
}

std::string CFaceManager::OrgAvatar(int64_t group_id) {
  auto it = org_avatars_.find(group_id);
  return it == org_avatars_.end() ? std::string() : Cached(it->second);
}

std::string CFaceManager::ChatFace(const std::string& tid) {
  auto it = chat_faces_.find(tid);
  return it == chat_faces_.end() ? std::string() : Cached(it->second);
}

bool CFaceManager::ProbeMemberFace(int64_t group_id, int64_t user_id) {
  const std::string path = MemberFacePath(group_id, user_id);
  if (!FileExists(path)) return false;
  member_faces_[static_cast<int>(group_id)][user_id] = path;
  return true;
}

bool CFaceManager::ProbeOrgAvatar(int64_t group_id) {
  const std::string path = OrgAvatarPath(group_id);
  if (!FileExists(path)) return false;
  org_avatars_[group_id] = path;
  return true;
}

bool CFaceManager::ProbeChatFace(const std::string& tid) {
  const std::string path = ChatFacePath(tid);
  if (!FileExists(path)) return false;
  chat_faces_[tid] = path;
  return true;
}

void CFaceManager::RequestFace(CMainWnd* owner, HWND wnd, int64_t group_id, int64_t user_id,
                               const std::string& tid, const std::string& url) {
  if (url.empty()) return;
  // The address asked for is the one AvatarRequestUrl builds from the given URL, so the http check
  // below applies to that result.
  FaceRequest request{group_id, user_id, tid, AvatarRequestUrl(CurrentSettings(), user_id, url)};
  // Only web addresses: an answer must not make us read local files or
  // speak other protocols.
  if (!IsHttpUrl(request.url)) return;
  // A face that failed recently, judged by the tick count, is not asked for again until the
  // failure memory allows it or NewDialog clears it.
  if (!failures_.MayRequest(group_id, user_id, tid, static_cast<int64_t>(GetTickCount64()))) return;
  auto controller = std::make_unique<CFaceController>(owner, std::move(request));
  // Kept alive only when started; OnResponse deletes it.
  if (controller->Start(wnd, std::string(), 0) == 0) controller.release();
}

void CFaceManager::Register(RequestFaceObserver* observer) { observers_.push_back(observer); }

void CFaceManager::Unregister(RequestFaceObserver* observer) {
  auto it = std::find(observers_.begin(), observers_.end(), observer);
  if (it != observers_.end()) observers_.erase(it);
}

void CFaceManager::OnDownloaded(const FaceRequest& r, int status, const std::string& body) {
  bool success = false;
  std::string path;
  // A failed download is not cached: the next dialog asks again instead of
  // showing a broken picture for good.
  const FaceCacheTarget target = FaceCachePath(r.group_id, r.user_id, r.tid);
  if (IsFaceDownloadUsable(status, body) && target.Cacheable() && MakeFolders(target.folder) &&
      WriteWholeFile(target.path, body)) {
    success = true;
    path = target.path;
    // The request's ids pick the map: a positive user id means a member face, else a non-empty tid
    // a chat face, else an organisation avatar.
    if (r.user_id > 0) {
      member_faces_[static_cast<int>(r.group_id)][r.user_id] = path;
    } else if (!r.tid.empty()) {
      chat_faces_[r.tid] = path;
    } else {
      org_avatars_[r.group_id] = path;
    }
  }
  if (success) {
    failures_.Succeeded(r.group_id, r.user_id, r.tid);
  } else {
    failures_.Failed(r.group_id, r.user_id, r.tid, static_cast<int64_t>(GetTickCount64()));
  }
  // Observers may unregister while being told (a row rebuilt): walk a copy
  // and skip the ones that left.
  const std::vector<RequestFaceObserver*> snapshot = observers_;
  for (RequestFaceObserver* o : snapshot) {
    if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) continue;
    o->OnFaceReady(success, path, r.group_id, r.user_id, r.tid);
  }
}

std::string CFaceController::GetCookie() {
  if (!IsServiceUrl(CurrentSettings(), request_.url)) return std::string();
  return CAccountContext::Instance().Cookie();
}

void CFaceController::OnResponse(int status, const std::string& body) {
  // Owning this first frees it after OnDownloaded returns, even if it throws.
  std::unique_ptr<CFaceController> self(this);
  CFaceManager::Instance().OnDownloaded(request_, status, body);
}

std::wstring FacePictureDescriptor(const std::string& relative_path) {
  wchar_t buf[MAX_PATH] = {};
  const DWORD n = GetFullPathNameW(zq::Utf8ToWide(relative_path).c_str(), MAX_PATH, buf, nullptr);
  // When GetFullPathNameW fails or the result would not fit in MAX_PATH, the relative path is
  // passed on as given.
  const std::wstring full = (n > 0 && n < MAX_PATH) ? std::wstring(buf, n) : zq::Utf8ToWide(relative_path);
  return zq::Utf8ToWide(ImageFileDescriptor(zq::WideToUtf8(full)));
}

}  // namespace findwell
