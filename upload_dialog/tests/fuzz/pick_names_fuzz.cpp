// The file-name box: quoted names read back as typed, the OK decision is
// consistent with what exists, and a relative name never resolves without a
// known folder. The selection text the dialog writes reads back as the items.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/name_rules.h"
#include "fuzz_check.h"
#include "fuzz_text.h"

using namespace picker;

namespace {

bool EndsInSeparator(const std::wstring& s) { return !s.empty() && (s.back() == L'\\' || s.back() == L'/'); }

void CheckScan(const std::wstring& text) {
  const QuotedScan scan = ScanQuotedNames(text);
  FUZZ_CHECK(scan.names.size() <= kMaxQuotedNames);
  for (const std::wstring& n : scan.names) {
    FUZZ_CHECK(!n.empty() && n.back() != L' ' && n.find(L'"') == std::wstring::npos);
  }
  if (scan.stop == ScanStop::kTooMany) FUZZ_CHECK(scan.names.size() == kMaxQuotedNames);
  if (scan.stop != ScanStop::kInsideQuotes) FUZZ_CHECK(scan.partial.empty());
  if (scan.stop == ScanStop::kComplete) {
    FUZZ_CHECK(std::count(text.begin(), text.end(), L'"') % 2 == 0);
    // Written back as "a" "b", the names read the same.
    std::wstring again;
    for (const std::wstring& n : scan.names) again += L"\"" + n + L"\" ";
    const QuotedScan scan2 = ScanQuotedNames(again);
    FUZZ_CHECK(scan2.stop == ScanStop::kComplete && scan2.names == scan.names);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider p(data, size);
  NameContext ctx;
  const bool knownFolder = p.ConsumeBool();
  if (knownFolder) ctx.folder = TrimTrailingSeparators(FuzzText(p, 12)) + L"\\";
  if (p.ConsumeBool()) ctx.twin = TrimTrailingSeparators(FuzzText(p, 12)) + L"\\";
  for (int i = p.ConsumeIntegralInRange(0, 3); i > 0; --i) ctx.selection.push_back(FuzzText(p, 10));
  std::set<std::wstring> existing;
  for (int i = p.ConsumeIntegralInRange(0, 6); i > 0; --i) existing.insert(FuzzText(p, 24));
  ctx.exists = [&existing](const std::wstring& path) { return existing.count(path) > 0; };
  const std::wstring box = FuzzText(p, 4096);

  CheckScan(box);

  const OkResult r = EvaluateFileNameBox(box, ctx);
  const bool blank = std::all_of(box.begin(), box.end(), [](wchar_t c) { return c == L' '; });
  if (blank) FUZZ_CHECK(r.outcome == OkOutcome::kEmptyInput);
  switch (r.outcome) {
    case OkOutcome::kAccepted:
      FUZZ_CHECK(!r.paths.empty() && r.missing.empty());
      for (const std::wstring& path : r.paths) {
        FUZZ_CHECK(!path.empty() && !EndsInSeparator(path));
        // Every path was looked up as it stands, or with separators after it.
        bool found = false;
        for (const std::wstring& e : existing) found = found || TrimTrailingSeparators(e) == path;
        FUZZ_CHECK(found);
        // Relative names resolve only inside the known folder or its twin (a
        // name of separators alone names that folder itself).
        if (path.find(L':') == std::wstring::npos || !knownFolder) {
          auto under = [&path](const std::wstring& folder) {
            const std::wstring base = TrimTrailingSeparators(folder);
            return !folder.empty() && path.compare(0, base.size(), base) == 0;
          };
          const bool inFolder = under(ctx.folder);
          const bool inTwin = under(ctx.twin);
          FUZZ_CHECK(path.find(L':') != std::wstring::npos || inFolder || inTwin);
        }
      }
      break;
    case OkOutcome::kMissing:
      FUZZ_CHECK(r.paths.empty() && !r.missing.empty());
      (void)MissingNamesMessage(r.missing);
      break;
    default:
      FUZZ_CHECK(r.paths.empty() && r.missing.empty());
      break;
  }

  // The text written for a selection of items reads back as their names.
  std::vector<std::wstring> items;
  for (int i = p.ConsumeIntegralInRange(0, 5); i > 0; --i) {
    std::wstring path = FuzzText(p, 20);
    path.erase(std::remove(path.begin(), path.end(), L'"'), path.end());
    path = TrimTrailingSpaces(TrimTrailingSeparators(TrimTrailingSpaces(path)));
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') items.push_back(path);
  }
  const SelectionText sel = DescribeViewSelection(items, std::wstring());
  std::vector<std::wstring> names;
  for (const std::wstring& n : sel.names) names.push_back(TrimTrailingSpaces(n));
  const QuotedScan back = ScanQuotedNames(sel.text);
  if (std::none_of(names.begin(), names.end(), [](const std::wstring& n) { return n.empty(); })) {
    FUZZ_CHECK(back.stop == ScanStop::kComplete && back.names == names);
  }
  return 0;
}
