#include "win/capture_globals.h"

#include <cstdlib>

#include "core/capture_state.h"
#include "zenqo_capture_access.h"

namespace zc {

HMODULE g_module = nullptr;
CaptureSettings g_settings;
bool g_autoSave = false;
std::string g_autoSaveFolder;
HostContract g_host;
std::atomic<bool> g_running{false};
std::atomic<HWND> g_captureWnd{nullptr};
ScreenCopies g_screen;

std::string AccessString() {
  static_assert(sizeof(ZENQO_CAPTURE_ACCESS) == 18, "the access string has 17 characters");
  if (const char* env = std::getenv("ZENQO_CAPTURE_ACCESS")) {
    if (core::IsValidAccessString(env)) return env;
  }
  return ZENQO_CAPTURE_ACCESS;
}

}  // namespace zc
