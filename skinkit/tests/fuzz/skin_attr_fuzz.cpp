// Attribute values of layouts: whatever the text, a parser either refuses it
// and leaves its output alone, or gives a value that reads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "skinkit/core/attr.h"

using namespace skinkit::core;

namespace {

// Whitespace here means space and the characters from tab through carriage return.
std::string_view Trimmed(std::string_view s) {
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Independent reading of a decimal int: optional sign, digits only, in range.
bool ReferenceInt(std::string_view s, long long& v) {
  s = Trimmed(s);
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    bool neg = s.front() == '-';
    s.remove_prefix(1);
    if (s.empty()) return false;
    long long m = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      m = m * 10 + (c - '0');
      // The running value stops at 2^32, so a long run of digits cannot overflow long long. The
      // range check at the end still refuses anything outside int32.
      if (m > 1LL << 32) return false;
    }
    v = neg ? -m : m;
  } else {
    if (s.empty()) return false;
    long long m = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      m = m * 10 + (c - '0');
      if (m > 1LL << 32) return false;
    }
    v = m;
  }
  // For example, "2147483648" parses into m but fails here, so ParseInt must refuse it too.
  return v >= INT32_MIN && v <= INT32_MAX;
}

void CheckInts(std::string_view text) {
  // 12345 marks an untouched output, and a refused text must leave it as it was.
  int got = 12345;
  long long want = 0;
  bool ok = ParseInt(text, got);
  FUZZ_CHECK(ok == ReferenceInt(text, want));
  if (ok) FUZZ_CHECK(got == want);
  else FUZZ_CHECK(got == 12345);

  Rect r{7, 7, 7, 7};
  if (ParseRect(text, r)) {
    // A parsed rectangle written back as decimal must parse to the same four values.
    std::string again = std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                        std::to_string(r.right) + "," + std::to_string(r.bottom);
    Rect r2;
    FUZZ_CHECK(ParseRect(again, r2) && r2 == r);
  } else {
    FUZZ_CHECK(r == (Rect{7, 7, 7, 7}));
  }
  Size sz{3, 3};
  // ParseSize is only checked for leaving its output alone on failure.
  if (!ParseSize(text, sz)) FUZZ_CHECK(sz == (Size{3, 3}));
}

void CheckColor(std::string_view text) {
  uint32_t c = 0x12345678;
  bool ok = ParseColor(text, c);
  std::string_view t = Trimmed(text);
  // A leading "#" or "0x" prefix is dropped before the digits are counted.
  if (!t.empty() && t.front() == '#') t.remove_prefix(1);
  else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t.remove_prefix(2);
  bool hex = (t.size() == 6 || t.size() == 8);
  // The test ch != 0 is needed because strchr also finds the string's terminating NUL.
  for (char ch : t) hex = hex && std::strchr("0123456789abcdefABCDEF", ch) && ch != 0;
  FUZZ_CHECK(ok == hex);
  if (!ok) {
    FUZZ_CHECK(c == 0x12345678);
    return;
  }
  uint32_t want = static_cast<uint32_t>(std::strtoul(std::string(t).c_str(), nullptr, 16));
  // A six-digit colour gets a full alpha of FF, so "#112233" reads as 0xFF112233.
  if (t.size() == 6) want |= 0xFF000000u;
  FUZZ_CHECK(c == want);
}

void CheckAttrList(std::string_view text) {
  // The sentinel entry shows whether a refused text touched the list.
  AttrList list{{"keep", "me"}};
  if (!ParseAttributeList(text, list)) {
    FUZZ_CHECK(list.size() == 1 && list[0].first == "keep");
    return;
  }
  // Written back with a quote the value does not hold, the list reads the same.
  std::string again;
  for (auto& [k, v] : list) {
    FUZZ_CHECK(!k.empty() && k.find('=') == std::string::npos);
    FUZZ_CHECK(!(v.find('"') != std::string::npos && v.find('\'') != std::string::npos));
    // Since a value never holds both quote kinds, either " or ' can always wrap it for the round
    // trip.
    char q = v.find('"') == std::string::npos ? '"' : '\'';
    again += k + "=" + q + v + q + " ";
  }
  AttrList list2;
  FUZZ_CHECK(ParseAttributeList(again, list2) && list2 == list);
}

void CheckImage(std::string_view text) {
  ImageDesc d;
  d.file = "untouched";
  if (!ParseImageDesc(text, d)) {
    FUZZ_CHECK(d.file == "untouched");
    return;
  }
  FUZZ_CHECK(!d.file.empty());
  // A successfully parsed image always names a file, and its fade stays within 0..255.
  FUZZ_CHECK(d.fade >= 0 && d.fade <= 255);
}

void CheckAnchors(std::string_view text) {
  // The value 9 lies outside 0..1, so any write on failure would show.
  Anchors a{9, 9, 9, 9};
  if (ParseAnchors(text, a)) {
    for (double v : {a.left, a.top, a.right, a.bottom}) FUZZ_CHECK(v >= 0.0 && v <= 1.0);
  } else {
    FUZZ_CHECK(a.left == 9 && a.top == 9 && a.right == 9 && a.bottom == 9);
  }
}

void CheckAlign(std::string_view text, bool vertical) {
  // Only alignment bits change, and never to both choices of one axis; an
  // unchanged word list leaves the flags as they were.
  const unsigned h = kAlignCenter | kAlignRight, v = kAlignVCenter | kAlignBottom;
  // The three start values cover no flags, all flags, and word-break with bottom alignment set.
  for (unsigned start : {0u, 0xFFFFFFFFu, unsigned(kAlignWordBreak | kAlignBottom)}) {
    unsigned flags = start;
    const bool ok = ApplyAlign(text, vertical, flags);
    FUZZ_CHECK((flags & ~(h | v)) == (start & ~(h | v)));
    // When an axis changes, it must end on one choice, never both centre and right (or vcenter and
    // bottom).
    if ((flags & h) != (start & h)) FUZZ_CHECK((flags & h) != h);
    if ((flags & v) != (start & v)) FUZZ_CHECK((flags & v) != v);
    if (ok && Trimmed(text).empty()) FUZZ_CHECK(flags == start);
  }
}

void CheckScale(std::string_view text) {
  if (text.size() < 5) return;
  int32_t v;
  std::memcpy(&v, text.data(), 4);
  // The first four bytes give the value and the fifth byte times 4 gives the percentage. For
  // example, a byte of 50 is 200 %, which scales 10 to 20.
  int percent = static_cast<unsigned char>(text[4]) * 4;  // 0..1020 %
  // long double holds the exact product, so it is the reference for saturation and rounding to
  // within half a pixel.
  long double exact = static_cast<long double>(v) * percent / 100;
  int got = ScaleValue(v, percent);
  if (exact >= INT32_MAX) FUZZ_CHECK(got == INT32_MAX);
  else if (exact <= INT32_MIN) FUZZ_CHECK(got == INT32_MIN);
  else FUZZ_CHECK(got - exact <= 0.5L && exact - got <= 0.5L);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the check and the rest of the input is the text.
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 7) {
    case 0: CheckInts(text); break;
    case 1: CheckColor(text); break;
    case 2: CheckAttrList(text); break;
    case 3: CheckImage(text); break;
    case 4: CheckAnchors(text); break;
    // The top bit of the selector byte picks vertical alignment.
    case 5: CheckAlign(text, data[0] & 0x80); break;
    case 6: CheckScale(text); break;
  }
  return 0;
}
