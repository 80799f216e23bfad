// Decoding one raw pixel by its color masks, whatever the depth.
#pragma once

#include <cstdint>

// The channel that `mask` selects from `raw`, widened or narrowed to 8 bits
// by repeating its bits (so a full 5-bit channel gives 255, not 248).
std::uint32_t channel_from_mask(std::uint32_t raw, std::uint32_t mask);

// A raw pixel of `bytes` bytes in the given byte order.
std::uint32_t raw_pixel(const std::uint8_t* data, int bytes, bool most_significant_first);

// Red, green and blue from a raw pixel, in the packed layout.
std::uint32_t packed_from_raw(std::uint32_t raw, std::uint32_t red_mask, std::uint32_t green_mask,
                              std::uint32_t blue_mask);

// How one pixel is laid out in memory: its size, byte order and color masks.
struct PixelLayout {
    int bytes_per_pixel;
    bool most_significant_first;
    std::uint32_t red_mask;
    std::uint32_t green_mask;
    std::uint32_t blue_mask;
};

// A pixel of that layout, in the packed layout (red in bits 0-7).
std::uint32_t packed_pixel(const PixelLayout& layout, const std::uint8_t* data);
