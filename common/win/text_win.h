#pragma once
// Text conversion between the system's code pages and UTF-16, through the
// system's own conversion functions.
#include <string>
#include <string_view>

namespace zq {

// UTF-8 bytes to UTF-16; invalid sequences become U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);
// UTF-16 to UTF-8 bytes.
std::string WideToUtf8(std::wstring_view wide);
// Bytes of the system's ANSI code page to UTF-16.
std::wstring AnsiToWide(std::string_view ansi);
// UTF-16 to the system's ANSI code page; unmappable characters become '?'.
std::string WideToAnsi(std::wstring_view wide);

}  // namespace zq
