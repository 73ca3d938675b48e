#pragma once
// Where the workspace services live. Every address is scheme and host (and
// port), without a trailing slash: "https://api.example.com" or
// "http://127.0.0.1:8123". The paths of the requests stay fixed.
#include <functional>
#include <string>

namespace findwell {

struct ServiceSettings {
  std::string workspace_api;       // category searches, login information
  std::string notes_api;           // note search
  std::string messaging_api;       // group-chat list
  std::string avatar_host;         // prefix of contact face paths
  std::string workspace_web;       // page addresses handed to the host
  std::string web_search;          // web search engine (Enter)
  std::string web_search_partner;  // the engine's partner code (tn value)
};

// Environment variable names, one per field above, in field order.
inline constexpr const char* kEnvWorkspaceApi = "ZENQO_WORKSPACE_API";
inline constexpr const char* kEnvNotesApi = "ZENQO_NOTES_API";
inline constexpr const char* kEnvMessagingApi = "ZENQO_MESSAGING_API";
inline constexpr const char* kEnvAvatarHost = "ZENQO_AVATAR_HOST";
inline constexpr const char* kEnvWorkspaceWeb = "ZENQO_WORKSPACE_WEB";
inline constexpr const char* kEnvWebSearch = "ZENQO_WEB_SEARCH";
inline constexpr const char* kEnvWebSearchPartner = "ZENQO_WEB_SEARCH_PARTNER";

// An address with surrounding blanks and trailing "/" removed.
std::string NormalizeServiceBase(std::string base);

// The compiled defaults with every variable that `lookup` finds set and
// non-empty replacing its field (addresses normalised; the partner code is
// taken as it is). lookup(name) returns null for an unset variable; pass a
// getenv wrapper. The defaults are normalised too.
ServiceSettings ResolveServiceSettings(const ServiceSettings& defaults,
                                       const std::function<const char*(const char*)>& lookup);

// True when url is at one of the configured service addresses (the address
// followed by "/", "?" or the end). Lets callers keep the sign-in cookie away
// from hosts that an answer names.
bool IsServiceUrl(const ServiceSettings& s, const std::string& url);

}  // namespace findwell
