/*
 * Converts between UTF-16 and either UTF-8 or the ANSI code page through MultiByteToWideChar and
 * WideCharToMultiByte; the four public functions only choose the code page.
 */
#include "common/win/text_win.h"

#include <windows.h>

namespace zq {
namespace {

std::wstring ToWide(UINT cp, std::string_view in) {
  if (in.empty()) return {};
  // With no buffer, the first call returns the length needed in wide characters; a result of zero,
  // on failure, leaves the output empty.
  int n = MultiByteToWideChar(cp, 0, in.data(), static_cast<int>(in.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(cp, 0, in.data(), static_cast<int>(in.size()), out.data(), n);
  return out;
}

std::string FromWide(UINT cp, std::wstring_view in) {
  if (in.empty()) return {};
  // Uses the same two passes: measure in bytes, then convert into a string of exactly that size.
  int n = WideCharToMultiByte(cp, 0, in.data(), static_cast<int>(in.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(cp, 0, in.data(), static_cast<int>(in.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }
std::string WideToUtf8(std::wstring_view wide) { return FromWide(CP_UTF8, wide); }
std::wstring AnsiToWide(std::string_view ansi) { return ToWide(CP_ACP, ansi); }
std::string WideToAnsi(std::wstring_view wide) { return FromWide(CP_ACP, wide); }

}  // namespace zq
