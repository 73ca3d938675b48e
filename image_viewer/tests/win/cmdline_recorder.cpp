// Stands in for the browser in the viewer's tests: appends its own command
// line (UTF-16) to "<own path>.cmdline", so a test can read how it was started.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring out = std::wstring(self) + L".cmdline";
  const std::wstring text = std::wstring(GetCommandLineW()) + L"\n";
  HANDLE h = CreateFileW(out.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 2;
  DWORD written = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(h);
  return 0;
}
