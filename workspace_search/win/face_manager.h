#pragma once
// Faces of contacts and group chats and the avatars of other organisations:
// found in the "face\" cache under the current folder, downloaded when
// missing, and announced to every registered contact row.
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/face_cache.h"
#include "win/request.h"

namespace findwell {

struct FaceRequest {
  int64_t group_id = 0;
  int64_t user_id = 0;
  std::string tid;
  std::string url;
};

class CFaceManager {
 public:
  class RequestFaceObserver {
   public:
    virtual ~RequestFaceObserver() = default;
    // A download finished; path is the cached file ("" when nothing was
    // stored). Observers decide whether the picture is theirs.
    virtual void OnFaceReady(bool success, const std::string& path, int64_t group_id, int64_t user_id,
                             const std::string& tid) = 0;
  };

  static CFaceManager& Instance();

  // Cached paths (relative, UTF-8) that still exist on disk, else "".
  std::string MemberFace(int64_t group_id, int64_t user_id);
  std::string OrgAvatar(int64_t group_id);
  std::string ChatFace(const std::string& tid);
  // Looks for the cache file on disk and records it when present.
  bool ProbeMemberFace(int64_t group_id, int64_t user_id);
  bool ProbeOrgAvatar(int64_t group_id);
  bool ProbeChatFace(const std::string& tid);

  // Starts a download for (group, user, tid) answered to wnd. An empty URL,
  // or one that is not http(s), requests nothing.
  void RequestFace(CMainWnd* owner, HWND wnd, int64_t group_id, int64_t user_id, const std::string& tid,
                   const std::string& url);

  // A dialog starts: faces that failed in the last one may be asked for again.
  void NewDialog() { failures_.Clear(); }

  void Register(RequestFaceObserver* observer);
  void Unregister(RequestFaceObserver* observer);

  // A download finished: store a usable picture and tell every observer.
  void OnDownloaded(const FaceRequest& request, int status, const std::string& body);

 private:
  std::map<int, std::map<int64_t, std::string>> member_faces_;  // by low 32 bits of the group id
  std::map<int64_t, std::string> org_avatars_;
  std::map<std::string, std::string> chat_faces_;
  std::vector<RequestFaceObserver*> observers_;
  FaceFailureMemory failures_;
};

// One avatar download; deletes itself when its answer has been handled.
class CFaceController : public IRequestInterface {
 public:
  CFaceController(CMainWnd* owner, FaceRequest request) : IRequestInterface(owner), request_(std::move(request)) {}
  std::string GetUrl() override { return request_.url; }
  std::string GetQuery() override { return std::string(); }
  // The sign-in cookie goes only to our own service hosts, never to a host
  // that an answer named.
  std::string GetCookie() override;
  int GetType() override { return 6; }
  void OnResponse(int status, const std::string& body) override;
  bool OwnedByRequest() const override { return true; }

 private:
  FaceRequest request_;
};

// The kit's descriptor of a cached picture by its absolute path (the kit reads
// pictures that are not in the skin package from disk only by absolute path),
// quoted so that no character of the current folder changes it; "" when the
// path cannot be expressed.
std::wstring FacePictureDescriptor(const std::string& relative_path);

}  // namespace findwell
