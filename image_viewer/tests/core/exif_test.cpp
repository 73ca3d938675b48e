// The EXIF orientation read from JPEG bytes, and the turn and mirror that
// show each of the eight orientations upright.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/orientation.h"

namespace pictoscope {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits of v: low byte first when little is set (TIFF II order), high byte first
// otherwise.
void Put16(Bytes& b, unsigned v, bool little) {
  if (little) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
  } else {
    b.push_back((v >> 8) & 0xFF);
    b.push_back(v & 0xFF);
  }
}
// Splits the value into halves and writes the low half first only in little-endian order, so all
// four bytes follow one byte order.
void Put32(Bytes& b, std::uint32_t v, bool little) {
  if (little) {
    Put16(b, v & 0xFFFF, true);
    Put16(b, v >> 16, true);
  } else {
    Put16(b, v >> 16, false);
    Put16(b, v & 0xFFFF, false);
  }
}

// One TIFF directory entry, with value written inline in the entry's four-byte value field.
struct Entry {
  unsigned tag, type;
  std::uint32_t count, value;
};

// A TIFF block with one directory of `entries`.
Bytes Tiff(bool little, const std::vector<Entry>& entries, std::uint32_t ifdOffset = 8) {
  // The header holds the two-byte order mark, the number 42, and the directory offset counted from
  // the start of this block. Zero padding fills the gap when the offset is above 8, as in the row
  // that puts the directory at 20.
  Bytes t;
  t.push_back(little ? 'I' : 'M');
  t.push_back(little ? 'I' : 'M');
  Put16(t, 42, little);
  Put32(t, ifdOffset, little);
  while (t.size() < ifdOffset) t.push_back(0);
  Put16(t, static_cast<unsigned>(entries.size()), little);
  for (const Entry& e : entries) {
    Put16(t, e.tag, little);
    Put16(t, e.type, little);
    Put32(t, e.count, little);
    // Type 3 values are 16-bit, so they fill the first two bytes of the four-byte field and the
    // rest is zero. In big-endian order the value therefore sits at the start of the field, not at
    // its end.
    if (e.type == 3) {
      Put16(t, e.value, little);
      Put16(t, 0, little);
    } else {
      Put32(t, e.value, little);
    }
  }
  Put32(t, 0, little);  // no next directory
  return t;
}

Bytes Segment(std::uint8_t marker, const Bytes& body) {
  // The two length bytes are big-endian and count themselves but not the marker, so a 14-byte body
  // is written with length 16.
  Bytes s{0xFF, marker};
  const std::size_t length = body.size() + 2;
  s.push_back(static_cast<std::uint8_t>(length >> 8));
  s.push_back(static_cast<std::uint8_t>(length & 0xFF));
  s.insert(s.end(), body.begin(), body.end());
  return s;
}

Bytes ExifBody(const Bytes& tiff) {
  // Six header bytes come before the TIFF block, so TIFF offsets start counting six bytes into the
  // segment body.
  static const std::uint8_t head[] = {'E', 'x', 'i', 'f', 0, 0};
  Bytes b(sizeof head + tiff.size());
  std::copy(head, head + sizeof head, b.begin());
  std::copy(tiff.begin(), tiff.end(), b.begin() + sizeof head);
  return b;
}

// SOI, the segments, then the start of image data and EOI.
Bytes Jpeg(const std::vector<Bytes>& segments) {
  Bytes j{0xFF, 0xD8};
  for (const Bytes& s : segments) j.insert(j.end(), s.begin(), s.end());
  // The start-of-scan segment is followed by two data bytes and EOI, so every test file ends in
  // image data that must not be parsed as segments.
  const Bytes sos = Segment(0xDA, Bytes{1, 1, 0, 0, 63, 0});
  j.insert(j.end(), sos.begin(), sos.end());
  j.insert(j.end(), {0x12, 0x34, 0xFF, 0xD9});
  return j;
}

Bytes WithOrientation(unsigned value, bool little) {
  // An APP0 segment comes first, so the reader has to skip a segment that is not EXIF. The
  // orientation entry (tag 274, type 3) sits between two other entries.
  return Jpeg({Segment(0xE0, Bytes{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}),
               Segment(0xE1, ExifBody(Tiff(little, {{271, 2, 4, 0}, {274, 3, 1, value}, {282, 5, 1, 0}})))});
}

int Read(const Bytes& b) { return ReadExifOrientation(b.data(), b.size()); }

TEST(ExifOrientation, AllValuesInBothByteOrders) {
  // Both byte orders are tried, so every value must be read in the order given by the II or MM
  // mark.
  for (bool little : {true, false}) {
    for (unsigned v = 1; v <= 8; ++v) EXPECT_EQ(Read(WithOrientation(v, little)), static_cast<int>(v)) << v << little;
    EXPECT_EQ(Read(WithOrientation(9, little)), 9) << "other stored values come back as they are";
  }
}

TEST(ExifOrientation, FoundOrMissingAmongOtherSegments) {
  const Bytes xmp = Segment(0xE1, Bytes{'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0});
  const Bytes exif6 = Segment(0xE1, ExifBody(Tiff(true, {{274, 3, 1, 6}})));
  const Bytes noTag = Segment(0xE1, ExifBody(Tiff(false, {{271, 2, 4, 0}})));
  Bytes filled = Jpeg({exif6});
  // The fill bytes sit right after SOI, before the APP1 marker; the row expects 6, so they must be
  // skipped.
  filled.insert(filled.begin() + 2, {0xFF, 0xFF});  // fill bytes before a marker
  Bytes afterSos = Jpeg({});
  // The EXIF segment is placed after the scan, just before EOI. The row expects 0, so nothing
  // after the start of scan is read as a segment.
  afterSos.insert(afterSos.end() - 2, exif6.begin(), exif6.end());
  struct Row {
    const char* name;
    Bytes bytes;
    int want;
  } rows[] = {
      {"after an XMP block", Jpeg({xmp, exif6}), 6},
      {"EXIF without the tag", Jpeg({noTag}), 0},
      {"no EXIF at all", Jpeg({Segment(0xE0, Bytes{'J', 'F', 'I', 'F', 0})}), 0},
      {"stored as a long", Jpeg({Segment(0xE1, ExifBody(Tiff(true, {{274, 4, 1, 8}})))}), 8},
      {"wrong type", Jpeg({Segment(0xE1, ExifBody(Tiff(true, {{274, 2, 1, 6}})))}), 0},
      {"zero count", Jpeg({Segment(0xE1, ExifBody(Tiff(true, {{274, 3, 0, 6}})))}), 0},
      {"directory further in", Jpeg({Segment(0xE1, ExifBody(Tiff(false, {{274, 3, 1, 3}}, 20)))}), 3},
      {"fill bytes", filled, 6},
      {"only inside image data", afterSos, 0},
      {"not a JPEG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(Read(row.bytes), row.want) << row.name;
}

TEST(ExifOrientation, BrokenBlocksReadNothingAndStayInside) {
  const Bytes good = WithOrientation(6, true);
  // Every cut of a good file: no read past the end (each cut is its own heap block).
  for (std::size_t n = 0; n < good.size(); ++n) {
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    const int v = Read(cut);
    // A cut file may still hold the whole orientation entry, so 6 is allowed. Any other value
    // would mean bytes past the cut were read.
    EXPECT_TRUE(v == 0 || v == 6) << n;
  }
  Bytes bigCount = Jpeg({Segment(0xE1, ExifBody(Tiff(true, {{274, 3, 1, 6}})))});
  // Directory count 0xFFFF: entries past the block end are not read.
  const std::size_t countAt = 2 + 4 + 6 + 8;
  bigCount[countAt] = 0xFF;
  bigCount[countAt + 1] = 0xFF;
  EXPECT_EQ(Read(bigCount), 6) << "the first entry is inside";
  Bytes farIfd = Jpeg({Segment(0xE1, ExifBody(Tiff(true, {{274, 3, 1, 6}}, 8)))});
  // Bytes 16 to 19 hold the little-endian directory offset 8; changing the lowest and highest
  // bytes turns it into 0x7F0000F0.
  farIfd[2 + 4 + 6 + 4] = 0xF0;  // directory offset far past the block
  farIfd[2 + 4 + 6 + 7] = 0x7F;
  EXPECT_EQ(Read(farIfd), 0);
  Bytes longSegment = WithOrientation(6, true);
  // Byte 4 is the high length byte of the APP0 segment right after SOI, so the length becomes at
  // least 0xFF00, far beyond the file.
  longSegment[4] = 0xFF;  // first segment claims more bytes than there are
  EXPECT_EQ(Read(longSegment), 0);
  Bytes shortSegment = WithOrientation(6, true);
  // A length of 1 is smaller than the two bytes that hold it, and the test expects 0 for it.
  shortSegment[4] = 0;
  shortSegment[5] = 1;  // a length below 2
  EXPECT_EQ(Read(shortSegment), 0);
  // A null pointer with a nonzero size gives 0.
  EXPECT_EQ(ReadExifOrientation(nullptr, 100), 0);
}

TEST(Orientation, CodesOfTheSystemRotateFlip) {
  // Rotate/flip codes: turns 0..3, plus 4 for a horizontal mirror.
  struct Row {
    int value, code;
  } rows[] = {{0, 0}, {1, 0}, {2, 4}, {3, 2}, {4, 6}, {5, 5}, {6, 1}, {7, 7}, {8, 3}, {9, 0}, {-1, 0}};
  for (const Row& row : rows) EXPECT_EQ(OrientationFor(row.value).RotateFlipCode(), row.code) << row.value;
  EXPECT_TRUE(OrientationFor(1).Identity());
  EXPECT_FALSE(OrientationFor(2).Identity());
}

}  // namespace
}  // namespace pictoscope
