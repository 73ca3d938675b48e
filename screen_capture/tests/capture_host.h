#pragma once
// A host of ZenqoCapture.dll for the tests, as the browser is one: it loads
// the DLL by file name, binds the exports with GetProcAddress, shows a known
// picture on the screen with a window of its own, and finds the capture's
// windows. Input, waiting, the screen and the clipboard come from the shared
// test kit (common/testing/win), which the tests use directly.
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/testing/win/clipboard.h"
#include "common/testing/win/input.h"
#include "common/testing/win/screen.h"
#include "common/testing/win/wait.h"
#include "zenqo_capture.h"
#include "zenqo_capture_access.h"

namespace zct {

struct Api {
  HMODULE dll = nullptr;
  InitScreenCaptureFn init = nullptr;
  SetCaptureAutoSaveFn autoSave = nullptr;
  SetCaptureAutoSavePathFn autoSavePath = nullptr;
  StartScreenCaptureFn start = nullptr;
  int (*fn)() = nullptr;
  int* n = nullptr;
};
// Loads ZenqoCapture.dll once per process; null members when missing.
const Api& LoadApi();

// ---- the capture's windows -------------------------------------------------------
HWND FindCaptureWindow();  // visible "OttelCapture" window, or null
HWND FindToolbar();        // the capture window's toolbar ("KelvraGUI"), or null
bool ToolbarVisible();
RECT WindowRectOf(HWND w);
// Waits until the capture window is up and active (its start click landed).
bool WaitCaptureReady(int timeoutMs = 10000);
// Waits until no capture window exists.
bool WaitCaptureGone(int timeoutMs = 10000);
// Centre of the toolbar button `index` (0..9, left to right) in screen coordinates.
POINT ToolbarButton(int index, int scale = 1);

// ---- pictures --------------------------------------------------------------------
// The known picture at virtual-screen client coordinates.
uint32_t PatternAt(int x, int y);
// Decodes an image file with GDI+ (path in the ANSI code page).
zq::test::Pixels ReadImageFile(const std::string& ansiPath);
// Saves a picture as PNG in <build>/artifacts/screen_capture/<name>.png.
void SaveArtifact(const zq::test::Pixels& p, const std::wstring& name);
void SaveScreenArtifact(const std::wstring& name);
// Pixels of `p` that differ from the pattern over `r` (virtual client
// coordinates); `skip` returns true for pixels not to compare.
int CountPatternMismatches(const zq::test::Pixels& p, const RECT& r,
                           const std::function<bool(int x, int y)>& skip = nullptr);

// ---- the known screen --------------------------------------------------------------
// A window of the host covering the virtual screen with the pattern, with
// a child control (a second, smaller window on top) for hover tests.
class Backdrop {
 public:
  Backdrop();
  ~Backdrop();
  HWND hwnd() const { return hwnd_; }
  HWND child() const { return child_; }
  HWND top() const { return top_; }

 private:
  HWND hwnd_ = nullptr, child_ = nullptr, top_ = nullptr;
};

// ---- what the host hears ---------------------------------------------------------
constexpr UINT kNotifyMessage = WM_APP + 77;
struct HostLog {
  int callbacks = 0;
  int notifications = 0;
  bool notifiedBeforeCallback = false;  // at the callback, the notification was already posted
  std::string path;
};
HostLog& Log();
void ResetLog();
// The host's notification window (owned by the test thread).
HWND NotifyWindow();
// The completion callback the tests hand over.
void DoneCallback(std::string path);
// A second callback, to see which one a capture calls.
void OtherCallback(std::string path);
extern int g_otherCalls;

// StartScreenCapture with the build's access string.
int Start(const char* output, CaptureDoneCallback done = DoneCallback, HWND notify = nullptr,
          UINT message = kNotifyMessage);

// A fresh, empty folder under the temp folder (ANSI path, no trailing slash).
std::string MakeTempFolder(const char* name);

}  // namespace zct
