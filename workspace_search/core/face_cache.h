#pragma once
// Where downloaded faces and avatars are cached, relative to the process's
// current folder ("face\..."). Paths are built only from decimal ids and from
// a tid of letters, digits, "-" and "_"; any other tid is not cached.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace findwell {

inline constexpr const char* kFaceRoot = "face\\";

// True for a non-empty tid of ASCII letters, digits, "-" and "_" only (at most
// 128 bytes) that is not a Windows device name (CON, NUL, COM1...).
bool IsSafeTid(const std::string& tid);

// "face\<gid>\<uid>.jpg"
std::string MemberFacePath(int64_t group_id, int64_t user_id);
// "face\<gid>.jpg"
std::string OrgAvatarPath(int64_t group_id);
// "face\chat\<tid>.jpg" for a safe tid, "" otherwise. The one name of a
// group-chat face, used both when writing and when probing.
std::string ChatFacePath(const std::string& tid);

// Where a finished download of (gid, uid, tid) is written: a member face when
// uid > 0, else a group-chat face when tid is not empty, else the group's
// avatar. folder ends in "\"; both empty when it must not be cached.
struct FaceCacheTarget {
  std::string folder;
  std::string path;
  bool Cacheable() const { return !path.empty(); }
};
FaceCacheTarget FaceCachePath(int64_t group_id, int64_t user_id, const std::string& tid);

// The folders to create, outermost first, for a folder path ending in "\":
// "face\12\" -> {"face", "face\12"}.
std::vector<std::string> FolderChain(const std::string& folder);

// Whether a finished download is a picture worth keeping: fetchwell reported
// success (code 0: HTTP 200) and the body is not empty.
bool IsFaceDownloadUsable(int code, const std::string& body);

// The kit's image descriptor for a picture file at `path`: "file='<path>'",
// or with double quotes when the path holds an apostrophe (a user folder such
// as O'Brien), so that no character of the path ends the value. The kit's
// values have no escapes: a path holding both quotes cannot be expressed and
// gives "" (Windows paths never hold a double quote).
std::string ImageFileDescriptor(const std::string& path);

// Faces whose download failed in this dialog. A failure is not cached on
// disk, so without this every search that shows the row would download it
// again; a face is asked for again at most once, after a pause.
class FaceFailureMemory {
 public:
  static constexpr int64_t kRetryPauseMs = 60000;

  // Whether a download of the face (gid, uid, tid) may start at now_ms.
  bool MayRequest(int64_t group_id, int64_t user_id, const std::string& tid, int64_t now_ms) const;
  void Failed(int64_t group_id, int64_t user_id, const std::string& tid, int64_t now_ms);
  void Succeeded(int64_t group_id, int64_t user_id, const std::string& tid);
  // A new dialog: everything may be asked for again.
  void Clear() { failures_.clear(); }

 private:
  struct Failure {
    int count = 0;
    int64_t last_ms = 0;
  };
  static std::string Key(int64_t group_id, int64_t user_id, const std::string& tid);
  std::map<std::string, Failure> failures_;
};

}  // namespace findwell
