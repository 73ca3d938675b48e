// Stand-in for the browser in the repair tool's tests: waits a little, then
// appends its own path and command line (UTF-16, one record per start) to
// "<own name>.cmdline" beside itself, so a test can tell which program ran,
// with what, how often, and that the caller waited for it to end.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Sleep(700);
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring out = std::wstring(self) + L".cmdline";
  const std::wstring text = std::wstring(self) + L"\n" + GetCommandLineW() + L"\n";
  HANDLE h = CreateFileW(out.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 2;
  DWORD written = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(h);
  return 0;
}
