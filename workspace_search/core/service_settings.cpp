#include "core/service_settings.h"

namespace findwell {

std::string NormalizeServiceBase(std::string base) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t begin = 0;
  while (begin < base.size() && blank(base[begin])) ++begin;
  size_t end = base.size();
  while (end > begin && (blank(base[end - 1]) || base[end - 1] == '/')) --end;
  return base.substr(begin, end - begin);
}

ServiceSettings ResolveServiceSettings(const ServiceSettings& defaults,
                                       const std::function<const char*(const char*)>& lookup) {
  ServiceSettings s = defaults;
  struct Field {
    const char* name;
    std::string ServiceSettings::*member;
    bool address;
  };
  static const Field kFields[] = {
      {kEnvWorkspaceApi, &ServiceSettings::workspace_api, true},
      {kEnvNotesApi, &ServiceSettings::notes_api, true},
      {kEnvMessagingApi, &ServiceSettings::messaging_api, true},
      {kEnvAvatarHost, &ServiceSettings::avatar_host, true},
      {kEnvWorkspaceWeb, &ServiceSettings::workspace_web, true},
      {kEnvWebSearch, &ServiceSettings::web_search, true},
      {kEnvWebSearchPartner, &ServiceSettings::web_search_partner, false},
  };
  for (const Field& f : kFields) {
    const char* value = lookup ? lookup(f.name) : nullptr;
    if (value != nullptr && *value != '\0') s.*f.member = value;
    if (f.address) s.*f.member = NormalizeServiceBase(s.*f.member);
  }
  return s;
}

bool IsServiceUrl(const ServiceSettings& s, const std::string& url) {
  for (const std::string* base : {&s.workspace_api, &s.notes_api, &s.messaging_api, &s.avatar_host,
                                  &s.workspace_web}) {
    if (base->empty() || url.compare(0, base->size(), *base) != 0) continue;
    if (url.size() == base->size()) return true;
    const char next = url[base->size()];
    if (next == '/' || next == '?') return true;
  }
  return false;
}

}  // namespace findwell
