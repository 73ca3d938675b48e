#pragma once
// The pixel layout our windows, captures and tests exchange with GDI:
// 32 bits a pixel (BGRA in memory), rows from the top down.
#include <windows.h>

namespace zq {

// Describes a width x height 32-bit DIB whose first row is the top one, for
// CreateDIBSection, GetDIBits and SetDIBitsToDevice. GDI reads a negative
// height as "top-down"; a positive one would turn the picture upside down.
inline BITMAPINFO TopDownBitmapInfo(int width, int height) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

}  // namespace zq
