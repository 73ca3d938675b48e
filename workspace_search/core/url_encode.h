#pragma once
// Percent-encoding of bytes for URLs.
#include <string>
#include <string_view>

namespace findwell {

// Query-value encoding: ASCII letters, digits and "-._~" are kept, every other
// byte (UTF-8 bytes included) becomes "%" and two upper-case hex digits.
// Used wherever the user's keyword enters a query or an address.
std::string UrlEncode(std::string_view bytes);

// Strict form used for the page path carried inside the workspace page
// addresses: only ASCII letters and digits are kept ("/" -> %2F, "-" -> %2D).
std::string UrlEncodeAlnum(std::string_view bytes);

}  // namespace findwell
