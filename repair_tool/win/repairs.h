#pragma once
// The repairs of the repair tool and the pieces they are made of. Every repair
// routine takes the main window's handle, runs on the repair worker thread,
// reports "repairing" and "repaired" to the window by posted row-state
// messages and reports no failure: what cannot be done is skipped quietly.
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/item_table.h"

namespace fixbrowser {

// ---- Install folder ------------------------------------------------------
// The browser's install folder from HKCU "Software\Zenqo\Chrome" "InstallDir";
// empty when missing, unreadable or longer than 99 characters.
std::wstring ReadInstallFolder();
// Process-wide copy, written once on the window thread before any worker
// starts; it is never destroyed, so a worker still running while the process
// exits never reads a freed string.
const std::wstring& InstallFolder();
void SetInstallFolder(const std::wstring& folder);

// ---- Row protocol ----------------------------------------------------------
// Posts the row-state message of an item, only while `wnd` is a window.
void PostRowState(HWND wnd, const RepairItem& item, RowState state);
// Runs one item's repair with its protocol: "repairing", the pause when the
// item has one, the work, "repaired".
void RunItem(HWND wnd, std::size_t itemIndex);

// ---- Repair routines (named as the items' check boxes) ---------------------
void FixLoginSlowAndError(HWND wnd);
void FixFontCache(HWND wnd);
void FixShortCut(HWND wnd);
void FixWebLogin(HWND wnd);
void FixDefaultBrowser(HWND wnd);
void FixHuaPing(HWND wnd);
void FixBrowserSlow(HWND wnd);
void FixImages(HWND wnd);
void FixFlash(HWND wnd);
void FixPlaySound(HWND wnd);
void FixDownload(HWND wnd);

// ---- Building blocks -----------------------------------------------------------
struct ShortcutRequest {
  std::wstring linkName;     // "Zenqo.lnk"
  std::wstring workDir;
  std::wstring target;
  std::wstring iconPath;     // empty: no icon location
  std::wstring description;
  std::wstring subfolder;    // empty: directly in the shell folder
  std::wstring arguments;
  int csidl = 0;             // shell folder
};
// Writes (or overwrites) a shell link. True when the file was saved. Paths
// that do not fit MAX_PATH are refused rather than cut.
bool CreateShortcut(const ShortcutRequest& request);

enum class PinOutcome {
  kNotOffered,     // Windows 8 or later: no pin verb
  kAlreadyPinned,  // the user's pinned shortcut exists
  kPinned,         // the shell accepted "startpin"
  kFailed,         // the verb or a path failed
};
// Pins the browser's Start-menu shortcut for the given Windows version class.
PinOutcome StartMenuPinFor(int versionClass);
bool StartMenuPin();  // for this system's version class

// Windows version class of this system, computed once per process.
int WindowsVersionClass();

// Starts `commandLine` (with `application` as the program when not empty)
// and waits for it to end. False when it does not fit the 260-character
// buffer or cannot be started.
bool RunProcessAndWait(const std::wstring& application, const std::wstring& commandLine);

// The work of the repairs, with the install folder as a parameter.
void WriteShortcuts(const std::wstring& installFolder);
void DeleteCacheFolder(const std::wstring& installFolder);
void MakeBrowserDefault(const std::wstring& installFolder);
void ClearFontCache();
void SignalBrowserWindows();
// "Preferences" of the default profile (narrow path); empty when the local
// application-data folder is unknown.
std::string PreferencesPath();
void RemoveProfileMembers(const std::vector<std::string>& names);

}  // namespace fixbrowser
