// The exports of ZenqoCapture.dll. Each catches everything: no exception
// leaves the library.
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include <cstring>

#include "core/capture_state.h"
#include "core/toolbar_model.h"
#include "win/capture_globals.h"

using namespace zc;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" {

int nScreenCaptureWrapper = 0;

int fnScreenCaptureWrapper(void) { return 42; }

int InitScreenCapture(COLORREF highlight, int /*ignored*/, int reserved, int penSize, bool highDpi) {
  g_settings.highlight = highlight;
  g_settings.reserved = reserved;
  g_settings.penSize = core::AcceptedPenSize(penSize, g_settings.penSize);
  if (highDpi) {
    // Sizes follow s = 2; a second high-DPI call keeps them (there is no
    // layout or magnifier picture for any larger scale).
    core::ScaleSettings sc = core::ScaleFor(true);
    g_settings.scale = sc.scale;
    g_settings.gap = sc.gap;
    g_settings.magnifierWidth = sc.magnifier.cx;
    g_settings.magnifierHeight = sc.magnifier.cy;
    g_settings.textMinWidth = sc.textBoxMin.cx;
    g_settings.textMinHeight = sc.textBoxMin.cy;
  }
  return 0;
}

bool SetCaptureAutoSave(bool on) {
  g_autoSave = on;
  return on;
}

void SetCaptureAutoSavePath(const char* folder) {
  if (!folder) return;
  try {
    size_t n = std::strlen(folder);
    // Strict conversions: text that is not UTF-8, or that the ANSI code page
    // cannot hold, keeps the previous folder instead of a mangled one.
    int wn = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, folder, static_cast<int>(n), nullptr, 0);
    if (n > 0 && wn <= 0) return;
    std::wstring wide(static_cast<size_t>(wn), L'\0');
    if (wn > 0) MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, folder, static_cast<int>(n), wide.data(), wn);
    BOOL lossy = FALSE;
    int an = wn > 0 ? WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wn, nullptr, 0, nullptr, &lossy) : 0;
    if (wn > 0 && (an <= 0 || lossy)) return;
    std::string ansi(static_cast<size_t>(an), '\0');
    if (an > 0) WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wn, ansi.data(), an, nullptr, nullptr);
    g_autoSaveFolder = std::move(ansi);
  } catch (...) {
  }
}

int StartScreenCapture(const char* access, const char* outputPath, CaptureDoneCallback done,
                       HWND notifyWindow, UINT notifyMessage) {
  try {
    if (!core::AccessMatches(access, AccessString())) return -1;
    g_host.done = done;
    g_host.notifyWindow = notifyWindow;
    g_host.notifyMessage = notifyMessage;
    g_host.outputPath = outputPath ? outputPath : "";

    HWND wnd = g_captureWnd.load();
    if (wnd && IsWindow(wnd) && IsWindowVisible(wnd)) return 2;
    if (g_running.load()) {
      // The thread lives on with a hidden window: grab anew and show it again.
      ReleaseScreen();
      GrabScreen();
      if (wnd && IsWindow(wnd)) {
        SetWindowPos(wnd, nullptr, g_screen.originX, g_screen.originY, g_screen.width, g_screen.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(wnd, SW_SHOW);
      }
      return 1;
    }
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);  // kept for the life of the process
    GrabScreen();
    g_running = true;
    if (!StartCaptureThread()) {
      g_running = false;
      ReleaseScreen();
    }
    return 0;
  } catch (...) {
    return -1;
  }
}

}  // extern "C"

CScreenCaptureWrapper::CScreenCaptureWrapper() {}
CScreenCaptureWrapper& CScreenCaptureWrapper::operator=(const CScreenCaptureWrapper&) { return *this; }
CScreenCaptureWrapper& CScreenCaptureWrapper::operator=(CScreenCaptureWrapper&&) { return *this; }
