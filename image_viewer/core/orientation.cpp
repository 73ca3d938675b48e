/*
 * Reads the EXIF orientation from JPEG bytes and maps it to a turn-and-mirror recipe.
 * ReadExifOrientation walks the JPEG markers up to the image data. Each APP1 segment that begins
 * with the Exif header goes to TiffOrientation, which reads the first directory through Reader's
 * bounds-checked loads in either byte order. OrientationFor then turns the stored value into
 * quarter turns and a mirror flag.
 */
#include "core/orientation.h"

#include <algorithm>
#include <cstdint>

namespace pictoscope {

// ---- EXIF --------------------------------------------------------------------------

namespace {

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size, bool little) : m_data(data), m_size(size), m_little(little) {}
  bool U16(std::size_t at, unsigned& out) const {
    // The check is written as at > size || size - at < 2 rather than at + 2 > size, so a huge
    // offset taken from the file cannot wrap around and pass.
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
  // The 42 after the byte-order mark is required. The first directory's offset, read at byte 4,
  // counts from the start of the TIFF block.
  if (!r.U16(2, magic) || magic != 42 || !r.U32(4, ifd)) return 0;
  unsigned count = 0;
  if (!r.U16(ifd, count)) return 0;
  for (unsigned i = 0; i < count; ++i) {
    // Each directory entry takes 12 bytes after the 2-byte count: tag, type, count, then a 4-byte
    // value field. A short sits in the first two bytes of that field in either byte order.
    const std::size_t entry = static_cast<std::size_t>(ifd) + 2 + static_cast<std::size_t>(i) * 12;
    unsigned tag = 0, type = 0;
    std::uint32_t n = 0;
    if (!r.U16(entry, tag) || !r.U16(entry + 2, type) || !r.U32(entry + 4, n)) return 0;
    if (tag != kOrientationTag) continue;
    if (n < 1) return 0;
    if (type == kTypeShort) {
      unsigned v = 0;
      return r.U16(entry + 8, v) ? static_cast<int>(v) : 0;
    }
    if (type == kTypeLong) {
      std::uint32_t v = 0;
      return r.U32(entry + 8, v) && v <= 0xFFFF ? static_cast<int>(v) : 0;
    }
    return 0;
  }
  return 0;
}

}  // namespace

int ReadExifOrientation(const std::uint8_t* data, std::size_t size) noexcept {
  if (data == nullptr || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return 0;
  std::size_t pos = 2;
  while (pos < size) {
    if (data[pos] != 0xFF) return 0;  // not at a marker: the stream is broken
    while (pos < size && data[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= size) return 0;
    const std::uint8_t marker = data[pos++];
    // Markers D8, 01 and D0..D7 carry no length. Every other marker is followed by a big-endian
    // length that counts its own two bytes.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return 0;  // image data: metadata lies before it
    if (size - pos < 2) return 0;
    const std::size_t length = (static_cast<std::size_t>(data[pos]) << 8) | data[pos + 1];
    if (length < 2 || length > size - pos) return 0;
    const std::uint8_t* body = data + pos + 2;
    const std::size_t bodySize = length - 2;
    static const std::uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0};
    if (marker == 0xE1 && bodySize >= sizeof exif && std::equal(exif, exif + sizeof exif, body)) {
      // A TIFF block that yields 0 does not end the search, so a later Exif segment may still
      // supply the value.
      if (const int v = TiffOrientation(body + sizeof exif, bodySize - sizeof exif)) return v;
    }
    // The length counts from the length field, so a segment with length 16 moves pos 16 bytes on,
    // onto the next 0xFF marker byte.
    pos += length;
  }
  return 0;
}

Orientation OrientationFor(int value) {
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
