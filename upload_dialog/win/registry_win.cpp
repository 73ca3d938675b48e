#include "win/registry_win.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "common/win/scoped.h"
#include "core/result_rules.h"
#include "core/texts.h"

namespace picker {

std::wstring ReadRememberedLocation() {
  zq::ScopedHKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kLastOpenPathKey, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) {
    return {};
  }
  // The value is usually stored without its NUL; the zero-filled buffer then
  // terminates it. A value that fills all 520 bytes without a NUL, or does not
  // fit at all, is refused rather than cut into a different, shorter path.
  std::vector<wchar_t> text(kRememberedBytes / sizeof(wchar_t), L'\0');
  DWORD type = 0;
  DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  const LSTATUS status = RegQueryValueExW(key.Get(), kLastOpenPathValue, nullptr, &type,
                                          reinterpret_cast<BYTE*>(text.data()), &bytes);
  if (status != ERROR_SUCCESS || type != REG_SZ) return {};
  const std::size_t length = wcsnlen(text.data(), std::min<std::size_t>(bytes / sizeof(wchar_t), text.size()));
  if (length == text.size()) return {};
  return std::wstring(text.data(), length);
}

void WriteRememberedLocation(const std::wstring& path) {
  zq::ScopedHKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kLastOpenPathKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      key.Receive(), nullptr) != ERROR_SUCCESS) {
    return;
  }
  // Written without the terminating NUL (byte count = 2 x characters): that is
  // the stored form existing readers of this value know. RegSetValueExW adds
  // the NUL itself when the character after the counted bytes is a NUL, so the
  // data handed over is followed by a non-NUL guard instead.
  std::vector<wchar_t> data(path.begin(), path.end());
  data.push_back(L'?');
  (void)RegSetValueExW(key.Get(), kLastOpenPathValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                       static_cast<DWORD>(path.size() * sizeof(wchar_t)));
}

}  // namespace picker
