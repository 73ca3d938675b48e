// The three exports, the dialog thread and the process-wide dialog state.
#include <windows.h>

#include <objbase.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/account_context.h"
#include "skinkit/win/skinkit.h"
#include "win/account_requests.h"
#include "win/dialog_state.h"
#include "win/main_wnd.h"
#include "win/settings_win.h"

namespace findwell {

namespace {

constexpr int kSkinResourceId = 131;

HMODULE g_module = nullptr;
std::atomic<ItemClickCallback> g_callback{nullptr};
std::atomic<bool> g_probe{false};

// Who the open dialog is. The host's threads read and write it under the
// lock; the window itself lives on the dialog thread.
std::mutex g_mutex;
HWND g_published = nullptr;   // set once the window exists and the account is seeded
HANDLE g_thread = nullptr;    // the running dialog thread, or null
bool g_closing = false;       // its window is being destroyed
bool g_closePending = false;  // close_search_dlg came before the window was published

struct StartRecord {
  int64_t group_id = 0;
  int64_t user_id = 0;
  std::string cookie;
};

bool EnvIsOne(const wchar_t* name) {
  wchar_t buf[8] = {};
  const DWORD n = GetEnvironmentVariableW(name, buf, 8);
  return n == 1 && buf[0] == L'1';
}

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

void RunDialog(const StartRecord& start) {
  GiveSkinToKit();
  RefreshServiceSettings();
  g_probe = EnvIsOne(L"FINDWELL_TEST_PROBE");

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
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_closePending) {
      g_closePending = false;
      PostMessageW(hwnd, WM_CLOSE, 0, 0);
    } else {
      g_published = hwnd;
    }
  }
  skinkit::PaintManager::MessageLoop();
  // The quit request ends the loop with the window still there: destroy it
  // here, so its object and requests are freed on this thread.
  if (IsWindow(hwnd)) {
    DestroyWindow(hwnd);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == kRequestDoneMessage) delete reinterpret_cast<RequestDone*>(msg.wParam);
    }
  }
}

DWORD WINAPI DialogThread(void* param) {
  std::unique_ptr<StartRecord> start(static_cast<StartRecord*>(param));
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  if (com) {
    try {
      RunDialog(*start);
    } catch (...) {
      // Nothing may leave the thread; the dialog simply ends.
    }
    CoUninitialize();
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  g_published = nullptr;
  g_closing = false;
  g_closePending = false;
  if (g_thread) {
    CloseHandle(g_thread);
    g_thread = nullptr;
  }
  return 0;
}

}  // namespace

ItemClickCallback GetItemClickCallback() { return g_callback.load(); }

void UnpublishDialog() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_published = nullptr;
  g_closing = true;
}

bool ProbeEnabled() { return g_probe.load(); }

namespace {

int ShowDialog(int64_t group_id, int64_t user_id, const char* cookie) {
  std::unique_lock<std::mutex> lock(g_mutex);
  if (g_published) {
    HWND wnd = g_published;
    lock.unlock();
    return SetForegroundWindow(wnd) ? 1 : 0;
  }
  if (g_thread && !g_closing) return 1;  // a dialog is starting; it comes up by itself
  if (g_thread) {
    // The last dialog is going away: let its thread end first (one at a time).
    HANDLE old = nullptr;
    DuplicateHandle(GetCurrentProcess(), g_thread, GetCurrentProcess(), &old, SYNCHRONIZE, FALSE, 0);
    lock.unlock();
    if (old) {
      WaitForSingleObject(old, 5000);
      CloseHandle(old);
    }
    lock.lock();
    if (g_thread) return 0;
  }
  auto start = std::make_unique<StartRecord>();
  start->group_id = group_id;
  start->user_id = user_id;
  start->cookie = cookie ? cookie : "";
  g_closePending = false;
  g_closing = false;
  HANDLE thread = CreateThread(nullptr, 0, DialogThread, start.get(), CREATE_SUSPENDED, nullptr);
  if (!thread) return 0;
  start.release();
  g_thread = thread;
  ResumeThread(thread);
  return 1;
}

void CloseDialog() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_published) {
    CAccountContext::Instance().Clear();
    PostMessageW(g_published, WM_CLOSE, 0, 0);
    g_published = nullptr;
  } else if (g_thread && !g_closing) {
    // Still starting: the thread closes its window instead of publishing it.
    CAccountContext::Instance().Clear();
    g_closePending = true;
  }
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
  findwell::g_callback.store(callback);
  return static_cast<int>(reinterpret_cast<intptr_t>(callback));
}

}  // extern "C"
