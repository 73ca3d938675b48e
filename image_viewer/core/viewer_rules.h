#pragma once
// Rules of the viewer window that need no window: navigation, the slideshow,
// keys, the overlay bands, the maximise button, dropped files.
#include <string>
#include <string_view>
#include <vector>

#include "core/image_geometry.h"

namespace pictoscope {

// Tip icons; the number is the kind the window passes around.
enum class TipKind { kOk = 0, kWarn = 1, kError = 2 };
// "tip_ok.png", "tip_warn.png", "tip_error.png".
const char* TipIcon(TipKind kind);

// A tip to show: UTF-8 text and its icon.
struct Tip {
  std::string text;
  TipKind kind = TipKind::kOk;
  bool operator==(const Tip& o) const { return text == o.text && kind == o.kind; }
};

// Previous / next: the index to show (and the direction to record), or the
// tip at an end of the list.
struct NavStep {
  bool moves = false;
  int index = -1;
  NavDirection direction = NavDirection::kNone;
  Tip tip;  // when !moves and the list is not empty
};
NavStep PreviousStep(int current, int count);
NavStep NextStep(int current, int count);
// The slideshow's next index: (current + 1) mod count; -1 for an empty list.
int SlideshowNext(int current, int count);

// What a screen reader calls the thumbnail of picture `index` (from 0): "第1张"...
std::string ThumbnailName(int index);

// Virtual-key codes the viewer reacts to (the system's values).
constexpr unsigned kKeyEscape = 0x1B;
constexpr unsigned kKeyLeft = 0x25;
constexpr unsigned kKeyRight = 0x27;
constexpr unsigned kKey1 = 0x31;
constexpr unsigned kKeyC = 0x43;
constexpr unsigned kKeyOemPlus = 0xBB;
constexpr unsigned kKeyOemMinus = 0xBD;

enum class KeyAction {
  kNone,
  kStopSlideshow,
  kClose,
  kPrevious,
  kNext,
  kToggleActualSize,
  kCopy,
  kZoomIn,
  kZoomOut,
};
struct KeyState {
  bool ctrl = false, shift = false, alt = false;
  bool slideshowRunning = false;
  bool prevEnabled = false;  // btn_prev
  bool nextEnabled = false;  // btn_next
};
KeyAction ActionForKey(unsigned vk, const KeyState& state);

// Side buttons while the mouse moves over the window.
enum class SideButtons {
  kPrev,      // show btn_prev, hide btn_next (idle timer runs)
  kNone,      // hide both (idle timer runs)
  kNext,      // hide btn_prev, show btn_next (idle timer runs)
  kUnchanged, // right of 3 * floor(Ww / 3): stop the idle timer, reset the count
};
// bandTop..bandBottom: the vertical extent of gif_image (less the toolbar
// height while the strip is visible).
SideButtons SideButtonsFor(PointI cursor, int windowWidth, int bandTop, int bandBottom);
// The bottom band where the toolbar shows: 50*s high, 130*s with the strip.
bool InBottomBand(int cursorY, int windowHeight, float s, bool stripVisible);
// The idle tick hides the bars from the fourth tick on.
constexpr unsigned kIdleTicksBeforeHide = 3;

// What the maximise button does.
enum class MaximiseAction { kRestore, kMaximise, kDefer };
// Updates the hints (maxChange, layoutReset) as the button does.
MaximiseAction OnMaximiseButton(WindowHints& hints, bool fullSizePending);
// Double click on the caption: restore or maximise, no deferral.
MaximiseAction OnCaptionDoubleClick(WindowHints& hints);

// Dropped files: backslashes become slashes.
std::wstring SlashPath(std::wstring_view path);
// A picture file by its extension after the last dot, compared exactly:
// "png", "jpg", "jpeg", "gif", "bmp".
bool IsPictureFileName(std::wstring_view name);
// The folder of a slashed path with its trailing slash ("C:/a/" for "C:/a/b.png");
// empty when the path has no slash.
std::wstring FolderOf(std::wstring_view slashedPath);
// Index of `path` in `files`, or -1. File names do not differ by letter case
// (the folder may list "A.PNG" for a drop of "a.png"): an exact match wins,
// else the first match ignoring the case of ASCII letters.
int IndexOfFile(const std::vector<std::wstring>& files, std::wstring_view path);

// Tip for a zoom step refused while a zoom button is held.
Tip ZoomLimitTip(bool zoomIn);
// Tip for the host's forward result: 1 sent, 0 failed, else cancelled.
Tip SendResultTip(int result);

}  // namespace pictoscope
