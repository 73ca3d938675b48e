// Label markup: the runs are the input cut at tags. Laid end to end, with the
// removed tags put back between them, the runs spell the input again; a
// style appears only when its tag does; plain text comes back unchanged.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "skinkit/core/markup.h"

using namespace skinkit::core;

namespace {

// Bytes to wide text: ASCII stays (so tags are easy to make), the rest maps
// to CJK characters and a few code units that need care (NUL, surrogates).
std::wstring Widen(const uint8_t* data, size_t size) {
  std::wstring w;
  w.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = data[i];
    if (b < 0x80) w += static_cast<wchar_t>(b);
    else if (b == 0xFF) w += static_cast<wchar_t>(0xD800);
    else if (b == 0xFE) w += static_cast<wchar_t>(0xFFFF);
    else w += static_cast<wchar_t>(0x4E00 + b);
  }
  return w;
}

// True when runs k.. can be laid over text[pos..]: each run's text where it
// stands, line breaks only where a removed "<n>" was, and between them only
// whole removed tags ("<" up to the next ">").
bool Covers(const std::wstring& text, const std::vector<TextRun>& runs, size_t k, size_t pos,
            std::set<std::pair<size_t, size_t>>& failed) {
  if (failed.count({k, pos})) return false;
  if (k == runs.size()) {
    // Only removed tags may follow the last run.
    size_t p = pos;
    while (p < text.size()) {
      if (text[p] != L'<') break;
      size_t close = text.find(L'>', p + 1);
      if (close == std::wstring::npos) break;
      p = close + 1;
    }
    if (p == text.size()) return true;
    failed.insert({k, pos});
    return false;
  }
  const TextRun& r = runs[k];
  if (r.lineBreak) {
    if (text.compare(pos, 3, L"<n>") == 0 && Covers(text, runs, k + 1, pos + 3, failed)) return true;
  } else if (text.compare(pos, r.text.size(), r.text) == 0 &&
             Covers(text, runs, k + 1, pos + r.text.size(), failed)) {
    return true;
  }
  if (pos < text.size() && text[pos] == L'<') {
    size_t close = text.find(L'>', pos + 1);
    if (close != std::wstring::npos && Covers(text, runs, k, close + 1, failed)) return true;
  }
  failed.insert({k, pos});
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = Widen(data, size);
  const std::vector<TextRun> runs = ParseMarkup(text);

  std::wstring shown;
  for (const TextRun& r : runs) {
    if (r.lineBreak) {
      FUZZ_CHECK(r.text.empty());
      shown += L'\n';
    } else {
      FUZZ_CHECK(!r.text.empty());
      shown += r.text;
    }
  }
  FUZZ_CHECK(StripMarkup(text) == shown);

  std::set<std::pair<size_t, size_t>> failed;
  FUZZ_CHECK(Covers(text, runs, 0, 0, failed));

  // Styles come only from their tags.
  auto has = [&](const wchar_t* tag) { return text.find(tag) != std::wstring::npos; };
  for (const TextRun& r : runs) {
    if (r.font >= 0) FUZZ_CHECK(has(L"<f"));
    FUZZ_CHECK(r.font >= -1);
    if (r.hasColor) FUZZ_CHECK(has(L"<c"));
    if (r.bold) FUZZ_CHECK(has(L"<b>"));
    if (r.italic) FUZZ_CHECK(has(L"<i>"));
    if (r.underline) FUZZ_CHECK(has(L"<u>"));
    if (r.link) FUZZ_CHECK(has(L"<a"));
  }

  // Without a complete tag the text is shown as it is, in one plain run.
  if (text.find(L'<') == std::wstring::npos || text.find(L'>') == std::wstring::npos) {
    FUZZ_CHECK(shown == text);
    if (!text.empty()) {
      FUZZ_CHECK(runs.size() == 1);
      FUZZ_CHECK(runs[0].font == -1 && !runs[0].hasColor && !runs[0].bold && !runs[0].link);
    }
  }
  return 0;
}
