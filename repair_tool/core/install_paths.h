#pragma once
// Paths of the browser installation and the small text rules the repairs use.
#include <optional>
#include <string>
#include <string_view>

namespace fixbrowser {

// Path buffers of the shell calls hold this many characters with the NUL.
constexpr std::size_t kPathBufferChars = 260;

inline constexpr const wchar_t* kApplicationTail = L"\\Application";
inline constexpr const wchar_t* kBrowserTail = L"\\Application\\ZenqoBrowser.exe";
inline constexpr const wchar_t* kRepairToolTail = L"\\Application\\ZenqoFixBrowser.exe";
inline constexpr const wchar_t* kUninstallerTail = L"\\uninstall.exe";
inline constexpr const wchar_t* kCacheTail = L"\\User Data\\Default\\Cache";
inline constexpr const wchar_t* kMakeDefaultSwitch = L"--make-default-browser";

// Registry place of the install folder (per user).
inline constexpr const wchar_t* kInstallKey = L"Software\\Zenqo\\Chrome";
inline constexpr const wchar_t* kInstallValue = L"InstallDir";

// Under the local application-data folder / the "localappdata" variable.
inline constexpr const char* kPreferencesTail = "\\ZenqoBrowser\\User Data\\Default\\Preferences";
inline constexpr const char* kFontCacheTail = "/ZenqoBrowser/User Data/Default/ChromeDWriteFontCache";
inline constexpr const char* kFontCacheMarkerTail =
    "/ZenqoBrowser/User Data/Default/ClearChromeDWriteFontCacheX";

// Browser windows are the top-level windows whose title ends in this.
inline constexpr const wchar_t* kBrowserTitleSuffix = L" - Zenqo";
constexpr unsigned kBrowserSignal = 0x0400 + 118;  // WM_USER + 118

// True when `text` plus its NUL fits a path buffer.
constexpr bool FitsPathBuffer(std::size_t chars) { return chars < kPathBufferChars; }

// The command that asks the browser to make itself the default browser. The
// program path is quoted so that a folder with blanks cannot make the system
// start another program (e.g. "C:\Program.exe"). nullopt when the install
// folder is empty or the command does not fit the command buffer.
std::optional<std::wstring> MakeDefaultCommandLine(std::wstring_view installFolder);

// Case-sensitive: any title of at least the suffix's length that ends in it.
bool HasBrowserTitleSuffix(std::wstring_view title);

}  // namespace fixbrowser
