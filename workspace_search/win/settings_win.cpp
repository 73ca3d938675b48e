/*
 * Holds one settings object for the process. At static start-up it is the compiled defaults,
 * resolved with a lookup that reports no variable for any name. RefreshServiceSettings re-resolves
 * it from the Windows environment and replaces it, so a reference from CurrentSettings shows each
 * refresh.
 */
#include "win/settings_win.h"

#include <windows.h>

#include <map>
#include <string>

#include "common/win/text_win.h"

#ifndef FINDWELL_DEFAULT_WORKSPACE_API
#error "the build passes the compiled service defaults"
#endif

namespace findwell {

namespace {

ServiceSettings Defaults() {
  ServiceSettings d;
  d.workspace_api = FINDWELL_DEFAULT_WORKSPACE_API;
  d.notes_api = FINDWELL_DEFAULT_NOTES_API;
  d.messaging_api = FINDWELL_DEFAULT_MESSAGING_API;
  d.avatar_host = FINDWELL_DEFAULT_AVATAR_HOST;
  d.workspace_web = FINDWELL_DEFAULT_WORKSPACE_WEB;
  d.web_search = FINDWELL_DEFAULT_WEB_SEARCH;
  d.web_search_partner = FINDWELL_DEFAULT_WEB_SEARCH_PARTNER;
  return d;
}

ServiceSettings g_settings = ResolveServiceSettings(Defaults(), [](const char*) { return nullptr; });

}  // namespace

void RefreshServiceSettings() {
  // The process environment as Windows keeps it (UTF-16), not the C runtime's
  // copy, which a host's SetEnvironmentVariable does not reach.
  std::map<std::string, std::string> seen;
  // Each value is stored in seen under its name, so the returned pointer stays valid until the
  // refresh ends.
  auto lookup = [&seen](const char* name) -> const char* {
    const std::wstring wname = zq::Utf8ToWide(name);
    DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (n == 0) return nullptr;
    // For "abc" the sizing call gives 4, counting the terminator, and the copy returns 3, which
    // the resize keeps.
    std::wstring value(n, L'\0');
    n = GetEnvironmentVariableW(wname.c_str(), value.data(), n);
    value.resize(n);
    return seen[name].assign(zq::WideToUtf8(value)).c_str();
  };
  g_settings = ResolveServiceSettings(Defaults(), lookup);
}

const ServiceSettings& CurrentSettings() { return g_settings; }

}  // namespace findwell
