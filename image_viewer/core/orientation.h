#pragma once
// The EXIF orientation of JPEG bytes and how to turn a picture upright for it.
#include <cstddef>
#include <cstdint>

namespace pictoscope {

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
