// The three exports, the dialog thread and the process-wide dialog state.
#include <windows.h>

#include <objbase.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/account_context.h"
#include "common/win/scoped.h"
#include "core/dialog_lifecycle.h"
#include "skinkit/win/skinkit.h"
#include "win/account_requests.h"
#include "win/dialog_state.h"
#include "win/face_manager.h"
#include "win/main_wnd.h"
#include "win/settings_win.h"

namespace findwell {

namespace {

constexpr int kSkinResourceId = 131;

HMODULE g_module = nullptr;
std::atomic<ItemClickCallback> g_callback{nullptr};

DialogLifecycle& Lifecycle() {
  static DialogLifecycle* lifecycle = new DialogLifecycle;  // lives for the process
  return *lifecycle;
}

HWND AsWindow(DialogLifecycle::Window w) { return reinterpret_cast<HWND>(w); }

void GiveSkinToKit() {
  skinkit::PaintManager::SetInstance(g_module);
  HRSRC res = FindResourceW(g_module, MAKEINTRESOURCEW(kSkinResourceId), L"ZIPRES");
  if (res) {
    const DWORD size = SizeofResource(g_module, res);
    HGLOBAL h = LoadResource(g_module, res);
    const void* data = h ? LockResource(h) : nullptr;
    if (data && size > 0) (void)skinkit::PaintManager::SetResourceZip(data, size);
  }
  // The package carries no index; the kit tolerates that.
  (void)skinkit::PaintManager::LoadResourceIndex(L"res.xml");
}

void RunDialog(const DialogStart& start) {
  GiveSkinToKit();
  RefreshServiceSettings();
  CFaceManager::Instance().NewDialog();

  auto* wnd = new CMainWnd;
  HWND hwnd = wnd->CreateDialogWindow();
  if (!hwnd) {
    delete wnd;  // no window: the kit called no hook
    return;
  }
  CAccountContext& account = CAccountContext::Instance();
  account.Seed(start.group_id, start.user_id, start.cookie);
  RequestLoginInfo(wnd, hwnd);
  RequestRoundTables(wnd, hwnd);
  // A close that came while the window was being made closes it now.
  if (!Lifecycle().Publish(reinterpret_cast<DialogLifecycle::Window>(hwnd))) PostMessageW(hwnd, WM_CLOSE, 0, 0);
  skinkit::PaintManager::MessageLoop();
  // The quit request ends the loop with the window still there: destroy it
  // here, so its object and requests are freed on this thread.
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  // Answers posted to the window that it never took go with it.
  DropAnswersFor(hwnd);
}

// Runs the dialogs the host asks for, one after another, until none is
// wanted: a show that comes while a dialog closes is started here as soon as
// the last one is gone, so no export ever waits for a window.
DWORD WINAPI DialogThread(void*) {
  try {
    // A single-threaded apartment: the window's objects are served on this
    // thread, which keeps pumping.
    const zq::ScopedCom com(COINIT_APARTMENTTHREADED);
    while (std::optional<DialogStart> start = Lifecycle().NextDialog()) {
      if (FAILED(com.Result())) continue;  // no window without COM; the show is dropped
      try {
        RunDialog(*start);
      } catch (...) {
        // Nothing may leave the thread; this dialog simply ends.
      }
    }
  } catch (...) {
  }
  return 0;
}

}  // namespace

ItemClickCallback GetItemClickCallback() { return g_callback.load(); }

void DialogWindowGone() { Lifecycle().WindowGone(); }

namespace {

int ShowDialog(int64_t group_id, int64_t user_id, const char* cookie) {
  DialogStart start;
  start.group_id = group_id;
  start.user_id = user_id;
  start.cookie = cookie ? cookie : "";
  const DialogLifecycle::ShowOutcome out = Lifecycle().Show(start);
  switch (out.action) {
    case DialogLifecycle::ShowAction::kBringToFront:
      return SetForegroundWindow(AsWindow(out.window)) ? 1 : 0;
    case DialogLifecycle::ShowAction::kStartThread: {
      // The thread ends by itself; nobody waits for it.
      const zq::ScopedHandle thread(CreateThread(nullptr, 0, DialogThread, nullptr, 0, nullptr));
      if (!thread) {
        Lifecycle().ThreadNotStarted();
        return 0;
      }
      return 1;
    }
    case DialogLifecycle::ShowAction::kNothing:
      return 1;  // starting, or queued behind the dialog that closes
  }
  return 0;
}

void CloseDialog() {
  const DialogLifecycle::CloseOutcome out = Lifecycle().Close();
  if (out.ended) CAccountContext::Instance().Clear();
  if (out.window) PostMessageW(AsWindow(out.window), WM_CLOSE, 0, 0);
}

}  // namespace

}  // namespace findwell

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    findwell::g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

FINDWELL_API int FINDWELL_CALL show_search_dlg(long long group_id, long long user_id, const char* cookie) {
  try {
    return findwell::ShowDialog(group_id, user_id, cookie);
  } catch (...) {
    return 0;
  }
}

FINDWELL_API void FINDWELL_CALL close_search_dlg(void) {
  try {
    findwell::CloseDialog();
  } catch (...) {
  }
}

FINDWELL_API int FINDWELL_CALL set_itemclick_callback(ItemClickCallback callback) {
  // Stores a pointer and converts it: nothing here can throw.
  findwell::g_callback.store(callback);
  return static_cast<int>(reinterpret_cast<intptr_t>(callback));
}

}  // extern "C"
