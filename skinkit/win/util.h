#pragma once
// Small conversions between the kit's wide strings and the portable core.
#include <windows.h>

#include <string>

#include "common/win/text_win.h"
#include "skinkit/core/attr.h"

namespace skinkit::util {

inline std::string ToUtf8(const std::wstring& w) { return zq::WideToUtf8(w); }
inline std::wstring ToWide(const std::string& s) { return zq::Utf8ToWide(s); }
inline bool ParseRect(const std::wstring& v, RECT& out) {
  core::Rect r;
  if (!core::ParseRect(ToUtf8(v), r)) return false;
  out = RECT{r.left, r.top, r.right, r.bottom};
  return true;
}
inline bool ParseSize(const std::wstring& v, SIZE& out) {
  core::Size s;
  if (!core::ParseSize(ToUtf8(v), s)) return false;
  out = SIZE{s.cx, s.cy};
  return true;
}
inline bool ParseColor(const std::wstring& v, DWORD& out) {
  uint32_t c;
  if (!core::ParseColor(ToUtf8(v), c)) return false;
  out = c;
  return true;
}
inline bool ParseBool(const std::wstring& v, bool& out) { return core::ParseBool(ToUtf8(v), out); }
inline bool ParseInt(const std::wstring& v, int& out) { return core::ParseInt(ToUtf8(v), out); }
inline bool IEquals(const std::wstring& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

// Layout numbers (sizes, positions, paddings, insets at 100 %) are kept within
// +-kMaxLayoutValue so that scaled sums of a few of them never overflow.
constexpr int kMaxLayoutValue = 1000000;
inline int CutLayout(int v) { return v < -kMaxLayoutValue ? -kMaxLayoutValue : v > kMaxLayoutValue ? kMaxLayoutValue : v; }
inline RECT CutLayout(RECT r) { return RECT{CutLayout(r.left), CutLayout(r.top), CutLayout(r.right), CutLayout(r.bottom)}; }
inline SIZE CutLayout(SIZE s) { return SIZE{CutLayout(s.cx), CutLayout(s.cy)}; }

// The module this copy of the kit is linked into (an exe or a library):
// window classes of the kit are registered for it, so two libraries in one
// process never share a class whose procedure lives in the other.
inline HINSTANCE KitModule() {
  static const char anchor = 0;
  HMODULE m = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&anchor), &m);
  return m ? m : GetModuleHandleW(nullptr);
}

}  // namespace skinkit::util
