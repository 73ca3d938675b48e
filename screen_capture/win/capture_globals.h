#pragma once
// Process-wide state of the capture library: one capture at a time. The host
// sets the settings before a capture; everything else is touched only by
// StartScreenCapture (host thread, before the capture thread runs or while its
// window is hidden) and by the capture thread.
#include <windows.h>

#include <atomic>
#include <string>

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
};

// The frozen screen: a bright copy and a dimmed one, both of the virtual
// screen's size, with the virtual origin they were taken at.
struct ScreenCopies {
  int originX = 0, originY = 0, width = 0, height = 0;
  HDC brightDC = nullptr, dimDC = nullptr;
  HBITMAP bright = nullptr, dim = nullptr;
  HGDIOBJ brightOld = nullptr, dimOld = nullptr;
  bool Held() const { return brightDC != nullptr; }
};

extern HMODULE g_module;
extern CaptureSettings g_settings;
extern bool g_autoSave;
extern std::string g_autoSaveFolder;  // ANSI
extern HostContract g_host;
extern std::atomic<bool> g_running;
extern std::atomic<HWND> g_captureWnd;
extern ScreenCopies g_screen;

// Capture-window messages (WM_USER + n).
enum : UINT {
  kMsgPlaceToolbar = 1135,
  kMsgUndo = 1136,
  kMsgTextFont = 1137,
  kMsgTextColour = 1138,
  kMsgFinish = 1139,
  kMsgClose = 1140,
  kMsgCommitText = 1141,
  kMsgFinishSaveAs = 1142,
  kMsgMosaicCell = 1143,
  kMsgMosaicCursor = 1144,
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

// The access string a host must present: the compiled value, or the
// environment's ZENQO_CAPTURE_ACCESS when that holds exactly 17 ASCII
// characters (so a deployment can change it without a rebuild).
std::string AccessString();

// Grabs the virtual screen into g_screen (releasing any earlier copies).
bool GrabScreen();
void ReleaseScreen();

// Starts the capture thread.
bool StartCaptureThread();

}  // namespace zc
