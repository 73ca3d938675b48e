#pragma once
// Process-wide state of the viewer library shared by the exports (host
// threads) and the viewer thread: the module, the host callbacks, the window
// currently published to the host, and the host calls posted to it.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/byte_buffer.h"
#include "include/pictoscope.h"

namespace pictoscope::win {

// Host calls reach the window as these posted messages. Any process may post
// to the window, so they carry no pointer: the wParam of the first two is an
// id for what the host handed over, which the window takes with
// TakeHostAnswer.
constexpr UINT kMsgPicData = WM_USER + 1;     // wParam id: the record and the picture's bytes
constexpr UINT kMsgAddFace = WM_USER + 3;     // wParam id: the index and the answer's bytes
constexpr UINT kMsgSendResult = WM_USER + 5;  // wParam result

struct PicDataRecord {
  int index = -1;
  std::string url;
};

// What the host handed over: onGetPicData's record and bytes, or onAddFace's
// index and bytes.
struct HostAnswer {
  std::unique_ptr<PicDataRecord> record;
  int index = -1;
  std::unique_ptr<ByteBuffer> bytes;
};

// The answer that message `msg` posted to `hwnd` with wParam `id` stands
// for, taken once; nothing for a message the library did not post.
std::optional<HostAnswer> TakeHostAnswer(HWND hwnd, UINT msg, WPARAM id);

HINSTANCE Module();

struct HostCallbacks {
  GetPicDataFun getPicData = nullptr;
  AddFaceFun addFace = nullptr;
  NotifyUpdateCustomFaceFun notifyUpdate = nullptr;
  SendImageFun sendImage = nullptr;
};
// The callbacks as installed right now.
HostCallbacks Callbacks();

// Viewer registry. Each openPictoscope takes a new sequence number; only the
// newest viewer may publish its window. Returns false when a newer open has
// come meanwhile (the caller closes its window).
bool PublishViewer(HWND hwnd, std::uint64_t seq);
// Whether seq still belongs to the newest open.
bool IsNewestOpen(std::uint64_t seq);
// The window is going: it is no longer reachable from host calls, and host
// messages already queued for it are freed.
void RetireViewer(HWND hwnd);

// Scheme and host of the browser's image page: ZENQO_IMAGE_VIEW_WEB, else
// the compiled default.
std::string ImageViewHost();

// Debug output lines of the library.
void DebugLine(const char* format, ...);

}  // namespace pictoscope::win
