// The initial-folder walk: the answer is the desktop or the nearest parent of
// the remembered path that exists, or its bare drive "X:" (as "X:\") when that
// is a fixed drive; never the remembered path itself and never a folder that
// does not exist.
#include <cstdint>
#include <set>
#include <string>

#include "core/result_rules.h"
#include "fuzz_check.h"
#include "fuzz_text.h"

using namespace picker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider p(data, size);
  const std::wstring desktop = L"C:\\Users\\u\\Desktop";
  std::set<std::wstring> folders, drives;
  for (int i = p.ConsumeIntegralInRange(0, 4); i > 0; --i) folders.insert(FuzzText(p, 20));
  for (int i = p.ConsumeIntegralInRange(0, 2); i > 0; --i) drives.insert(FuzzText(p, 3));
  const std::wstring remembered = FuzzText(p, 600);
  size_t calls = 0;
  PathTest isFolder = [&](const std::wstring& s) { ++calls; return folders.count(s) > 0; };
  PathTest isDrive = [&](const std::wstring& s) { return drives.count(s) > 0; };

  const std::wstring got = InitialFolder(remembered, desktop, isFolder, isDrive);
  FUZZ_CHECK(calls <= remembered.size());

  // The nearest existing parent, found by walking the backslashes.
  std::wstring want = desktop;
  if (!remembered.empty() && remembered.find(L'\\', 1) != std::wstring::npos) {
    for (size_t cut = remembered.rfind(L'\\'); cut != std::wstring::npos && cut > 0;
         cut = remembered.rfind(L'\\', cut - 1)) {
      const std::wstring parent = remembered.substr(0, cut);
      const bool bareDrive = parent.size() == 2 && parent[1] == L':';
      if (folders.count(parent) || (bareDrive && drives.count(parent))) {
        want = bareDrive ? parent + L"\\" : parent;
        break;
      }
    }
  }
  FUZZ_CHECK(got == want);
  return 0;
}
