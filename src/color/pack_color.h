// The packed color: red in bits 0-7, green in 8-15, blue in 16-23. It is the
// layout the swatch paints, the color dialog exchanges and a screen pixel is
// read in.
#pragma once

#include <cstdint>

// Works on the low 32 bits of each channel without masking, so an out-of-range
// channel spills into the channels above it by OR; the 32-bit result is
// sign-extended.
std::int64_t pack_color(std::int64_t red, std::int64_t green, std::int64_t blue);

// A packed color as an image's opaque 32-bit word, 0xFFRRGGBB, which is how
// the swatch and the loupe are drawn; and an image word (its top byte
// ignored) as a packed color.
inline std::uint32_t image_word(std::uint32_t packed) {
    return 0xFF000000u | ((packed & 0xFFu) << 16) | (packed & 0xFF00u) | ((packed >> 16) & 0xFFu);
}
inline std::uint32_t packed_of_image_word(std::uint32_t word) {
    return image_word(word) & 0xFFFFFFu;
}

// Paints every pixel 4-connected to (0, 0) that has the seed pixel's exact
// value. `pixels` is row-major with `stride` values per row. Returns whether
// any pixel changed: not when the color is the seed's own.
bool flood_fill(std::uint32_t* pixels, int width, int height, int stride, std::uint32_t color);
