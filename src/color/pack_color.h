// The packed color: red in bits 0-7, green in 8-15, blue in 16-23. It is the
// layout the swatch paints, the color dialog exchanges and a screen pixel is
// read in.
#pragma once

#include <cstdint>

// Works on the low 32 bits of each channel without masking, so an out-of-range
// channel spills into the channels above it by OR; the 32-bit result is
// sign-extended.
std::int64_t pack_color(std::int64_t red, std::int64_t green, std::int64_t blue);

// Paints every pixel 4-connected to (0, 0) that has the seed pixel's exact
// value. `pixels` is row-major with `stride` values per row. Returns whether
// any pixel changed: not when the color is the seed's own.
bool flood_fill(std::uint32_t* pixels, int width, int height, int stride, std::uint32_t color);
