/*
 * Carries out the repair items a run asks for, one call per item on the calling thread, posting a
 * row message before and after each. RunItem picks the repair from the item table's RepairId and
 * acts through the registry helpers, shell links, a child process, a shell delete, a font-cache
 * file or marker, window messages and the preferences editor. Each repair's own result is dropped,
 * so a row reads repaired once its repair has returned. The install folder and the Windows version
 * class are both published through atomic pointers to heap records that are never freed.
 */
#include "win/repairs.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "common/win/scoped.h"
#include "core/install_paths.h"
#include "core/preferences_edit.h"
#include "core/windows_version.h"
#include "win/registry_utils.h"

namespace fixbrowser {

namespace {

// Points at a heap copy made by SetInstallFolder; earlier copies are never freed, so a reference
// returned by InstallFolder stays valid after a later set.
std::atomic<const std::wstring*> g_installFolder{nullptr};

bool FileExists(const std::wstring& path) {
  // A path too long for the fixed buffers is treated as absent.
  if (!FitsPathBuffer(path.size())) return false;
  WIN32_FIND_DATAW fd;
  // Any match for the path counts as existing; the scoped wrapper closes the search handle before
  // returning.
  return zq::ScopedFind(FindFirstFileW(path.c_str(), &fd)).Valid();
}

// Pause of the items that have one: 0, 1 or 2 seconds from the worker
// thread's own (unseeded) generator.
void Pause() { Sleep(static_cast<DWORD>(std::rand() % 3) * 1000); }

// Lets std::unique_ptr hold one COM reference, with Release in place of delete, so every early
// return in CreateShortcut drops the interfaces it took.
template <class T>
struct ComRelease {
  void operator()(T* p) const { p->Release(); }
};
template <class T>
using ComPtr = std::unique_ptr<T, ComRelease<T>>;

// Boxed so that one record can be published through an atomic pointer; once published it is never
// freed.
struct VersionRecord {
  int versionClass;
};
std::atomic<VersionRecord*> g_version{nullptr};

}  // namespace

// ---- Install folder ------------------------------------------------------

std::wstring ReadInstallFolder() {
  std::wstring folder;
  CRegistryUtils reg;
  // The && skips the read when the key cannot be opened; either way a missing key or value yields
  // an empty folder, which later repairs treat as no install.
  if (reg.Open(HKEY_CURRENT_USER, kInstallKey) && !reg.QueryString(kInstallValue, folder)) folder.clear();
  reg.Close();
  return folder;
}

const std::wstring& InstallFolder() {
  // Before any SetInstallFolder call this static empty string is returned, so callers never see a
  // null reference.
  static const std::wstring kEmpty;
  const std::wstring* p = g_installFolder.load(std::memory_order_acquire);
  return p ? *p : kEmpty;
}

void SetInstallFolder(const std::wstring& folder) {
  // Deliberately leaked: see the header.
  g_installFolder.store(new std::wstring(folder), std::memory_order_release);
}

// ---- Row protocol ----------------------------------------------------------

void PostRowState(HWND wnd, const RepairItem& item, RowState state) {
  // The window may have closed while the worker runs; a handle that is no longer a window gets no
  // message.
  if (wnd != nullptr && IsWindow(wnd)) PostMessageW(wnd, RowMessageOf(item, state), 0, 0);
}

void RunItem(HWND wnd, std::size_t itemIndex) {
  // An index past the table posts nothing at all, not even the repairing state.
  if (itemIndex >= kItemCount) return;
  const RepairItem& item = Items()[itemIndex];
  // Order per item: repairing, optional pause, the repair, then repaired; the folder is read only
  // after the pause.
  PostRowState(wnd, item, RowState::kRepairing);
  if (item.pauses) Pause();
  const std::wstring& folder = InstallFolder();
  switch (item.repair) {
    case RepairId::kCache:
      DeleteCacheFolder(folder);
      break;
    case RepairId::kFontCache:
      ClearFontCache();
      break;
    case RepairId::kShortcuts:
      WriteShortcuts(folder);
      break;
    case RepairId::kWebLogin:
      // Written only if the zone key already exists, then the two profile members are removed
      // whatever the registry write did.
      RegSetNumberIfKeyExists(L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\3",
                              L"1A10", 1);
      RemoveProfileMembers({kBlockThirdPartyCookies, kDefaultContentSettings});
      break;
    case RepairId::kDefaultBrowser:
      MakeBrowserDefault(folder);
      break;
    case RepairId::kVideo:
      // The open asks for full access under HKEY_LOCAL_MACHINE; when that is refused the open
      // fails and nothing is written.
      RegSetStringIfKeyExists(HKEY_LOCAL_MACHINE,
                              L"SYSTEM\\ControlSet001\\Control\\Video\\{2B801953-9A1C-4A3C-B6BC-DAE559A3FB33}\\Video",
                              L"Service", L"DuredAdiro");
      break;
    case RepairId::kImages: {
      const wchar_t* const zone = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\3";
      const wchar_t* const ieMain = L"Software\\Microsoft\\Internet Explorer\\Main";
      const wchar_t* const filter = L"{A3CCEDF7-2DE2-11D0-86F4-00A0C913F750}";
      const HKEY cu = HKEY_CURRENT_USER;
      // Every write stands alone and is skipped when its key is missing; all of them are under
      // HKEY_CURRENT_USER, and an empty name sets the key's default value.
      RegSetStringIfKeyExists(cu, L"CLSID\\{30C3B080-30FB-11d0-B724-00AA006C1A01}", L"", L"CoMapMIMEToCLSID Class");
      RegSetStringIfKeyExists(cu, L"CLSID\\{30C3B080-30FB-11d0-B724-00AA006C1A01}\\InProcServer32", L"",
                              L"%SystemRoot%\\system32\\imgutil.dll");
      RegSetStringIfKeyExists(cu, L"CLSID\\{30C3B080-30FB-11d0-B724-00AA006C1A01}\\InProcServer32",
                              L"ThreadingModel", L"Both");
      RegSetStringIfKeyExists(cu, L"CLSID\\{30C3B080-30FB-11d0-B724-00AA006C1A01}\\ProgID", L"",
                              L"ImgUtil.CoMapMIMEToCLSID.1");
      RegSetStringIfKeyExists(cu, L"MIME\\Database\\Content Type\\image/x-png", L"Extension", L".png");
      RegSetStringIfKeyExists(cu, L"MIME\\Database\\Content Type\\image/x-png", L"Image Filter CLSID", filter);
      RegSetStringIfKeyExists(cu, L"MIME\\Database\\Content Type\\image/png", L"Extension", L".png");
      RegSetStringIfKeyExists(cu, L"MIME\\Database\\Content Type\\image/png", L"Image Filter CLSID", filter);
      RegSetStringIfKeyExists(cu, ieMain, L"Display Inline Images", L"yes");
      RegSetStringIfKeyExists(cu, ieMain, L"Play_Animations", L"yes");
      RegSetNumberIfKeyExists(zone, L"1400", 0);
      RegSetNumberIfKeyExists(zone, L"1402", 0);
      RemoveProfileMembers({kDefaultContentSettings});
      break;
    }
    case RepairId::kSound:
      RegSetStringIfKeyExists(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\Main",
                              L"Play_Background_Sounds", L"yes");
      RegSetStringIfKeyExists(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32",
                              L"wavemapper", L"msacm32.drv");
      break;
    case RepairId::kSignalBrowser:
      SignalBrowserWindows();
      break;
    // Still reaches the repaired message below, so such a row shows as repaired.
    case RepairId::kNone:
      break;
  }
  PostRowState(wnd, item, RowState::kRepaired);
}

// Each wrapper runs the table row at a fixed position; which repair that is comes from Items(),
// not from the function's name.
void FixLoginSlowAndError(HWND wnd) { RunItem(wnd, 0); }
void FixFontCache(HWND wnd) { RunItem(wnd, 1); }
void FixShortCut(HWND wnd) { RunItem(wnd, 2); }
void FixWebLogin(HWND wnd) { RunItem(wnd, 3); }
void FixDefaultBrowser(HWND wnd) { RunItem(wnd, 4); }
void FixHuaPing(HWND wnd) { RunItem(wnd, 5); }
void FixBrowserSlow(HWND wnd) { RunItem(wnd, 6); }
void FixImages(HWND wnd) { RunItem(wnd, 7); }
void FixFlash(HWND wnd) { RunItem(wnd, 8); }
void FixPlaySound(HWND wnd) { RunItem(wnd, 9); }
void FixDownload(HWND wnd) { RunItem(wnd, 10); }

// ---- Shortcuts -------------------------------------------------------------

bool CreateShortcut(const ShortcutRequest& r) {
  // Lengths are checked before COM is touched, so an over-long request costs no apartment or
  // object.
  if (!FitsPathBuffer(r.target.size()) || !FitsPathBuffer(r.workDir.size()) ||
      !FitsPathBuffer(r.iconPath.size()))
    return false;
  const zq::ScopedCom com;
  if (FAILED(com.Result())) return false;  // no apartment of our own on this thread: no link
  IShellLinkW* rawLink = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&rawLink))))
    return false;
  ComPtr<IShellLinkW> link(rawLink);
  // The setters' results are not checked; the link is saved with whatever fields took.
  link->SetPath(r.target.c_str());
  link->SetDescription(r.description.c_str());
  link->SetWorkingDirectory(r.workDir.c_str());
  link->SetArguments(r.arguments.c_str());
  if (!r.iconPath.empty()) link->SetIconLocation(r.iconPath.c_str(), 0);
  IPersistFile* rawFile = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile)))) return false;
  ComPtr<IPersistFile> file(rawFile);

  wchar_t folder[kPathBufferChars] = {};
  // FALSE means the special folder is not created; a missing one fails the whole shortcut.
  if (!SHGetSpecialFolderPathW(nullptr, folder, r.csidl, FALSE)) return false;
  std::wstring path = folder;
  if (!r.subfolder.empty()) {
    path += L"\\";
    path += r.subfolder;
    if (!FitsPathBuffer(path.size())) return false;
    CreateDirectoryW(path.c_str(), nullptr);  // an existing folder is fine
  }
  path += L"\\";
  path += r.linkName;
  // Rechecked after each append because the subfolder and link name can push the path past the
  // buffer.
  if (!FitsPathBuffer(path.size())) return false;
  return SUCCEEDED(file->Save(path.c_str(), TRUE));
}

int WindowsVersionClass() {
  if (VersionRecord* v = g_version.load(std::memory_order_acquire)) return v->versionClass;
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
  // A failed call gives version class 0 below.
  const BOOL ok = GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  auto* mine = new VersionRecord{ok ? VersionClassOf(info.dwMajorVersion, info.dwMinorVersion) : 0};
  VersionRecord* expected = nullptr;
  // Two threads may both query the system; only the first record is published, the other is
  // deleted and the winner's class returned.
  if (!g_version.compare_exchange_strong(expected, mine, std::memory_order_acq_rel)) {
    delete mine;  // another thread published first
    return expected->versionClass;
  }
  return mine->versionClass;
}

PinOutcome StartMenuPinFor(int versionClass) {
  // For example a class at or above kVersionClassWin8 is reported as not offered without any file
  // or shell call.
  if (versionClass >= kVersionClassWin8) return PinOutcome::kNotOffered;
  wchar_t appData[kPathBufferChars] = {};
  if (!SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE)) return PinOutcome::kFailed;
  const std::wstring pinned =
      std::wstring(appData) + L"\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\StartMenu\\Zenqo.lnk";
  if (FileExists(pinned)) return PinOutcome::kAlreadyPinned;
  wchar_t programs[kPathBufferChars] = {};
  if (!SHGetSpecialFolderPathW(nullptr, programs, CSIDL_PROGRAMS, FALSE)) return PinOutcome::kFailed;
  const std::wstring link = std::wstring(programs) + L"\\Zenqo\\Zenqo.lnk";
  if (!FitsPathBuffer(link.size())) return PinOutcome::kFailed;
  const HINSTANCE r = ShellExecuteW(nullptr, L"startpin", link.c_str(), nullptr, nullptr, SW_HIDE);
  // ShellExecuteW returns a value above 32 on success, so 42 reads as pinned and 2 as failed.
  return reinterpret_cast<INT_PTR>(r) > 32 ? PinOutcome::kPinned : PinOutcome::kFailed;
}

// True only for a fresh pin; an existing pin, an unsupported version or a failure all give false.
bool StartMenuPin() { return StartMenuPinFor(WindowsVersionClass()) == PinOutcome::kPinned; }

void WriteShortcuts(const std::wstring& installFolder) {
  // With no install folder no shortcut is made.
  if (installFolder.empty()) return;
  const std::wstring appFolder = installFolder + kApplicationTail;
  const std::wstring browser = installFolder + kBrowserTail;
  const std::wstring repairTool = installFolder + kRepairToolTail;
  const std::wstring uninstaller = installFolder + kUninstallerTail;
  // Each link is made only when its target file exists, and every result is ignored; the
  // uninstaller's link works in the install folder itself.
  if (FileExists(browser)) {
    (void)CreateShortcut({L"Zenqo.lnk", appFolder, browser, L"", L"访问互联网", L"", L"", CSIDL_DESKTOP});
    (void)CreateShortcut({L"Zenqo.lnk", appFolder, browser, L"", L"访问互联网", L"Zenqo", L"", CSIDL_PROGRAMS});
    (void)StartMenuPin();
  }
  if (FileExists(repairTool))
    (void)CreateShortcut({L"修复.lnk", appFolder, repairTool, L"", L"", L"Zenqo", L"", CSIDL_PROGRAMS});
  if (FileExists(uninstaller))
    (void)CreateShortcut({L"卸载.lnk", installFolder, uninstaller, L"", L"", L"Zenqo", L"", CSIDL_PROGRAMS});
}

// ---- Default browser -----------------------------------------------------------

bool RunProcessAndWait(const std::wstring& application, const std::wstring& commandLine) {
  if (!FitsPathBuffer(commandLine.size()) || !FitsPathBuffer(application.size())) return false;
  // CreateProcessW may write into its command-line argument, so a zeroed writable copy is passed
  // instead of the string's own buffer.
  wchar_t buffer[kPathBufferChars] = {};
  commandLine.copy(buffer, commandLine.size());
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(application.empty() ? nullptr : application.c_str(), buffer, nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &si, &pi))
    return false;
  // Both handles are closed on every return from here.
  const zq::ScopedHandle process(pi.hProcess), thread(pi.hThread);
  // The worker blocks until the child exits; the row stays in its repairing state meanwhile.
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);  // not used: the browser's answer is not ours to judge
  return true;
}

void MakeBrowserDefault(const std::wstring& installFolder) {
  // The program is named both as the application and, quoted, in the
  // command line: a blank in the install path must not let the system try
  // "C:\Program.exe" or the like first.
  const auto cmd = MakeDefaultCommandLine(installFolder);
  // No command line for this folder means nothing is started.
  if (!cmd) return;
  (void)RunProcessAndWait(installFolder + kBrowserTail, *cmd);
}

// ---- Profile -------------------------------------------------------------------

void DeleteCacheFolder(const std::wstring& installFolder) {
  // With no install folder the path would name "\User Data\Default\Cache" at
  // the root of the current drive: not ours to delete.
  if (installFolder.empty()) return;
  const std::wstring cache = installFolder + kCacheTail;
  if (!FitsPathBuffer(cache.size())) return;
  // Nothing to delete: skip the shell, which would stop the run with a
  // modal "cannot find" box.
  const DWORD attrs = GetFileAttributesW(cache.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return;
  std::wstring from = cache;
  // c_str() adds the second NUL, giving the double-NUL end that the shell's list format needs.
  from.push_back(L'\0');  // the list ends with an empty entry
  SHFILEOPSTRUCTW op{};
  op.hwnd = nullptr;
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  // Without FOF_ALLOWUNDO the folder is deleted outright, not moved to the recycle bin; the result
  // is ignored.
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
  SHFileOperationW(&op);
}

void ClearFontCache() {
  char value[32768];
  const DWORD n = GetEnvironmentVariableA("localappdata", value, sizeof(value));
  // Zero means the variable is unset; a count at or above the buffer size is the size it would
  // need, so the value did not fit.
  if (n == 0 || n >= sizeof(value)) return;
  const std::string base(value, n);
  const std::string cacheFile = base + kFontCacheTail;
  if (DeleteFileA(cacheFile.c_str())) return;
  // Deleting failed (absent or in use): leave a marker asking the browser to
  // clear the cache itself at its next start.
  const std::string marker = base + kFontCacheMarkerTail;
  // CREATE_ALWAYS empties any existing marker; the handle closes at once, leaving an empty hidden
  // file.
  const zq::ScopedHandle marked(CreateFileA(marker.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr));
}

namespace {
BOOL CALLBACK SignalIfBrowser(HWND hwnd, LPARAM) {
  wchar_t title[512] = {};
  // Titles are read up to 511 characters; untitled windows are skipped.
  const int len = GetWindowTextW(hwnd, title, 512);
  if (len > 0 && HasBrowserTitleSuffix(std::wstring_view(title, static_cast<std::size_t>(len))))
    SendMessageW(hwnd, kBrowserSignal, 0, 0);
  // Returning TRUE keeps the enumeration going over every top-level window.
  return TRUE;
}
}  // namespace

void SignalBrowserWindows() { EnumWindows(SignalIfBrowser, 0); }

std::string PreferencesPath() {
  char folder[MAX_PATH] = {};
  // On failure an empty path is returned, which RemoveProfileMembers takes as no profile.
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) return {};
  return std::string(folder) + kPreferencesTail;
}

void RemoveProfileMembers(const std::vector<std::string>& names) {
  // Without the application-data folder the path would be relative to the
  // drive root; such a file is not the user's profile.
  const std::string path = PreferencesPath();
  if (path.empty()) return;
  (void)EditPreferencesFile(path, names);
}

}  // namespace fixbrowser
