#include "win/registry_utils.h"

#include <utility>
#include <vector>

namespace fixbrowser {

// Until a sub-key is opened the object works on the root it was made for.
HKEY CRegistryUtils::Key() const { return m_opened ? m_opened.Get() : m_root; }

bool CRegistryUtils::Open(HKEY root, const wchar_t* subKey) {
  zq::ScopedHKEY key;
  // A failed open leaves whatever key is held as it was.
  if (RegOpenKeyExW(root, subKey, 0, KEY_ALL_ACCESS, key.Receive()) != ERROR_SUCCESS) return false;
  m_root = nullptr;
  m_opened = std::move(key);
  return true;
}

bool CRegistryUtils::QueryString(const wchar_t* name, std::wstring& out) const {
  if (!Key()) return false;
  // A zeroed buffer far larger than the declared size, so whatever the call
  // copies is NUL-terminated even when the stored value lacks its NUL.
  std::vector<wchar_t> buf(4096 / sizeof(wchar_t), L'\0');
  DWORD type = 0, bytes = kQueryBytes;
  if (RegQueryValueExW(Key(), name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &bytes) !=
      ERROR_SUCCESS)
    return false;
  out.assign(buf.data());
  return true;
}

bool CRegistryUtils::SetString(const wchar_t* name, const std::wstring& text) {
  if (!Key()) return false;
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(Key(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes) ==
         ERROR_SUCCESS;
}

bool CRegistryUtils::SetNumber(const wchar_t* name, DWORD n) {
  if (!Key()) return false;
  return RegSetValueExW(Key(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof(n)) ==
         ERROR_SUCCESS;
}

void CRegistryUtils::Close() {
  m_opened.Reset();
  m_root = nullptr;
}

bool RegSetNumberIfKeyExists(const wchar_t* key, const wchar_t* name, DWORD n) {
  CRegistryUtils reg;
  return reg.Open(HKEY_CURRENT_USER, key) && reg.SetNumber(name, n);
}

bool RegSetStringIfKeyExists(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& text) {
  CRegistryUtils reg;
  return reg.Open(root, key) && reg.SetString(name, text);
}

}  // namespace fixbrowser
