// The result join into the caller's buffer: nothing is written past the
// buffer, the caller's text stays, what is appended is whole paths joined by
// "|" (never ending in "|"), and it is the longest run of leading paths that fits.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/result_rules.h"
#include "fuzz_check.h"
#include "fuzz_text.h"

using namespace picker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider p(data, size);
  const int length = p.ConsumeIntegralInRange(-2, 300);
  const std::wstring before = FuzzText(p, 40);
  const bool terminated = p.ConsumeBool();
  std::vector<std::wstring> paths;
  for (int i = p.ConsumeIntegralInRange(0, 30); i > 0; --i) {
    std::wstring path = FuzzText(p, 30);  // no file name holds "|"
    path.erase(std::remove(path.begin(), path.end(), L'|'), path.end());
    paths.push_back(path);
  }
  if (p.ConsumeBool()) paths.resize(kMaxResultPaths + p.ConsumeIntegralInRange(0, 1), L"C:\\x");

  // Exactly `length` cells on the heap so any write past them is caught.
  const size_t cells = length > 0 ? static_cast<size_t>(length) : 1;
  std::unique_ptr<wchar_t[]> buffer(new wchar_t[cells]);
  for (size_t i = 0; i < cells; ++i) buffer[i] = L'#';
  for (size_t i = 0; i < before.size() && i < cells; ++i) buffer[i] = before[i] ? before[i] : L'x';
  if (terminated) buffer[std::min(before.size(), cells - 1)] = L'\0';
  const std::wstring original(buffer.get(), cells);

  const int status = AppendResult(length == -2 ? nullptr : buffer.get(), length, paths);
  const bool usable = length > 0 && original.find(L'\0') != std::wstring::npos;
  if (!usable || paths.size() > kMaxResultPaths) {
    FUZZ_CHECK(status == kResultFailed);
    FUZZ_CHECK(std::wstring(buffer.get(), cells) == original);
    return 0;
  }
  FUZZ_CHECK(status == kResultOk);
  const size_t used = original.find(L'\0');
  const std::wstring now(buffer.get());
  FUZZ_CHECK(now.size() < cells);
  FUZZ_CHECK(now.compare(0, used, original, 0, used) == 0);
  const std::wstring added = now.substr(used);
  FUZZ_CHECK(added.empty() || (added.back() != L'|' && added.front() != L'|'));
  FUZZ_CHECK(added.find(L"||") == std::wstring::npos);

  // The longest run of leading paths (empty ones add nothing) that fits.
  std::wstring want;
  for (const std::wstring& path : paths) {
    if (path.empty()) continue;
    std::wstring next = want.empty() ? path : want + L"|" + path;
    if (used + next.size() + 1 > cells) break;
    want = next;
  }
  FUZZ_CHECK(added == want);
  return 0;
}
