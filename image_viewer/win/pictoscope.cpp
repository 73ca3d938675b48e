// Exports of Pictoscope.dll and the viewer thread. Exports run on host
// threads: they copy their arguments and post them to the viewer window by
// its handle, under one lock that the window takes too when it goes, so no
// host call ever touches a window object or a dying window.
#include <windows.h>

#include <objbase.h>
#include <process.h>
#include <gdiplus.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "common/mailbox.h"
#include "common/win/scoped.h"
#include "core/image_page.h"
#include "core/byte_buffer.h"
#include "skinkit/win/skinkit.h"
#include "win/maindlg.h"
#include "win/viewer_host.h"

#ifndef PICTOSCOPE_IMAGE_VIEW_WEB
#define PICTOSCOPE_IMAGE_VIEW_WEB "https://img.zenqo.com"
#endif

namespace pictoscope::win {
namespace {

HINSTANCE g_module = nullptr;
HANDLE g_gate = nullptr;  // auto-reset: one viewer thread past it at a time

std::atomic<GetPicDataFun> g_getPicData{nullptr};
std::atomic<AddFaceFun> g_addFace{nullptr};
std::atomic<NotifyUpdateCustomFaceFun> g_notifyUpdate{nullptr};
std::atomic<SendImageFun> g_sendImage{nullptr};

// The published window and the newest open; guarded by g_lock. Posting under
// the lock means a window that has retired itself gets no further messages.
std::mutex g_lock;
HWND g_current = nullptr;
std::uint64_t g_newestOpen = 0;

struct ThreadArg {
  std::string description;
  std::uint64_t seq = 0;
};

// Posts to the published window; false (and nothing posted) without one.
bool PostToViewer(UINT msg, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (!g_current || !IsWindow(g_current)) return false;
  return PostMessageW(g_current, msg, wParam, lParam) != FALSE;
}

// What the host handed over waits here for the window, one box per message.
using AnswerBox = zq::Mailbox<HostAnswer>;
AnswerBox g_picData;
AnswerBox g_faceAnswers;

AnswerBox* BoxFor(UINT msg) {
  if (msg == kMsgPicData) return &g_picData;
  if (msg == kMsgAddFace) return &g_faceAnswers;
  return nullptr;
}

AnswerBox::Window Key(HWND hwnd) { return reinterpret_cast<AnswerBox::Window>(hwnd); }

// Keeps the answer for the published window and posts its id (dropped when
// there is no window to tell).
void DeliverToViewer(UINT msg, HostAnswer answer) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (!g_current || !IsWindow(g_current)) return;
  (void)BoxFor(msg)->Deliver(Key(g_current), std::move(answer), [msg](AnswerBox::Window w, AnswerBox::Id id) {
    return PostMessageW(reinterpret_cast<HWND>(w), msg, static_cast<WPARAM>(id), 0) != FALSE;
  });
}

void RunViewer(std::string description, std::uint64_t seq) {
  // A newer description arrived while this one waited: it never opens.
  if (!IsNewestOpen(seq)) return;
  const zq::ScopedCom com(COINIT_APARTMENTTHREADED);
  if (FAILED(com.Result())) return;
  auto* dlg = new Maindlg(seq);
  if (!dlg->InitData(description)) {
    delete dlg;
    DebugLine("[Pictoscope] InitData error,return.\n");
    return;
  }
  skinkit::PaintManager::SetInstance(g_module);
  {
    const zq::ScopedGdiplus gdiplus;
    DebugLine("Pictoscope=====>GetInitialPos img_width=%d, img_height=%d", 0, 0);
    // Made visible once it has been published: a window overtaken by a newer
    // open while it was being made is never seen.
    HWND hwnd = dlg->Create(nullptr, L"\u56fe\u7247\u67e5\u770b\u5668",
                            WS_POPUP | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, 0, 0, 480, 260);
    if (!hwnd) {
      delete dlg;
    } else {
      dlg->CentreOnWorkArea();
      if (dlg->IsPublished() && !IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOW);
      skinkit::PaintManager::MessageLoop();
    }
  }
  DebugLine("[Pictoscope] Close,return.\n");
}

unsigned __stdcall ViewerThread(void* p) {
  std::unique_ptr<ThreadArg> arg(static_cast<ThreadArg*>(p));
  WaitForSingleObject(g_gate, INFINITE);
  try {
    RunViewer(std::move(arg->description), arg->seq);
  } catch (...) {
    // Nothing of the viewer may take the host's process down.
  }
  SetEvent(g_gate);
  return 0;
}

// The process-wide object behind GetHandleVerifier.
struct HandleVerifier {
  DWORD processId = GetCurrentProcessId();
};

HWND PublishedViewer() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_current;
}

std::unique_ptr<ByteBuffer> CopyBytes(const void* data, int size) {
  auto buffer = std::make_unique<ByteBuffer>();
  if (!buffer->Append(data, HostByteCount(size))) return nullptr;
  return buffer;
}

}  // namespace

std::optional<HostAnswer> TakeHostAnswer(HWND hwnd, UINT msg, WPARAM id) {
  AnswerBox* box = BoxFor(msg);
  if (!box) return std::nullopt;
  return box->Take(Key(hwnd), static_cast<AnswerBox::Id>(id));
}

HINSTANCE Module() { return g_module; }

HostCallbacks Callbacks() {
  return HostCallbacks{g_getPicData.load(), g_addFace.load(), g_notifyUpdate.load(), g_sendImage.load()};
}

bool PublishViewer(HWND hwnd, std::uint64_t seq) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (seq != g_newestOpen) return false;
  g_current = hwnd;
  return true;
}

bool IsNewestOpen(std::uint64_t seq) {
  std::lock_guard<std::mutex> lock(g_lock);
  return seq == g_newestOpen;
}

void RetireViewer(HWND hwnd) {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_current == hwnd) g_current = nullptr;
  }
  // Nothing is posted to hwnd any more; free what it has not taken.
  (void)g_picData.DropFor(Key(hwnd));
  (void)g_faceAnswers.DropFor(Key(hwnd));
}

std::string ImageViewHost() {
  char value[1024];
  DWORD n = GetEnvironmentVariableA(kImageViewHostVariable, value, sizeof value);
  return ChooseImageViewHost(n > 0 && n < sizeof value ? value : nullptr, PICTOSCOPE_IMAGE_VIEW_WEB);
}

void DebugLine(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  OutputDebugStringA(line);
}

}  // namespace pictoscope::win

using namespace pictoscope;
using namespace pictoscope::win;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    g_gate = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  }
  return TRUE;
}

extern "C" {

bool PICTOSCOPE_CALL openPictoscope(const char* pictures, const char* extra) {
  if (!pictures || !extra) return false;
  try {
    auto arg = std::make_unique<ThreadArg>();
    arg->description = pictures;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      arg->seq = ++g_newestOpen;
      // The open viewer goes; its thread then lets the new one through the gate.
      if (g_current) PostMessageW(g_current, WM_CLOSE, 1, 0);
      g_current = nullptr;
    }
    unsigned id = 0;
    // The handle is not kept: the thread ends by itself.
    const zq::ScopedHandle thread(
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ViewerThread, arg.get(), 0, &id)));
    if (!thread) {
      DebugLine("[Pictoscope] _beginthread error[%d].\n", static_cast<int>(GetLastError()));
      return false;
    }
    arg.release();  // the thread owns it
    DebugLine("[Pictoscope] _beginthread success.\n");
    return true;
  } catch (...) {
    return false;
  }
}

void PICTOSCOPE_CALL closePictoscope(void) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_current) PostMessageW(g_current, WM_CLOSE, 1, 0);
  g_current = nullptr;
  // A viewer still opening is cancelled too: it never shows (or closes as
  // soon as its window exists).
  ++g_newestOpen;
}

void PICTOSCOPE_CALL setGetPicDataFun(GetPicDataFun fun) { g_getPicData = fun; }
void PICTOSCOPE_CALL setAddFaceFun(AddFaceFun fun) { g_addFace = fun; }
void PICTOSCOPE_CALL SetNotifyUpdateCustomFaceFun(NotifyUpdateCustomFaceFun fun) { g_notifyUpdate = fun; }
void PICTOSCOPE_CALL setSendImageFun(SendImageFun fun) { g_sendImage = fun; }

void PICTOSCOPE_CALL onGetPicData(int index, const char* url, const void* data, int size) {
  if (index < 0 || !url || !data) return;
  try {
    HostAnswer answer;
    answer.record = std::make_unique<PicDataRecord>();
    answer.record->index = index;
    answer.record->url = url;
    answer.bytes = CopyBytes(data, size);
    if (answer.bytes) DeliverToViewer(kMsgPicData, std::move(answer));
  } catch (...) {
  }
}

void PICTOSCOPE_CALL onAddFace(int index, const void* data, int size) {
  if (index < 0 || !data) return;
  try {
    HostAnswer answer;
    answer.index = index;
    answer.bytes = CopyBytes(data, size);
    if (answer.bytes) DeliverToViewer(kMsgAddFace, std::move(answer));
  } catch (...) {
  }
}

void PICTOSCOPE_CALL onSendImageCallback(int result) {
  PostToViewer(kMsgSendResult, static_cast<WPARAM>(static_cast<INT_PTR>(result)), 0);
}

bool PICTOSCOPE_CALL IsMainDlgShow(void) {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_current && IsWindow(g_current) && IsWindowVisible(g_current);
}

void PICTOSCOPE_CALL ShowMainDlg(void) {
  // ShowWindow waits for the viewer thread: never call it under the lock,
  // which that thread takes when its window goes.
  HWND hwnd = PublishedViewer();
  if (hwnd && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
}

void PICTOSCOPE_CALL HideMainDlg(void) {
  HWND hwnd = PublishedViewer();
  if (hwnd && IsWindow(hwnd)) ShowWindow(hwnd, SW_HIDE);
}

void* PICTOSCOPE_CALL GetHandleVerifier(void) {
  static HandleVerifier* verifier = new (std::nothrow) HandleVerifier;
  return verifier;
}

}  // extern "C"
