#pragma once
// The libraries as the browser loads them: by file name through the system's
// library search (LoadLibrary), every export bound by name (GetProcAddress).
// A library whose public header is not part of this build, or whose DLL is
// not found, is left out with a reason; the rest of the host works without it.
#include <windows.h>

#include <string>
#include <vector>

#include "pickwell.h"
#include "fetchwell.h"
#if __has_include("pictoscope.h")
#include "pictoscope.h"
#define ZQHOST_HAVE_PICTOSCOPE 1
#endif
#if __has_include("findwell.h")
#include "findwell.h"
#define ZQHOST_HAVE_FINDWELL 1
#endif
#if __has_include("zenqo_capture.h")
#include "zenqo_capture.h"
#define ZQHOST_HAVE_CAPTURE 1
#endif

namespace zqhost {

// One loaded library and how its binding went.
struct Library {
  Library(std::string componentName, std::wstring fileName)
      : component(std::move(componentName)), file(std::move(fileName)) {}
  std::string component;  // "Pictoscope"
  std::wstring file;      // L"Pictoscope.dll"
  HMODULE module = nullptr;
  std::vector<std::string> missing;  // export names not found
  std::string problem;               // empty when usable

  bool usable() const { return problem.empty(); }
  // Loads the file (once) and records a problem when it cannot.
  bool Load(bool headerPresent);
  template <class T>
  void Bind(const char* name, T& slot) {
    slot = module ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    if (!slot) missing.push_back(name);
  }
  // Records the outcome of the binding as one log line.
  void Finish(const std::vector<std::string>& bound);
};

struct FetchwellApi {
  Library lib{"fetchwell", L"fetchwell.dll"};
  decltype(&create_request) create_request = nullptr;
  decltype(&start_request) start_request = nullptr;
  decltype(&cancel_request) cancel_request = nullptr;
  decltype(&set_post_data) set_post_data = nullptr;
  decltype(&set_cookie) set_cookie = nullptr;
  decltype(&set_user_data) set_user_data = nullptr;
  decltype(&set_call_back) set_call_back = nullptr;
};

struct PickwellApi {
  Library lib{"pickwell", L"pickwell.dll"};
  PickwellFn pickwell = nullptr;
  SelectDialogWithUploadToFn select_dialog_with_upload_to = nullptr;
};

struct PictoscopeApi {
  Library lib{"Pictoscope", L"Pictoscope.dll"};
#ifdef ZQHOST_HAVE_PICTOSCOPE
  decltype(&openPictoscope) openPictoscope = nullptr;
  decltype(&closePictoscope) closePictoscope = nullptr;
  decltype(&setGetPicDataFun) setGetPicDataFun = nullptr;
  decltype(&onGetPicData) onGetPicData = nullptr;
  decltype(&setAddFaceFun) setAddFaceFun = nullptr;
  decltype(&onAddFace) onAddFace = nullptr;
  decltype(&setSendImageFun) setSendImageFun = nullptr;
  decltype(&onSendImageCallback) onSendImageCallback = nullptr;
  decltype(&SetNotifyUpdateCustomFaceFun) SetNotifyUpdateCustomFaceFun = nullptr;
  decltype(&ShowMainDlg) ShowMainDlg = nullptr;
  decltype(&HideMainDlg) HideMainDlg = nullptr;
  decltype(&IsMainDlgShow) IsMainDlgShow = nullptr;
  decltype(&GetHandleVerifier) GetHandleVerifier = nullptr;
#endif
};

struct FindwellApi {
  Library lib{"Findwell", L"Findwell.dll"};
#ifdef ZQHOST_HAVE_FINDWELL
  decltype(&show_search_dlg) show_search_dlg = nullptr;
  decltype(&close_search_dlg) close_search_dlg = nullptr;
  decltype(&set_itemclick_callback) set_itemclick_callback = nullptr;
#endif
};

struct CaptureApi {
  Library lib{"ZenqoCapture", L"ZenqoCapture.dll"};
#ifdef ZQHOST_HAVE_CAPTURE
  decltype(&InitScreenCapture) InitScreenCapture = nullptr;
  decltype(&SetCaptureAutoSave) SetCaptureAutoSave = nullptr;
  decltype(&SetCaptureAutoSavePath) SetCaptureAutoSavePath = nullptr;
  decltype(&StartScreenCapture) StartScreenCapture = nullptr;
  decltype(&fnScreenCaptureWrapper) fnScreenCaptureWrapper = nullptr;
  int* nScreenCaptureWrapper = nullptr;
#endif
};

struct Components {
  FetchwellApi fetchwell;
  PickwellApi pickwell;
  PictoscopeApi pictoscope;
  FindwellApi findwell;
  CaptureApi capture;
  HWND notifyWindow = nullptr;  // receives ZenqoCapture's notification message
};

// Loads and binds everything, installs every callback, logs each step.
Components& LoadComponents(HWND notifyWindow);
Components& Loaded();

// The message ZenqoCapture posts to the host window when a capture is done.
constexpr UINT kCaptureDoneMessage = WM_APP + 46;

// Base address of the workspace service that serves the sample pictures
// ("http://127.0.0.1:18656"), from ZENQO_WORKSPACE_SERVICE or the default.
std::string ServiceBase();
// The picture list the viewer is opened with: the service's samples.
std::string PictureListForViewer(int firstIndex);
// Access string for StartScreenCapture (same default as the library's build).
std::string CaptureAccess();

// GET through fetchwell.dll, waiting up to timeoutMs; code -1 when fetchwell
// is missing or the time ran out.
struct FetchResult {
  int code = -1;
  std::string body;
};
FetchResult FetchNow(const std::string& url, DWORD timeoutMs);

#ifdef ZQHOST_HAVE_CAPTURE
// The host's completion callback for captures: logs the path it receives.
void OnCaptureDone(std::string path);
#endif

// Host answers, also used by the launcher.
void LogExport(const char* component, const char* name, const std::string& key, long long value);

}  // namespace zqhost
