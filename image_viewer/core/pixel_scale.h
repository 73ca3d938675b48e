#pragma once
// Reducing and scaling premultiplied 32-bit pixels (four bytes a pixel, rows
// top-down) in plain code, so the viewer can make its painting copies on a
// worker thread without sharing a drawing object between threads.
#include <cstdint>
#include <functional>

namespace pictoscope {

// Pixels someone else owns: `stride` bytes from one row to the next.
struct PixelsView {
  const std::uint8_t* bits = nullptr;
  int width = 0, height = 0, stride = 0;
};
struct PixelsOut {
  std::uint8_t* bits = nullptr;
  int width = 0, height = 0, stride = 0;
};

// `to` (from.width / 2 x from.height / 2) gets each 2 x 2 block of `from`
// averaged. False, with `to` partly written, when `cancelled` says so
// (asked every few rows) or the sizes do not fit.
bool Halve(const PixelsView& from, const PixelsOut& to, const std::function<bool()>& cancelled = {});

// The part of a picture shown at `pictureWidth` x `pictureHeight` that starts
// at (`left`, `top`) of it and is `to`'s size, sampled bilinearly from
// `from` (the whole picture at its own size), each output pixel from its
// centre. Parts outside the shown picture are transparent. False when
// cancelled or the sizes make no sense.
bool ScaleBilinear(const PixelsView& from, int pictureWidth, int pictureHeight, int left, int top,
                   const PixelsOut& to, const std::function<bool()>& cancelled = {});

}  // namespace pictoscope
