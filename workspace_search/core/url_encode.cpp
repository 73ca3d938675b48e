#include "core/url_encode.h"

namespace findwell {
namespace {

bool IsAlnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string Encode(std::string_view bytes, bool keep_unreserved) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool unreserved = c == '-' || c == '.' || c == '_' || c == '~';
    if (IsAlnum(c) || (keep_unreserved && unreserved)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string UrlEncode(std::string_view bytes) { return Encode(bytes, true); }
std::string UrlEncodeAlnum(std::string_view bytes) { return Encode(bytes, false); }

}  // namespace findwell
