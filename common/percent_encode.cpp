/*
 * Percent-encodes bytes: ASCII letters and digits pass through, the marks - . _ ~ only under
 * kUnreserved, and every other byte becomes %XX in upper-case hex.
 */
#include "common/percent_encode.h"

namespace zq {

std::string PercentEncode(std::string_view bytes, PercentKeep keep) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (const char ch : bytes) {
    // Unsigned, so a byte such as 0xE5 gives %E5 and not a negative index into kHex.
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    const bool unreserved = c == '-' || c == '.' || c == '_' || c == '~';
    if (alnum || (keep == PercentKeep::kUnreserved && unreserved)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

}  // namespace zq
