/*
 * Builds the relative cache paths under kFaceRoot for member faces, group avatars and group-chat
 * faces, and checks a tid before it becomes part of a file name. FaceCachePath picks one of the
 * three path builders and the folder to create, and FolderChain splits that folder into the
 * folders to create, outermost first. ImageFileDescriptor wraps a path for the picture control.
 * FaceFailureMemory keeps, per (gid, uid, tid) key, the number of failed downloads and the time of
 * the last one, so callers ask MayRequest before a download and report Failed or Succeeded after
 * it.
 */
#include "core/face_cache.h"

namespace findwell {

namespace {

// Windows opens these names as devices in any folder and with any extension
// ("face\chat\NUL.jpg" is the null device), so they never name a picture.
bool IsDeviceName(const std::string& name) {
  // Upper-cases ASCII only, so "nul", "Nul" and "NUL" all meet the same test.
  std::string upper = name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  // Exactly four characters: COM or LPT followed by one decimal digit, e.g. "com7"; "COM10" has
  // five and is not matched.
  return upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
         upper[3] >= '0' && upper[3] <= '9';
}

}  // namespace

bool IsSafeTid(const std::string& tid) {
  // The length test runs first, so an empty tid or one over 128 bytes is rejected without a scan.
  if (tid.empty() || tid.size() > 128) return false;
  for (char c : tid) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  // A tid such as "aux" passes the character test and is still refused here.
  return !IsDeviceName(tid);
}

std::string MemberFacePath(int64_t group_id, int64_t user_id) {
  return std::string(kFaceRoot) + std::to_string(group_id) + "\\" + std::to_string(user_id) + ".jpg";
}

std::string OrgAvatarPath(int64_t group_id) {
  return std::string(kFaceRoot) + std::to_string(group_id) + ".jpg";
}

// Group-chat faces get a folder of their own: a tid of digits would otherwise
// share its name with a group's avatar or a member's face.
std::string ChatFacePath(const std::string& tid) {
  if (!IsSafeTid(tid)) return std::string();
  return std::string(kFaceRoot) + "chat\\" + tid + ".jpg";
}

FaceCacheTarget FaceCachePath(int64_t group_id, int64_t user_id, const std::string& tid) {
  FaceCacheTarget t;
  // uid takes precedence over tid: with uid 5 and tid "abc" the member path is used and tid is
  // ignored.
  if (user_id > 0) {
    t.folder = std::string(kFaceRoot) + std::to_string(group_id) + "\\";
    t.path = MemberFacePath(group_id, user_id);
  } else if (!tid.empty()) {
    t.path = ChatFacePath(tid);
    // A rejected tid leaves folder empty too, so Cacheable() is false and nothing is written.
    if (!t.path.empty()) t.folder = std::string(kFaceRoot) + "chat\\";
  } else {
    t.folder = kFaceRoot;
    t.path = OrgAvatarPath(group_id);
  }
  return t;
}

std::vector<std::string> FolderChain(const std::string& folder) {
  std::vector<std::string> chain;
  for (size_t pos = folder.find('\\'); pos != std::string::npos; pos = folder.find('\\', pos + 1)) {
    // Each backslash that follows a non-backslash ends a prefix: "face\12\" has them at 4 and 7,
    // giving "face" and "face\12"; a leading or doubled backslash adds no empty or repeated entry.
    if (pos > 0 && folder[pos - 1] != '\\') chain.push_back(folder.substr(0, pos));
  }
  // A folder without a trailing backslash still gets itself as the last entry.
  if (!folder.empty() && folder.back() != '\\') chain.push_back(folder);
  return chain;
}

bool IsFaceDownloadUsable(int code, const std::string& body) { return code == 0 && !body.empty(); }

std::string ImageFileDescriptor(const std::string& path) {
  if (path.empty()) return std::string();
  const bool apostrophe = path.find('\'') != std::string::npos;
  const bool quote = path.find('"') != std::string::npos;
  if (apostrophe && quote) return std::string();
  // Example: "face\O'Brien\1.jpg" holds an apostrophe, so it is wrapped in double quotes.
  const char q = apostrophe ? '"' : '\'';
  return "file=" + std::string(1, q) + path + std::string(1, q);
}

std::string FaceFailureMemory::Key(int64_t group_id, int64_t user_id, const std::string& tid) {
  // The slashes keep the fields apart: (1, 23, "") and (12, 3, "") give "1/23/" and "12/3/".
  return std::to_string(group_id) + "/" + std::to_string(user_id) + "/" + tid;
}

bool FaceFailureMemory::MayRequest(int64_t group_id, int64_t user_id, const std::string& tid,
                                   int64_t now_ms) const {
  auto it = failures_.find(Key(group_id, user_id, tid));
  if (it == failures_.end()) return true;
  // With kRetryPauseMs of 60000, a first failure at 0 allows one retry from 60000 on; a second
  // failure raises count to 2 and blocks the key until Succeeded or Clear.
  return it->second.count == 1 && now_ms - it->second.last_ms >= kRetryPauseMs;
}

void FaceFailureMemory::Failed(int64_t group_id, int64_t user_id, const std::string& tid, int64_t now_ms) {
  // operator[] creates a zeroed entry the first time a key fails.
  Failure& f = failures_[Key(group_id, user_id, tid)];
  ++f.count;
  f.last_ms = now_ms;
}

void FaceFailureMemory::Succeeded(int64_t group_id, int64_t user_id, const std::string& tid) {
  failures_.erase(Key(group_id, user_id, tid));
}

}  // namespace findwell
