/*
 * Thin wrappers over Win32 and shell calls for paths, files and one registry value. Each reports
 * failure through its return value rather than by throwing.
 */
#include "win/files.h"

#include <shellapi.h>
#include <shlobj.h>

#include "common/win/scoped.h"

namespace zqhost {

std::wstring ExeFolder() {
  wchar_t buf[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p = buf;
  // Drops the file name. Example: C:\a\host.exe becomes C:\a.
  return p.substr(0, p.find_last_of(L'\\'));
}

std::wstring SpecialFolder(int csidl) {
  wchar_t buf[MAX_PATH] = {};
  SHGetSpecialFolderPathW(nullptr, buf, csidl, TRUE);
  return buf;
}

std::wstring TempFolder() {
  wchar_t buf[MAX_PATH] = {};
  // The returned length excludes the NUL. Trailing backslashes are trimmed so callers can append
  // "\\name".
  const DWORD n = GetTempPathW(MAX_PATH, buf);
  std::wstring p(buf, n);
  while (!p.empty() && p.back() == L'\\') p.pop_back();
  return p;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void MakeDirs(const std::wstring& path) { SHCreateDirectoryExW(nullptr, path.c_str(), nullptr); }

void RemoveTree(const std::wstring& path) {
  if (!Exists(path)) return;
  std::wstring from = path;
  // c_str supplies the second NUL. FOF_NO_UI keeps the delete free of prompts and dialogs.
  from.push_back(L'\0');  // the list ends with two NULs
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NO_UI;
  SHFileOperationW(&op);
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  const zq::ScopedHandle h(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(h.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // Succeeds only when every byte was written.
  return ok && written == bytes.size();
}

std::string ReadBytes(const std::wstring& path) {
  std::string out;
  const zq::ScopedHandle h(CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
  if (!h) return out;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h.Get(), buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
  return out;
}

int CountFiles(const std::wstring& folder) {
  if (!Exists(folder)) return -1;
  int n = 0;
  WIN32_FIND_DATAW fd;
  const zq::ScopedFind find(FindFirstFileW((folder + L"\\*").c_str(), &fd));
  if (!find.Valid()) return 0;
  do {
    const std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    // Only files are counted; folders add their contents but not themselves.
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) n += CountFiles(folder + L"\\" + name);
    else ++n;
  } while (FindNextFileW(find.Get(), &fd));
  return n;
}

bool SetUserString(const wchar_t* key, const wchar_t* name, const std::wstring& value) {
  zq::ScopedHKEY k;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, k.Receive(), nullptr) !=
      ERROR_SUCCESS)
    return false;
  // The size is in bytes and includes the terminating NUL. Example: "abc" is 8 bytes.
  return RegSetValueExW(k.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace zqhost
