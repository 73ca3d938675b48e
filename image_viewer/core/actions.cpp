/*
 * Holds the window-free logic behind the viewer's picture actions: choosing save folders, names,
 * MIME types and source bytes, sniffing formats, building the forwarded JSON and the browser page
 * address, and reading the add-face answer. Each function is independent and works on plain
 * values, so it can be tested without a UI. The EXIF part walks JPEG segments to the Exif block,
 * then reads its TIFF directory through a bounds-checked reader whose byte order is fixed by the
 * block's header. OrientationFor then turns the stored value into quarter turns and a mirror flag.
 */
#include "core/actions.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "common/percent_encode.h"
#include "core/json_util.h"
#include "core/texts.h"

namespace pictoscope {
namespace {

// Literals are built character by character so one template serves both char and wchar_t. Example:
// "C:\a.b\photo.JPG" gives the name "photo.JPG", the extension "JPG", lower-cased to "jpg", mapped
// to "jpeg", and the result "image/jpeg".
template <class Char>
std::basic_string<Char> MimeFor(std::basic_string_view<Char> path) {
  const std::basic_string<Char> png = {Char('i'), Char('m'), Char('a'), Char('g'), Char('e'), Char('/'),
                                       Char('p'), Char('n'), Char('g')};
  // Only the file name counts: a dot in a folder name is no extension.
  const std::size_t slash = path.find_last_of(std::basic_string_view<Char>(
      std::basic_string<Char>{Char('/'), Char('\\')}));
  const std::basic_string_view<Char> name = slash == std::basic_string_view<Char>::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind(Char('.'));
  // A name with no dot, or one that ends in a dot such as "file.", falls back to PNG.
  if (dot == std::basic_string_view<Char>::npos || dot + 1 == name.size()) return png;
  std::basic_string<Char> ext(name.substr(dot + 1));
  for (Char& c : ext)
    if (c >= Char('A') && c <= Char('Z')) c = static_cast<Char>(c - Char('A') + Char('a'));
  const std::basic_string<Char> jpg = {Char('j'), Char('p'), Char('g')};
  // Only "jpg" is renamed; "jpeg" and every other extension pass through lower-cased, so "x.TIFF"
  // gives "image/tiff".
  if (ext == jpg) ext = {Char('j'), Char('p'), Char('e'), Char('g')};
  // The first six characters of png are "image/".
  return png.substr(0, 6) + ext;
}

// Rejects blanks, control characters, DEL and both quote kinds; bytes of 0x80 and above pass.
bool SafeHostChar(unsigned char c) { return c > 0x20 && c != 0x7F && c != '"' && c != '\''; }

}  // namespace

std::string DefaultSaveName(const LocalTime& t) {
  char digits[96];
  // The 96-byte buffer leaves room even for out-of-range or negative fields; snprintf would
  // truncate rather than overflow.
  std::snprintf(digits, sizeof digits, "%4d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return std::string(kSaveNamePrefix) + digits;
}

std::wstring SaveFolders::Propose(const std::wstring& desktop,
                                  const std::function<bool(const std::wstring&)>& exists) {
  // The desktop is proposed on the first call, when nothing was saved, when no exists callback is
  // given, or when the last folder is gone. The proposal is stored even if the dialog is
  // cancelled.
  if (m_first || m_last.empty() || !exists || !exists(m_last)) m_last = desktop;
  m_first = false;
  return m_last;
}

void SaveFolders::Saved(std::wstring_view path) {
  // Only backslashes separate folders here: "C:\x\y.png" gives "C:\x", while a path with only
  // forward slashes changes nothing.
  const std::size_t slash = path.rfind(L'\\');
  if (slash == std::wstring_view::npos) return;
  m_last = std::wstring(path.substr(0, slash));
}

const ByteBuffer* SaveSource(const PictureRecord& record, PictureKind shown) {
  const ByteBuffer* first = shown == PictureKind::kFull ? record.full.get() : record.preview.get();
  const ByteBuffer* second = shown == PictureKind::kFull ? record.preview.get() : record.full.get();
  // An empty buffer counts as absent, so the other kind's bytes are used instead.
  if (first && !first->empty()) return first;
  if (second && !second->empty()) return second;
  return nullptr;
}

std::string MimeTypeForPath(std::string_view path) { return MimeFor<char>(path); }
std::wstring MimeTypeForPath(std::wstring_view path) { return MimeFor<wchar_t>(path); }

ImageFormat SniffFormat(const std::uint8_t* data, std::size_t size) {
  // A null pointer yields kUnknown whatever size claims; every signature below first checks there
  // are enough bytes.
  if (data == nullptr) return ImageFormat::kUnknown;
  static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= sizeof png && std::equal(png, png + sizeof png, data)) return ImageFormat::kPng;
  if (size >= 6 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F' && data[3] == '8' &&
      (data[4] == '7' || data[4] == '9') && data[5] == 'a')
    return ImageFormat::kGif;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::kJpeg;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ImageFormat::kBmp;
  return ImageFormat::kUnknown;
}

const char* FormatName(ImageFormat format) {
  if (format == ImageFormat::kPng) return "png";
  if (format == ImageFormat::kGif) return "gif";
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
  // The result is 36 characters, so 64 bytes always suffice.
  std::snprintf(name, sizeof name, "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(data1),
                static_cast<unsigned>(data2), static_cast<unsigned>(data3), d[0], d[1], d[2], d[3], d[4], d[5], d[6],
                d[7]);
  return name;
}

std::string ForwardText(std::string_view elementText, int width, int height) noexcept {
  try {
    std::optional<Json::Value> root = json::Parse(elementText);
    if (!root || !root->isObject()) return std::string();
    (*root)["width"] = width;
    (*root)["height"] = height;
    std::string text = json::WriteCompact(*root);
    // An empty compact text gets no line feed, so callers can test for failure by emptiness.
    if (text.empty()) return text;
    return text + "\n";
  } catch (...) {
    return std::string();
  }
}

AddFaceOutcome ReadAddFaceAnswer(const std::uint8_t* data, std::size_t size) noexcept {
  AddFaceOutcome out;
  try {
    if (data == nullptr || size == 0) {
      out.tip = Tip{kTipNetwork, TipKind::kWarn};
      return out;
    }
    // Set before parsing so every early return from here on reports bad data.
    out.tip = Tip{kTipBadData, TipKind::kWarn};
    std::optional<Json::Value> root = json::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root || !root->isObject()) return out;
    int state = 0;
    std::string message;
    // A member the JSON library cannot convert makes the whole answer bad data.
    const Json::Value& s = (*root)["state"];
    // A missing state counts as 0 and a missing message as empty, which gives an error icon with
    // no text.
    if (!s.isNull()) state = s.asInt();
    const Json::Value& m = (*root)["message"];
    if (!m.isNull()) message = m.asString();
    out.tip = Tip{std::move(message), state != 0 ? TipKind::kOk : TipKind::kError};
    out.notify = state != 0;
    return out;
  } catch (...) {
    out.tip = Tip{kTipBadData, TipKind::kWarn};
    // Resets notify as well, since an exception may leave it set from a partly read answer.
    out.notify = false;
    return out;
  }
}

std::string ChooseImageViewHost(const char* environmentValue, std::string_view compiledDefault) {
  // An empty environment value counts as unset.
  std::string host = environmentValue != nullptr && *environmentValue != '\0' ? std::string(environmentValue)
                                                                               : std::string(compiledDefault);
  // Only one slash is removed: "h//" becomes "h/".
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
  // The buffer's last character is the terminator. A URL under the first limit can still fail here
  // once escaped, for example 400 characters that all need escaping grow to 1200.
  if (address.size() > kPageAddressBuffer - 1) return std::nullopt;
  return address;
}

// ---- EXIF --------------------------------------------------------------------------

namespace {

// Reads fixed-width integers in a byte order chosen once. Bounds are tested as at > m_size ||
// m_size - at < n, so a huge offset cannot wrap around in at + n.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size, bool little) : m_data(data), m_size(size), m_little(little) {}
  bool U16(std::size_t at, unsigned& out) const {
    if (at > m_size || m_size - at < 2) return false;
    out = m_little ? (m_data[at] | (m_data[at + 1] << 8)) : ((m_data[at] << 8) | m_data[at + 1]);
    return true;
  }
  bool U32(std::size_t at, std::uint32_t& out) const {
    if (at > m_size || m_size - at < 4) return false;
    const std::uint8_t* p = m_data + at;
    out = m_little ? (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                      std::uint32_t(p[3]) << 24)
                   : (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
                      std::uint32_t(p[3]));
    return true;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  bool m_little;
};

constexpr unsigned kOrientationTag = 274;
constexpr unsigned kTypeShort = 3;
constexpr unsigned kTypeLong = 4;

// The orientation in the first directory of a TIFF block; 0 when absent.
int TiffOrientation(const std::uint8_t* tiff, std::size_t size) {
  // Eight bytes cover the byte-order mark, the magic number and the first directory offset.
  if (size < 8) return 0;
  bool little;
  if (tiff[0] == 'I' && tiff[1] == 'I')
    little = true;
  else if (tiff[0] == 'M' && tiff[1] == 'M')
    little = false;
  else
    return 0;
  const Reader r(tiff, size, little);
  unsigned magic = 0;
  std::uint32_t ifd = 0;
  if (!r.U16(2, magic) || magic != 42 || !r.U32(4, ifd)) return 0;
  unsigned count = 0;
  // The directory offset is relative to the TIFF block's start; an offset past its end fails here
  // and gives 0.
  if (!r.U16(ifd, count)) return 0;
  // Entries are 12 bytes each and follow the 2-byte count. A count larger than the block is
  // harmless, because the first entry that reads past the end returns 0.
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t entry = static_cast<std::size_t>(ifd) + 2 + static_cast<std::size_t>(i) * 12;
    unsigned tag = 0, type = 0;
    std::uint32_t n = 0;
    if (!r.U16(entry, tag) || !r.U16(entry + 2, type) || !r.U32(entry + 4, n)) return 0;
    if (tag != kOrientationTag) continue;
    if (n < 1) return 0;
    if (type == kTypeShort) {
      unsigned v = 0;
      // The value sits inline in the entry's value field at entry + 8.
      return r.U16(entry + 8, v) ? static_cast<int>(v) : 0;
    }
    if (type == kTypeLong) {
      std::uint32_t v = 0;
      return r.U32(entry + 8, v) && v <= 0xFFFF ? static_cast<int>(v) : 0;
    }
    // Only the first orientation entry decides; one with an unexpected type gives 0 rather than
    // searching further.
    return 0;
  }
  return 0;
}

}  // namespace

int ReadExifOrientation(const std::uint8_t* data, std::size_t size) noexcept {
  if (data == nullptr || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return 0;
  // The walk starts just after the two start bytes. Example: for FF D8 FF E1 00 10, the marker is
  // read at 3, pos becomes 4, and the length is 16, so the body starts at 6 and is 14 bytes long.
  std::size_t pos = 2;
  while (pos < size) {
    if (data[pos] != 0xFF) return 0;  // not at a marker: the stream is broken
    while (pos < size && data[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= size) return 0;
    const std::uint8_t marker = data[pos++];
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return 0;  // image data: metadata lies before it
    if (size - pos < 2) return 0;
    // The two-byte big-endian length counts its own two bytes, so a length under 2 is malformed.
    const std::size_t length = (static_cast<std::size_t>(data[pos]) << 8) | data[pos + 1];
    // Rejects a segment that would run past the end of data.
    if (length < 2 || length > size - pos) return 0;
    const std::uint8_t* body = data + pos + 2;
    const std::size_t bodySize = length - 2;
    static const std::uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0};
    if (marker == 0xE1 && bodySize >= sizeof exif && std::equal(exif, exif + sizeof exif, body)) {
      // An Exif block without a usable orientation does not end the walk; later segments are still
      // searched.
      if (const int v = TiffOrientation(body + sizeof exif, bodySize - sizeof exif)) return v;
    }
    // Skips the length field and the whole body, landing on the next marker.
    pos += length;
  }
  return 0;
}

Orientation OrientationFor(int value) {
  // Values outside 2..8, 0 and 1 included, give the identity. Example: 6 gives one clockwise
  // quarter turn with no flip, so RotateFlipCode() is 1.
  switch (value) {
    case 2: return Orientation{0, true};
    case 3: return Orientation{2, false};
    case 4: return Orientation{2, true};
    case 5: return Orientation{1, true};
    case 6: return Orientation{1, false};
    case 7: return Orientation{3, true};
    case 8: return Orientation{3, false};
    default: return Orientation{};
  }
}

}  // namespace pictoscope
