// The exports of ZenqoCapture.dll. Each catches everything: no exception
// leaves the library.
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include <cstring>
#include <mutex>

#include "core/capture_state.h"
#include "core/toolbar_model.h"
#include "win/capture_globals.h"
#include "win/hover_walk.h"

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
  try {
    CaptureSettings s = SettingsNow();
    s.highlight = highlight;
    s.reserved = reserved;
    s.penSize = core::AcceptedPenSize(penSize, s.penSize);
    if (highDpi) {
      // Sizes follow s = 2; a second high-DPI call keeps them (there is no
      // layout or magnifier picture for any larger scale).
      core::ScaleSettings sc = core::ScaleFor(true);
      s.scale = sc.scale;
      s.gap = sc.gap;
      s.magnifierWidth = sc.magnifier.cx;
      s.magnifierHeight = sc.magnifier.cy;
      s.textMinWidth = sc.textBoxMin.cx;
      s.textMinHeight = sc.textBoxMin.cy;
    }
    StoreSettings(s);
  } catch (...) {
  }
  return 0;
}

bool SetCaptureAutoSave(bool on) {
  try {
    SetAutoSave(on);
  } catch (...) {
  }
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
    SetAutoSaveFolder(std::move(ansi));
  } catch (...) {
  }
}

int StartScreenCapture(const char* access, const char* outputPath, CaptureDoneCallback done,
                       HWND notifyWindow, UINT notifyMessage) {
  try {
    const bool accessOk = core::AccessMatches(access, AccessString());
    // The capture thread gets the contract as a record of its own: nothing
    // here writes what that thread reads.
    auto record = std::make_unique<StartRecord>();
    record->host.done = done;
    record->host.notifyWindow = notifyWindow;
    record->host.notifyMessage = notifyMessage;
    record->host.outputPath = outputPath ? outputPath : "";
    FillAutoSave(record->host);
    record->settings = SettingsNow();

    std::lock_guard<std::mutex> hold(LiveLock());
    std::shared_ptr<LiveCapture> live = Live();
    // A capture whose window is not made yet is as good as on screen.
    const bool visible = live && (!live->wnd || IsWindowVisible(live->wnd));
    switch (core::DecideStart(accessOk, visible, live != nullptr)) {
      case core::StartAction::kRefuse:
        return ZENQO_CAPTURE_WRONG_ACCESS;
      case core::StartAction::kAlreadyOnScreen:
        live->pending = std::move(record);
        if (live->wnd) PostMessageW(live->wnd, kMsgTakeOver, 0, 0);
        return ZENQO_CAPTURE_ON_SCREEN;
      case core::StartAction::kReshow:
        // The hidden window comes back over a fresh copy of the screen.
        record->hoverTree = BuildHoverTree();
        record->screen = GrabScreen();
        if (!record->screen) return ZENQO_CAPTURE_NOT_STARTED;
        live->pending = std::move(record);
        PostMessageW(live->wnd, kMsgTakeOver, 0, 0);
        return ZENQO_CAPTURE_SHOWN_AGAIN;
      case core::StartAction::kFresh:
        break;
    }
    static std::once_flag gdiplus;
    std::call_once(gdiplus, [] {
      Gdiplus::GdiplusStartupInput input;
      ULONG_PTR token = 0;
      Gdiplus::GdiplusStartup(&token, &input, nullptr);  // kept for the life of the process
    });
    record->hoverTree = BuildHoverTree();
    record->screen = GrabScreen();
    if (!record->screen) return ZENQO_CAPTURE_NOT_STARTED;
    live = std::make_shared<LiveCapture>();
    Live() = live;
    if (!StartCaptureThread(live, std::move(record))) {
      Live().reset();
      return ZENQO_CAPTURE_NOT_STARTED;
    }
    return ZENQO_CAPTURE_STARTED;
  } catch (...) {
    return ZENQO_CAPTURE_NOT_STARTED;
  }
}

}  // extern "C"

CScreenCaptureWrapper::CScreenCaptureWrapper() {}
CScreenCaptureWrapper& CScreenCaptureWrapper::operator=(const CScreenCaptureWrapper&) { return *this; }
CScreenCaptureWrapper& CScreenCaptureWrapper::operator=(CScreenCaptureWrapper&&) { return *this; }
