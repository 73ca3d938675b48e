#pragma once
// Process-wide pieces of the capture library. What a capture needs from the
// host (the contract, the settings, the frozen screen) is handed to its
// thread as a record it owns; the only state shared across threads is the
// settings the exports keep for the next capture and the registry of the
// running capture, each behind its lock.
#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/hover_tree.h"
#include "include/zenqo_capture.h"

namespace zc {

// Sizes that InitScreenCapture's high-DPI flag doubles; each is its value at
// scale 1 times the scale.
struct CaptureSettings {
  int scale = 1;                           // s
  COLORREF highlight = RGB(0x66, 0xD6, 0xF6);
  int penSize = 2;                         // initial size of every tool: 1, 2 or 6
  int reserved = 0;                        // InitScreenCapture's third argument
  int gap = 5;                             // selection to toolbar or magnifier
  int magnifierWidth = 118, magnifierHeight = 148;
  int textMinWidth = 35, textMinHeight = 35;
};

// What the host handed to the running capture.
struct HostContract {
  std::string outputPath;  // ANSI bytes, may be empty
  CaptureDoneCallback done = nullptr;
  HWND notifyWindow = nullptr;
  UINT notifyMessage = 0;
  bool autoSave = false;
  std::string autoSaveFolder;  // ANSI
};

// The frozen screen: a bright copy and a dimmed one, both of the virtual
// screen's size, with the virtual origin they were taken at. Owns its GDI
// objects.
class ScreenCopies {
 public:
  ScreenCopies() = default;
  ~ScreenCopies();
  ScreenCopies(const ScreenCopies&) = delete;
  ScreenCopies& operator=(const ScreenCopies&) = delete;
  bool Held() const { return brightDC != nullptr; }

  int originX = 0, originY = 0, width = 0, height = 0;
  HDC brightDC = nullptr, dimDC = nullptr;
  HBITMAP bright = nullptr, dim = nullptr;
  HGDIOBJ brightOld = nullptr, dimOld = nullptr;
};

// Everything one capture starts from, taken on the host's thread and then
// owned by the capture thread: the contract, the settings at that moment,
// the frozen screen and the window tree under it.
struct StartRecord {
  HostContract host;
  CaptureSettings settings;
  std::unique_ptr<ScreenCopies> screen;  // null when only the contract changes
  std::vector<core::WindowNode> hoverTree;
};

// The capture StartScreenCapture talks to. Guarded by LiveLock().
struct LiveCapture {
  HWND wnd = nullptr;  // null until the window exists
  // A newer contract (and maybe a new screen) for the capture thread to take
  // when it receives kMsgTakeOver or finishes.
  std::unique_ptr<StartRecord> pending;
};
std::mutex& LiveLock();
// The running capture, or null. Read and written under LiveLock().
std::shared_ptr<LiveCapture>& Live();

extern HMODULE g_module;

// Capture-window messages (WM_USER + n). None carries a pointer: any process
// can post them.
enum : UINT {
  kMsgPlaceToolbar = 1135,
  kMsgUndo = 1136,
  kMsgTextFont = 1137,
  kMsgTextColour = 1138,
  kMsgFinish = 1139,
  kMsgClose = 1140,
  kMsgCommitText = 1141,
  kMsgFinishSaveAs = 1142,
  kMsgMosaicCell = 1143,  // wParam: the slider's value
  kMsgMosaicCursor = 1144,
  kMsgTakeOver = 1145,    // take Live()->pending
  kMsgStart = 1146,
};

// Resource ids of the library.
enum : int {
  kResCross = 102,
  kResSkin = 104,
  kResMagnifier = 105,
  kResMagnifier2x = 109,
  kResArrow = 132,
  kResMove = 133,
  kResSizeNesw = 134,
  kResSizeNwse = 135,
  kResSizeWe = 136,
  kResSizeNs = 137,
  kResMosaicBig = 151,
  kResMosaicMiddle = 152,
  kResMosaicSmall = 153,
};

// The access string a host must present (a build setting).
std::string AccessString();

// The settings and auto-save choice the next capture starts with (copied
// under their lock).
CaptureSettings SettingsNow();
void StoreSettings(const CaptureSettings& settings);
void SetAutoSave(bool on);
void SetAutoSaveFolder(std::string ansi);
void FillAutoSave(HostContract& host);

// Grabs the virtual screen; null when it cannot be copied.
std::unique_ptr<ScreenCopies> GrabScreen();

// Starts a capture thread that owns `record` and reports to `live`. False
// (and nothing started) when no thread could be made.
bool StartCaptureThread(std::shared_ptr<LiveCapture> live, std::unique_ptr<StartRecord> record);

// The settings and screen of the capture running on this thread (defaults
// and an empty screen on any other thread).
const CaptureSettings& CurrentSettings();
const ScreenCopies& CurrentScreen();

}  // namespace zc
