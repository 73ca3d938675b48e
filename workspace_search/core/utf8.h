#pragma once
// UTF-8 code point stepping that never fails: a byte that does not start a
// well-formed sequence counts as one character of its own.
#include <cstddef>
#include <string_view>

namespace findwell {

// Length in bytes of the character that starts at s[i] (i < s.size()).
size_t Utf8CharLength(std::string_view s, size_t i);

}  // namespace findwell
