#pragma once
// Picture actions that need no window: save names and types, the forwarded
// picture's JSON, the add-face answer, the browser's image page address, the
// picture format and its orientation from the bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/picture_list.h"
#include "core/viewer_rules.h"

namespace pictoscope {

// ---- Save -------------------------------------------------------------------
struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// "Zenqo组织图片" + year (%4d) + month, day, hour, minute, second (%02d), UTF-8.
std::string DefaultSaveName(const LocalTime& t);

// The save dialog's folder, shared by every viewer of the process: the
// desktop on the first save, later the last folder saved to while it exists.
class SaveFolders {
 public:
  // The folder to propose; it becomes the last save folder.
  std::wstring Propose(const std::wstring& desktop, const std::function<bool(const std::wstring&)>& exists);
  // After a confirmed save: the folder part of `path` (before its last
  // backslash) becomes the last save folder; a path without one changes nothing.
  void Saved(std::wstring_view path);
  const std::wstring& last() const { return m_last; }

 private:
  std::wstring m_last;
  bool m_first = true;
};

// The bytes a save writes from (an animated picture is written as received):
// those of the kind shown when it has any, else the other kind's, else none.
const ByteBuffer* SaveSource(const PictureRecord& record, PictureKind shown);

// The encoder MIME type for a save path: "image/" + the extension after the
// last dot of the file name ("jpg" -> "jpeg", lower-cased), "image/png" when
// the file name has no extension.
std::string MimeTypeForPath(std::string_view path);
std::wstring MimeTypeForPath(std::wstring_view path);

// The format of picture bytes by their signature.
enum class ImageFormat { kUnknown, kPng, kGif, kJpeg, kBmp };
ImageFormat SniffFormat(const std::uint8_t* data, std::size_t size);
// The format name the save dialog uses: "png", "gif", else "jpeg".
const char* FormatName(ImageFormat format);
// The save dialog's initial filter (1-based): 4 GIF, 3 JPEG, else 1 (PNG).
int SaveFilterIndex(std::string_view formatName);

// Name of a temporary file for picture bytes, from a fresh GUID's fields:
// "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X" (no extension).
std::string TempFileName(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3,
                         const std::uint8_t (&data4)[8]);

// ---- Forward ----------------------------------------------------------------
// The picture's element with "width" and "height" set to the real size, as
// compact JSON plus a line feed; empty when the element text is not a JSON
// object. Never throws.
std::string ForwardText(std::string_view elementText, int width, int height) noexcept;

// ---- Add face ---------------------------------------------------------------
struct AddFaceOutcome {
  Tip tip;              // always shown
  bool notify = false;  // call NotifyUpdateCustomFaceFun
};
// The host's answer to AddFaceFun: {"state": int, "message": string}.
// Empty: "网络异常" (warning). Not JSON, or members of the wrong kind:
// "数据有误" (warning). Else the message, success icon and notify when state
// is not 0, error icon when it is 0. Never throws.
AddFaceOutcome ReadAddFaceAnswer(const std::uint8_t* data, std::size_t size) noexcept;

// ---- The browser's image page (SVG pictures) --------------------------------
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

// ---- Orientation ------------------------------------------------------------
// The EXIF orientation (tag 274) of JPEG bytes: 1..8 as stored (other stored
// values are returned as they are), 0 when there is none or the bytes are
// not a JPEG with a readable EXIF block. Bounded: reads only inside data.
int ReadExifOrientation(const std::uint8_t* data, std::size_t size) noexcept;

// How to turn an image to show orientation `value` upright.
struct Orientation {
  int quarterTurns = 0;   // clockwise
  bool flipX = false;     // mirror horizontally after turning
  // The same as the system's rotate-flip code: quarterTurns + (flipX ? 4 : 0).
  int RotateFlipCode() const { return quarterTurns + (flipX ? 4 : 0); }
  bool Identity() const { return quarterTurns == 0 && !flipX; }
};
Orientation OrientationFor(int value);

}  // namespace pictoscope
