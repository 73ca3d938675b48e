#pragma once
// ZenqoCapture.dll: the screenshot tool the browser loads by file name.
//
// A host calls InitScreenCapture (optional) and the auto-save setters before a
// capture, then StartScreenCapture from one thread. The capture runs on a
// thread of the library; the notification message and the completion
// callback are delivered from that thread.
//
// CaptureDoneCallback receives a std::string BY VALUE: the host must be built
// with the same toolchain and C++ library as the DLL (same std::string layout
// and allocator), see screen_capture/README.md.
#include <windows.h>

#include <string>

#ifdef ZENQO_CAPTURE_BUILD
#define ZENQO_CAPTURE_API __declspec(dllexport)
#else
#define ZENQO_CAPTURE_API __declspec(dllimport)
#endif

// The output path the image was written to (ANSI code page bytes); empty when
// no file was named.
typedef void (*CaptureDoneCallback)(std::string outputPath);

// What StartScreenCapture returns (values are stable: hosts compare them).
#define ZENQO_CAPTURE_WRONG_ACCESS (-1)  // wrong or missing access string: nothing happened
#define ZENQO_CAPTURE_STARTED 0          // a new capture is on its way to the screen
#define ZENQO_CAPTURE_SHOWN_AGAIN 1      // a hidden capture was shown again over a fresh grab
#define ZENQO_CAPTURE_ON_SCREEN 2        // a capture is on screen; it now reports to this call's host
#define ZENQO_CAPTURE_NOT_STARTED 3      // the screen could not be copied or the capture thread not
                                         // started: nothing is on screen, the callback never comes

extern "C" {
// Stores the highlight colour, the initial pen size (1, 2 or 6; 0 keeps the
// default 2) and, with highDpi, doubles every capture size. Returns 0.
ZENQO_CAPTURE_API int InitScreenCapture(COLORREF highlight, int ignored, int reserved, int penSize,
                                        bool highDpi);
// Turns writing an automatically named PNG into the auto-save folder on or
// off; returns `on`.
ZENQO_CAPTURE_API bool SetCaptureAutoSave(bool on);
// The auto-save folder, UTF-8. Null, or text that cannot be converted to the
// ANSI code page, keeps the previous folder.
ZENQO_CAPTURE_API void SetCaptureAutoSavePath(const char* folder);
// Starts a capture. Returns one of the ZENQO_CAPTURE_* codes below.
ZENQO_CAPTURE_API int StartScreenCapture(const char* access, const char* outputPath,
                                         CaptureDoneCallback done, HWND notifyWindow,
                                         UINT notifyMessage);

// Carry no behaviour; present for hosts that import them.
ZENQO_CAPTURE_API int fnScreenCaptureWrapper(void);  // returns 42
ZENQO_CAPTURE_API extern int nScreenCaptureWrapper;  // 0
}

class ZENQO_CAPTURE_API CScreenCaptureWrapper {
 public:
  CScreenCaptureWrapper();
  CScreenCaptureWrapper& operator=(const CScreenCaptureWrapper&);
  CScreenCaptureWrapper& operator=(CScreenCaptureWrapper&&);
};

// Function pointer types for hosts that bind the exports with GetProcAddress.
typedef int (*InitScreenCaptureFn)(COLORREF, int, int, int, bool);
typedef bool (*SetCaptureAutoSaveFn)(bool);
typedef void (*SetCaptureAutoSavePathFn)(const char*);
typedef int (*StartScreenCaptureFn)(const char*, const char*, CaptureDoneCallback, HWND, UINT);
