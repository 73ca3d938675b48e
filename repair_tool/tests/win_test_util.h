/*
 * Test helpers for Windows: PostSink creates a message-only window whose queue collects posted
 * messages, and Drain takes them off, keeping those at or above WM_USER. Registry helpers read,
 * create, write and delete keys and values under a given root, and file helpers write and read
 * whole files, make and remove folders, and find special and module folders. Narrow turns a wide
 * string into ASCII for test failure messages. Helpers that open a key or file close it before
 * returning, so no state is shared between calls.
 */
#pragma once
// Helpers of the repair tool's Windows tests: a window that collects the
// row-state messages a repair posts, registry read-back, files and folders.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace rt_test {

// A message-only window on the calling thread; Drain() returns the numbers
// of the messages posted to it since the last call.
class PostSink {
 public:
  PostSink() {
    // HWND_MESSAGE makes the window message-only: never shown, and posts to it wait in the
    // creating thread's queue, so Drain must run on that same thread.
    hwnd_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }
  ~PostSink() {
    if (hwnd_) DestroyWindow(hwnd_);
  }
  HWND hwnd() const { return hwnd_; }
  std::vector<UINT> Drain() {
    std::vector<UINT> got;
    MSG msg;
    // PM_REMOVE empties the queue, so the next Drain returns only later posts; system messages
    // below WM_USER are taken off but not returned.
    while (PeekMessageW(&msg, hwnd_, 0, 0, PM_REMOVE)) {
      if (msg.message >= WM_USER) got.push_back(msg.message);
    }
    return got;
  }

 private:
  HWND hwnd_ = nullptr;
};

struct RegValue {
  bool present = false;
  DWORD type = 0;
  std::vector<BYTE> data;
  std::wstring AsString() const {
    // The length comes from the byte count, so a terminating null stored with the value stays in
    // the string.
    return std::wstring(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
  }
  // Only a 4-byte value is read as a DWORD; any other size gives 0xFFFFFFFF.
  DWORD AsNumber() const { return data.size() == 4 ? *reinterpret_cast<const DWORD*>(data.data()) : 0xFFFFFFFF; }
};

inline RegValue ReadValue(HKEY root, const wchar_t* key, const wchar_t* name) {
  RegValue v;
  HKEY k;
  if (RegOpenKeyExW(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return v;
  DWORD bytes = 0;
  // The first query passes no buffer and only learns the size; present is true only if the second,
  // reading query also succeeds.
  if (RegQueryValueExW(k, name, nullptr, &v.type, nullptr, &bytes) == ERROR_SUCCESS) {
    v.data.resize(bytes);
    v.present = RegQueryValueExW(k, name, nullptr, &v.type, v.data.data(), &bytes) == ERROR_SUCCESS;
  }
  RegCloseKey(k);
  return v;
}

inline bool KeyExists(HKEY root, const wchar_t* key) {
  HKEY k;
  if (RegOpenKeyExW(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

inline void CreateKey(HKEY root, const wchar_t* key) {
  HKEY k;
  if (RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) == ERROR_SUCCESS)
    RegCloseKey(k);
}

// RegDeleteTreeW removes the subkeys and values, then RegDeleteKeyW removes the emptied key;
// failures such as a missing key are ignored.
inline void DeleteTree(HKEY root, const wchar_t* key) { RegDeleteTreeW(root, key); RegDeleteKeyW(root, key); }

inline void SetStringValue(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& text) {
  HKEY k;
  if (RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS) return;
  RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
}

inline bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline void MakeDirs(const std::wstring& path) { SHCreateDirectoryExW(nullptr, path.c_str(), nullptr); }

inline bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
  // CREATE_ALWAYS replaces any existing file; success needs every byte written.
  return ok && written == bytes.size();
}

inline std::string ReadFileBytes(const std::wstring& path) {
  std::string out;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return out;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof(buf), &got, nullptr) && got) out.append(buf, got);
  CloseHandle(h);
  return out;
}

inline std::wstring SpecialFolder(int csidl) {
  wchar_t buf[MAX_PATH] = {};
  SHGetSpecialFolderPathW(nullptr, buf, csidl, FALSE);
  return buf;
}

// Folder of the running test program.
inline std::wstring ModuleFolder() {
  wchar_t buf[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p = buf;
  // Keeps everything before the last backslash: C:\t\x.exe gives C:\t.
  return p.substr(0, p.find_last_of(L'\\'));
}

// Removes a folder and everything in it (test set-up only).
inline void RemoveTree(const std::wstring& path) {
  if (!Exists(path)) return;
  std::wstring from = path;
  // pFrom is a list ended by two nulls; this adds the second after the one c_str already provides.
  from.push_back(L'\0');
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  SHFileOperationW(&op);
}

inline std::string Narrow(const std::wstring& w) {
  std::string s;
  // Each non-ASCII character becomes '?', so L"é1" gives "?1".
  for (wchar_t c : w) s += static_cast<char>(c < 128 ? c : '?');
  return s;
}

}  // namespace rt_test
