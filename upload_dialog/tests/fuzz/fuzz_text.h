#pragma once
// Wide text from fuzzer bytes: the characters that matter to path and name
// rules are one byte away; other bytes become CJK characters.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

inline wchar_t FuzzChar(unsigned char b) {
  static const wchar_t kCommon[] = L"\"\\/: |.aAbBcCzZ0";
  if (b < 16) return kCommon[b];
  if (b < 0x80) return static_cast<wchar_t>(b);
  return static_cast<wchar_t>(0x4E00 + b);
}

inline std::wstring FuzzText(FuzzedDataProvider& p, size_t maxLen) {
  std::string bytes = p.ConsumeRandomLengthString(maxLen);
  std::wstring w;
  for (unsigned char b : bytes) w += FuzzChar(b);
  return w;
}
