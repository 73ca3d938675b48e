/*
 * Helpers around saving and loading pictures: a default save name from the local time, a
 * remembered save folder, the choice of which held buffer to save, a MIME type from a path's
 * extension, and format sniffing from leading signature bytes. SaveFolders keeps state between
 * calls: Propose picks the folder to offer and Saved records the folder of a finished save.
 */
#include "core/save.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/texts.h"

namespace pictoscope {

namespace {

template <class Char>
std::basic_string<Char> MimeFor(std::basic_string_view<Char> path) {
  const std::basic_string<Char> png = {Char('i'), Char('m'), Char('a'), Char('g'), Char('e'), Char('/'),
                                       Char('p'), Char('n'), Char('g')};
  // Only the file name counts: a dot in a folder name is no extension.
  const std::size_t slash = path.find_last_of(std::basic_string_view<Char>(
      std::basic_string<Char>{Char('/'), Char('\\')}));
  const std::basic_string_view<Char> name = slash == std::basic_string_view<Char>::npos ? path : path.substr(slash + 1);
  // Example: "C:\a.b\photo.JPG" gives the name "photo.JPG", ext "jpg" and then "jpeg", so the
  // result is "image/jpeg". No dot, or a trailing dot, gives "image/png".
  const std::size_t dot = name.rfind(Char('.'));
  if (dot == std::basic_string_view<Char>::npos || dot + 1 == name.size()) return png;
  std::basic_string<Char> ext(name.substr(dot + 1));
  for (Char& c : ext)
    if (c >= Char('A') && c <= Char('Z')) c = static_cast<Char>(c - Char('A') + Char('a'));
  const std::basic_string<Char> jpg = {Char('j'), Char('p'), Char('g')};
  if (ext == jpg) ext = {Char('j'), Char('p'), Char('e'), Char('g')};
  // png.substr(0, 6) is "image/". Any other extension passes through lowercased, so "x.BMP" gives
  // "image/bmp".
  return png.substr(0, 6) + ext;
}
}  // namespace

std::string DefaultSaveName(const LocalTime& t) {
  char digits[96];
  std::snprintf(digits, sizeof digits, "%4d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return std::string(kSaveNamePrefix) + digits;
}

std::wstring SaveFolders::Propose(const std::wstring& desktop,
                                  const std::function<bool(const std::wstring&)>& exists) {
  // The first call, an empty or vanished remembered folder, or a missing exists callback each fall
  // back to the desktop.
  if (m_first || m_last.empty() || !exists || !exists(m_last)) m_last = desktop;
  m_first = false;
  return m_last;
}

void SaveFolders::Saved(std::wstring_view path) {
  // Only backslashes split off the folder. A path without one leaves the remembered folder
  // unchanged.
  const std::size_t slash = path.rfind(L'\\');
  if (slash == std::wstring_view::npos) return;
  m_last = std::wstring(path.substr(0, slash));
}

const ByteBuffer* SaveSource(const PictureRecord& record, PictureKind shown) {
  const ByteBuffer* first = shown == PictureKind::kFull ? record.full.get() : record.preview.get();
  const ByteBuffer* second = shown == PictureKind::kFull ? record.preview.get() : record.full.get();
  // Empty buffers are skipped, so a zero-length buffer of the shown kind falls back to the other
  // kind.
  if (first && !first->empty()) return first;
  if (second && !second->empty()) return second;
  return nullptr;
}

std::string MimeTypeForPath(std::string_view path) { return MimeFor<char>(path); }
std::wstring MimeTypeForPath(std::wstring_view path) { return MimeFor<wchar_t>(path); }

bool DecodesOffThread(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kOffThreadBytes = 256 * 1024;
  // Example: a 300 KB PNG returns true, while a 100 KB one, or a GIF of any size, returns false.
  return data != nullptr && size >= kOffThreadBytes && SniffFormat(data, size) != ImageFormat::kGif;
}

ImageFormat SniffFormat(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr) return ImageFormat::kUnknown;
  static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= sizeof png && std::equal(png, png + sizeof png, data)) return ImageFormat::kPng;
  if (size >= 6 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F' && data[3] == '8' &&
      (data[4] == '7' || data[4] == '9') && data[5] == 'a')
    return ImageFormat::kGif;
  // Signatures are tried in the order PNG, GIF, JPEG, BMP; anything else is unknown.
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::kJpeg;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ImageFormat::kBmp;
  return ImageFormat::kUnknown;
}

const char* FormatName(ImageFormat format) {
  if (format == ImageFormat::kPng) return "png";
  if (format == ImageFormat::kGif) return "gif";
  // BMP and unknown data are also named "jpeg".
  return "jpeg";
}

int SaveFilterIndex(std::string_view formatName) {
  if (formatName == "gif") return 4;
  if (formatName == "jpeg") return 3;
  return 1;
}

std::string TempFileName(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3,
                         const std::uint8_t (&d)[8]) {
  char name[64];
  // The groups hold 8-4-4-4-12 hex digits, 36 characters in all, well within the 64-byte buffer.
  std::snprintf(name, sizeof name, "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(data1),
                static_cast<unsigned>(data2), static_cast<unsigned>(data3), d[0], d[1], d[2], d[3], d[4], d[5], d[6],
                d[7]);
  return name;
}

}  // namespace pictoscope
