#include "core/image_page.h"

#include <string>

#include "common/percent_encode.h"

namespace pictoscope {

namespace {

bool SafeHostChar(unsigned char c) { return c > 0x20 && c != 0x7F && c != '"' && c != '\''; }

}  // namespace

std::string ChooseImageViewHost(const char* environmentValue, std::string_view compiledDefault) {
  std::string host = environmentValue != nullptr && *environmentValue != '\0' ? std::string(environmentValue)
                                                                               : std::string(compiledDefault);
  if (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

std::optional<std::string> ImagePageAddress(std::string_view host, std::string_view fullUrl, long long nowSeconds) {
  if (host.empty()) return std::nullopt;
  // The address becomes a command line of the browser: a host setting with a
  // blank or a quote would split it or add switches.
  for (const char c : host)
    if (!SafeHostChar(static_cast<unsigned char>(c))) return std::nullopt;
  // Bound the work before escaping triples the length.
  if (fullUrl.size() >= kPageAddressBuffer) return std::nullopt;
  std::string address(host);
  address += "/plug/imageView/imgView.html?_t=";
  address += std::to_string(nowSeconds);
  address += "&src=";
  address += zq::PercentEncode(fullUrl, zq::PercentKeep::kAlnum);
  if (address.size() > kPageAddressBuffer - 1) return std::nullopt;
  return address;
}

}  // namespace pictoscope
