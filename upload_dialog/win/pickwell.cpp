// The two exports: run the upload dialog modally on the caller's thread and
// hand back the chosen paths joined by "|".
#include <windows.h>

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "common/win/scoped.h"
#include "core/name_rules.h"
#include "core/result_rules.h"
#include "core/texts.h"
#include "win/dialog_win.h"
#include "win/registry_win.h"

namespace picker {
namespace {

// The upload target's name lives for the process and is shared by both exports.
std::mutex g_targetMutex;
std::wstring g_targetName = kDefaultTargetName;

void DebugLine(const std::wstring& line) { OutputDebugStringW(line.c_str()); }

std::wstring Hex(std::uintptr_t value) {
  static const wchar_t digits[] = L"0123456789abcdef";
  std::wstring text;
  do {
    text.insert(text.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return text;
}

std::wstring EnvironmentValue(const wchar_t* name) {
  const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (needed == 0) return {};
  std::wstring value(needed, L'\0');
  const DWORD got = GetEnvironmentVariableW(name, value.data(), needed);
  if (got == 0 || got >= needed) return {};
  value.resize(got);
  return value;
}

std::wstring HomeFolder() {
  const std::wstring drive = EnvironmentValue(L"HOMEDRIVE");
  const std::wstring path = EnvironmentValue(L"HOMEPATH");
  if (drive.empty() || path.empty()) return {};
  return drive + path;
}

std::wstring LogonName() {
  wchar_t name[256 + 1] = {};
  DWORD size = static_cast<DWORD>(std::size(name));
  return GetUserNameW(name, &size) ? std::wstring(name) : std::wstring();
}

std::wstring DesktopDirectory() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path))) {
    return {};
  }
  return path;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// "X:" or "X:\..." on a fixed drive; the drive type is asked of its root.
bool IsFixedDrive(const std::wstring& path) {
  const std::size_t colon = path.find(L':');
  if (colon == std::wstring::npos) return false;
  const std::wstring root = path.substr(0, colon + 1) + L"\\";
  return GetDriveTypeW(root.c_str()) == DRIVE_FIXED;
}

int RunUploadDialog(HWND owner, wchar_t* buffer, int bufferLength, const wchar_t* targetName,
                    int targetLength) {
  if (!IsUsableBuffer(buffer, bufferLength)) {
    DebugLine(kDebugBadArgsPrefix + Hex(reinterpret_cast<std::uintptr_t>(buffer)) + kDebugBadArgsLength +
              std::to_wstring(bufferLength));
    return kResultFailed;
  }

  DialogState state;
  {
    std::lock_guard<std::mutex> lock(g_targetMutex);
    if (targetLength > 0 && targetName != nullptr) {
      // Never read past the caller's string, whatever length it claims.
      g_targetName.assign(targetName, wcsnlen(targetName, static_cast<std::size_t>(targetLength)));
    }
    state.targetName = g_targetName;
  }
  // The C runtime's locale is left alone: everything here is UTF-16 through
  // the W functions, and a process-wide locale would change the host's own
  // conversions.

  state.desktopDir = DesktopDirectory();
  const std::wstring initialFolder =
      InitialFolder(ReadRememberedLocation(), state.desktopDir, IsFolder, IsFixedDrive);
  state.home = HomeFolder();
  state.logonName = LogonName();
  state.selection.clear();
  DebugLine(kDebugClear);

  // COM for the shell view the dialog hosts; a thread with its own apartment keeps it.
  const zq::ScopedCom com;
  // The result never comes through this buffer; the dialog only needs one.
  wchar_t fileBuffer[MAX_PATH + 1] = {};
  const std::wstring filter = std::wstring(kFilterName) + L'\0' + kFilterPattern + L'\0' + L'\0';
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = fileBuffer;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
  ofn.lpstrTitle = kDialogTitle;
  ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST |
              OFN_HIDEREADONLY | OFN_NODEREFERENCELINKS | OFN_ENABLESIZING;
  ofn.lpfnHook = &FolderHookProc;
  ofn.lCustData = reinterpret_cast<LPARAM>(&state);
  DebugLine(kDebugRunDialog);
  if (!GetOpenFileNameW(&ofn)) {
    // The dialog ends through our OK handling or a cancel, so this is the usual way out.
    DebugLine(kDebugDialogFailedPrefix + std::to_wstring(static_cast<long>(CommDlgExtendedError())));
  }

  if (state.selectedPaths.size() > kMaxResultPaths) return kResultFailed;
  if (!state.selectedPaths.empty()) {
    const std::wstring& first = state.selectedPaths.front();
    if (const auto drive = DriveOfRememberable(first); drive && IsFixedDrive(*drive)) {
      WriteRememberedLocation(first);
    }
  }
  return AppendResult(buffer, bufferLength, state.selectedPaths);
}

}  // namespace
}  // namespace picker

// Exported undecorated through the .def files (stdcall names are decorated on x86).
extern "C" int __stdcall select_dialog_with_upload_to(HWND owner, wchar_t* buffer, int bufferLength,
                                                      const wchar_t* targetName, int targetLength) {
  try {
    return picker::RunUploadDialog(owner, buffer, bufferLength, targetName, targetLength);
  } catch (...) {
    return picker::kResultFailed;  // nothing crosses into the host
  }
}

extern "C" int __stdcall pickwell(HWND owner, wchar_t* buffer, int bufferLength) {
  try {
    picker::DebugLine(picker::kDebugPickwellEnter);
  } catch (...) {
  }
  return select_dialog_with_upload_to(owner, buffer, bufferLength, nullptr, 0);
}
