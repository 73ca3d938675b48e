#pragma once
// Saving a picture: the proposed name and folder, the bytes a save writes
// from, the encoder type and format of the bytes, temporary file names.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/picture_list.h"

namespace pictoscope {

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
// Whether picture bytes decode off the viewer thread: still pictures of
// 256 KiB and more (animated GIFs stay with the player, which reads frames as
// they play).
bool DecodesOffThread(const std::uint8_t* data, std::size_t size);
// The format name the save dialog uses: "png", "gif", else "jpeg".
const char* FormatName(ImageFormat format);
// The save dialog's initial filter (1-based): 4 GIF, 3 JPEG, else 1 (PNG).
int SaveFilterIndex(std::string_view formatName);

// Name of a temporary file for picture bytes, from a fresh GUID's fields:
// "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X" (no extension).
std::string TempFileName(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3,
                         const std::uint8_t (&data4)[8]);

}  // namespace pictoscope
