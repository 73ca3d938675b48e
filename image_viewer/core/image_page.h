#pragma once
// The browser's image page for SVG pictures: where the browser is and the
// page address it opens.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pictoscope {

// The address buffer holds this many characters with the terminator.
constexpr std::size_t kPageAddressBuffer = 1024;
// Tail of the browser program under its install folder.
inline constexpr wchar_t kBrowserExeTail[] = L"\\Application\\zenqobrowser.exe";
// Per-user registry place of the install folder.
inline constexpr wchar_t kInstallKey[] = L"Software\\Zenqo\\Chrome";
inline constexpr wchar_t kInstallValue[] = L"InstallDir";
// Environment variable that overrides the compiled image-page host.
inline constexpr char kImageViewHostVariable[] = "ZENQO_IMAGE_VIEW_WEB";

// The image-page host to use: the environment value when set and non-empty,
// else the compiled default; one trailing slash removed.
std::string ChooseImageViewHost(const char* environmentValue, std::string_view compiledDefault);
// host + "/plug/imageView/imgView.html?_t=<seconds>&src=<escaped URL>", where
// host is scheme and host ("https://img.example.com"). nullopt when the host
// is empty or holds blanks, quotes or control characters, or when the address
// would not fit the 1023 characters of its buffer (never cut).
std::optional<std::string> ImagePageAddress(std::string_view host, std::string_view fullUrl,
                                            long long nowSeconds);

}  // namespace pictoscope
