#pragma once
// Registry access of the repair tool. Opens only keys that exist: nothing
// here ever creates a key.
#include <windows.h>

#include <string>

#include "common/win/scoped.h"

namespace fixbrowser {

class CRegistryUtils {
 public:
  // Starts out holding the predefined root it was made for; reads and
  // writes before any Open() act on that root. After Close() it holds none.
  explicit CRegistryUtils(HKEY root = HKEY_CURRENT_USER) : m_root(root) {}
  virtual ~CRegistryUtils() = default;
  CRegistryUtils(const CRegistryUtils&) = delete;
  CRegistryUtils& operator=(const CRegistryUtils&) = delete;

  // Opens an existing sub-key with full access; on failure the key held
  // before stays open.
  bool Open(HKEY root, const wchar_t* subKey);
  // Reads a string of at most 99 characters (200 bytes with the NUL). On
  // failure, including a longer value, `out` is left as it was.
  bool QueryString(const wchar_t* name, std::wstring& out) const;
  // REG_SZ with its terminating NUL counted in the size.
  bool SetString(const wchar_t* name, const std::wstring& text);
  // REG_DWORD, 4 bytes.
  bool SetNumber(const wchar_t* name, DWORD n);
  void Close();

  // Declared size of string reads, in bytes.
  static constexpr DWORD kQueryBytes = 200;

 private:
  // The key reads and writes act on: the opened one, else the root.
  HKEY Key() const;
  // A predefined root is not ours to close; an opened sub-key is.
  HKEY m_root;
  zq::ScopedHKEY m_opened;
};

// Open, write, close: each call stands alone and is skipped silently when the
// key does not exist or cannot be opened for writing.
bool RegSetNumberIfKeyExists(const wchar_t* key, const wchar_t* name, DWORD n);  // HKCU
bool RegSetStringIfKeyExists(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& text);

}  // namespace fixbrowser
