#pragma once
// The viewer's picture list: the host's JSON description, one record per
// picture, and the bookkeeping of requests, arrivals and showing that the
// window applies. No window is touched here; the window reads the plans these
// functions return and does the drawing, tips and host calls.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_buffer.h"

namespace pictoscope {

// One picture of the list. URLs are UTF-8 and normalised (see NormaliseUrl).
struct PictureRecord {
  std::string smallUrl;   // "s_url", kept only
  std::string mediumUrl;  // "m_url", kept only
  std::string largeUrl;   // "l_url", requested as the preview
  std::string fullUrl;    // "o_url", requested for the full-size picture
  int angle = 0;          // "angle", quarter turns applied to the preview
  std::string mid;        // "mid", kept only
  std::string sha;        // "sha", passed to the add-face callback
  bool isSvg = false;     // "is_svg": full size opens the browser page
  int type = 0;           // "type", passed to the add-face callback
  bool canSend = false;   // "can_send": forwarding allowed
  std::string elementText;               // the element as compact JSON
  std::unique_ptr<ByteBuffer> preview;   // bytes of the preview, or null
  std::unique_ptr<ByteBuffer> full;      // bytes of the full-size picture, or null
};

struct Description {
  std::vector<PictureRecord> pictures;  // never empty in a parsed description
  int initialIndex = 0;                 // "c_index" (may lie outside the list)
};

// "https:" in front of a URL that starts neither with "https:" nor "http:"
// (so "//host/x" becomes "https://host/x"); an empty URL stays empty.
std::string NormaliseUrl(std::string_view url);

// Reads the host's description. nullopt when the text is empty or not JSON,
// the root is not an object, "pics" is not an array, no element yields a
// record, or a member the viewer reads holds a value of a type the JSON
// library cannot convert ("c_index", "angle", "type" to int; "is_svg",
// "can_send" to bool; the URLs, "mid", "sha" to string). Null elements and
// elements that are not objects are skipped. Never throws.
std::optional<Description> ParseDescription(std::string_view text) noexcept;

// A failure the host reported as JSON in place of picture bytes.
struct HostFailure {
  int state = 0;        // read and ignored by the window
  std::string message;  // the tip text (UTF-8), may be empty
};
// nullopt when the bytes are not a JSON document (they are picture data, or
// empty). A parsed document is a failure report; "state" and "message" are
// taken from an object root when convertible, else left at their defaults.
std::optional<HostFailure> ReadHostFailure(const std::uint8_t* data, std::size_t size) noexcept;

enum class PictureKind { kPreview, kFull };

// What Show(i) asks of the window.
struct ShowPlan {
  enum class What {
    kIgnored,      // index outside the active list: nothing changes
    kFolderFile,   // folder mode: load folderFile
    kBytes,        // load *bytes (preview or full, see kind)
    kPlaceholder,  // show "loader.gif" and call the host with requestUrl (if any)
  };
  What what = What::kIgnored;
  int previous = -1;            // thumbnail to deselect (old current index)
  int index = -1;               // thumbnail to select, the new current index
  PictureKind kind = PictureKind::kPreview;
  const ByteBuffer* bytes = nullptr;  // kBytes: owned by the record
  int angle = 0;                // kBytes preview: the record's angle to apply
  bool originEnabled = false;   // btn_originpic: enabled for a preview, off for full size
  std::string requestUrl;       // kPlaceholder: URL for GetPicDataFun; empty = no call
  std::wstring folderFile;      // kFolderFile
};

// What an answer of the host (onGetPicData) asks of the window.
struct ArrivalPlan {
  bool dropped = true;          // index outside the list: buffer freed, nothing else
  PictureKind kind = PictureKind::kPreview;
  bool isCurrent = false;       // the answer is for the picture shown
  // Host failure report: error tip with failureMessage + "error404.png" when
  // current; the thumbnail shows "error404.png" when thumbnailError.
  bool hostFailure = false;
  std::string failureMessage;
  bool thumbnailError = false;
  // Picture data (hostFailure false):
  bool networkTip = false;      // current and empty: tip "网络异常" (warning)
  const ByteBuffer* bytes = nullptr;  // what to size, load and thumbnail; valid while the plan and list live
  int rotation = 0;             // current: rotation to apply when non-zero
  bool originEnabled = false;   // current: btn_originpic state
  bool startDeferredMaximise = false;  // current: start the 5 s maximise timer
  bool thumbnailLoad = false;   // preview: the thumbnail at index loads *bytes
  std::unique_ptr<ByteBuffer> held;  // an empty answer lives here until the plan goes
};

// The list the window owns, with the window-level state around requests.
class PictureList {
 public:
  // Replaces the list by a parsed description (after Clear).
  void Assign(Description description);
  // Frees every buffer, empties the list and the folder list, leaves folder
  // mode, and sets current and initial index to -1.
  void Clear();

  std::size_t size() const { return m_records.size(); }
  bool empty() const { return m_records.empty(); }
  // The record at index, or null when the index lies outside the list.
  PictureRecord* At(int index);
  const PictureRecord* At(int index) const;
  // The record shown, or null (folder mode, nothing shown yet).
  const PictureRecord* Current() const { return At(m_current); }
  int current() const { return m_current; }
  int initialIndex() const { return m_initial; }

  // Folder browsing: the files of the dropped picture's folder replace the list.
  void EnterFolderMode(std::vector<std::wstring> files);
  bool folderMode() const { return m_folderMode; }
  const std::vector<std::wstring>& folderFiles() const { return m_folderFiles; }
  // Entries of the active list: folder files in folder mode, else pictures.
  std::size_t activeCount() const;

  // The URL to pass to GetPicDataFun for (index, kind); nullopt for an index
  // outside the list, when those bytes are present, or when the URL is empty.
  std::optional<std::string> RequestUrl(int index, PictureKind kind) const;

  // Makes i current (when inside the active list) and says how to show it.
  // Forgets the rotation remembered for the full-size request.
  ShowPlan Show(int i);

  // Full size asked for: marks it for this window's life and remembers the
  // rotation to reapply; `pending` when bytes will be requested (not SVG).
  void BeginFullSize(int rotation, bool pending);
  bool fullSizeRequested() const { return m_fullRequested; }
  bool fullSizePending() const { return m_fullPending; }
  // The maximise button was pressed while the full-size request is pending.
  void DeferMaximise() { m_maximiseDeferred = true; }
  bool maximiseDeferred() const { return m_maximiseDeferred; }

  // Files the window wrote for sizing; removed when the window goes.
  void AddTempFile(std::wstring path) { m_tempFiles.push_back(std::move(path)); }
  // Hands over (and forgets) every recorded temporary file.
  std::vector<std::wstring> TakeTempFiles();

  // Takes an answer of the host: attaches picture bytes to the record
  // (replacing an earlier answer of the same kind) and plans the window's work.
  ArrivalPlan Arrive(int index, std::string_view url, std::unique_ptr<ByteBuffer> bytes);

 private:
  void EndPendingFullSize(ArrivalPlan& plan);

  std::vector<PictureRecord> m_records;
  std::vector<std::wstring> m_folderFiles;
  std::vector<std::wstring> m_tempFiles;
  bool m_folderMode = false;
  int m_current = -1;
  int m_initial = -1;
  bool m_fullRequested = false;
  bool m_fullPending = false;
  bool m_maximiseDeferred = false;
  int m_rememberedRotation = 0;
};

}  // namespace pictoscope
