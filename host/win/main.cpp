// zenqo_host: loads the Zenqo libraries by file name as the browser does,
// installs every callback and prints each callback and export result as one
// JSON line on standard output.
//   zenqo_host                 the launcher window: one button per component
//   zenqo_host --tour [--sandbox] [--artifacts <folder>] [--only <component>[,<component>...]]
//                              the scripted tour; exit code 0 when no step failed
#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <string>

#include "common/win/scoped.h"
#include "common/win/text_win.h"
#include "win/components.h"
#include "win/files.h"
#include "win/launcher.h"
#include "win/tour.h"

int wmain(int argc, wchar_t** argv) {
  using namespace zqhost;
  bool tour = false;
  TourOptions options;
  options.artifactDir = ExeFolder() + L"\\..\\artifacts\\tour";
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    if (a == L"--tour") tour = true;
    else if (a == L"--sandbox") options.sandbox = true;
    else if (a == L"--artifacts" && i + 1 < argc) options.artifactDir = argv[++i];
    else if (a == L"--only" && i + 1 < argc) options.only = zq::WideToUtf8(argv[++i]);
    else {
      std::fprintf(stderr,
                   "usage: zenqo_host [--tour [--sandbox] [--artifacts <folder>] [--only <component>,...]]\n");
      return 2;
    }
  }
  wchar_t full[MAX_PATH] = {};
  if (GetFullPathNameW(options.artifactDir.c_str(), MAX_PATH, full, nullptr)) options.artifactDir = full;

  const zq::ScopedCom com;
  const zq::ScopedGdiplus gdiplus;
  HINSTANCE instance = GetModuleHandleW(nullptr);

  int rc = 0;
  if (tour) {
    LoadComponents(CreateNotifyWindow(instance));
    rc = RunTour(options);
  } else {
    HWND launcher = CreateLauncher(instance);
    LoadComponents(launcher);
    rc = RunLauncher(launcher);
  }
  std::fflush(stdout);
  // The libraries' own threads (viewer, dialog, capture, fetchwell's worker)
  // may still run; the process ends here without unloading them.
  ExitProcess(static_cast<UINT>(rc));
}
