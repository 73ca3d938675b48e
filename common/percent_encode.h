#pragma once
// Percent-encoding of bytes for URLs and query values, shared by every
// component that builds an address from outside text. Portable.
#include <string>
#include <string_view>

namespace zq {

// Which bytes stay as they are; every other byte (UTF-8 bytes included)
// becomes "%" and two upper-case hex digits.
enum class PercentKeep {
  kUnreserved,  // ASCII letters, digits and "-._~" (a query value)
  kAlnum,       // ASCII letters and digits only (a URL carried inside another URL)
};

std::string PercentEncode(std::string_view bytes, PercentKeep keep);

}  // namespace zq
