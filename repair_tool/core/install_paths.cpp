/*
 * Builds the browser's make-default command line from the install folder and tests window titles
 * for the browser's suffix, both from the constants in install_paths.h.
 */
#include "install_paths.h"

namespace fixbrowser {

std::optional<std::wstring> MakeDefaultCommandLine(std::wstring_view installFolder) {
  if (installFolder.empty()) return std::nullopt;
  std::wstring cmd = L"\"";
  cmd.append(installFolder);
  cmd += kBrowserTail;
  cmd += L"\" ";
  cmd += kMakeDefaultSwitch;
  // The size excludes the NUL, so a 259-character command still fits.
  if (!FitsPathBuffer(cmd.size())) return std::nullopt;
  return cmd;
}

bool HasBrowserTitleSuffix(std::wstring_view title) {
  const std::wstring_view suffix = kBrowserTitleSuffix;
  return title.size() >= suffix.size() && title.substr(title.size() - suffix.size()) == suffix;
}

}  // namespace fixbrowser
