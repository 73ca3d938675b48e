// Stand-in for the browser in the repair tool's tests: waits a little, then
// records its own path and command line (UTF-16) in "<own name>.cmdline"
// beside itself, so a test can tell which program ran, with what, and that
// the caller waited for it to end.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Sleep(700);
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring out = std::wstring(self) + L".cmdline";
  const std::wstring text = std::wstring(self) + L"\n" + GetCommandLineW();
  HANDLE h = CreateFileW(out.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 2;
  DWORD written = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(h);
  return 0;
}
