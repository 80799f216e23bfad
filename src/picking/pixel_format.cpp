/*
 * Turns one pixel's raw bytes into 8-bit red, green and blue, packed with red in bits 0-7, green
 * in 8-15 and blue in 16-23. raw_pixel joins the bytes into one word in the given order,
 * channel_from_mask pulls each channel out by its mask and scales it to 8 bits, and
 * packed_from_raw combines the three channels.
 */
#include "picking/pixel_format.h"

#include <bit>

std::uint32_t channel_from_mask(std::uint32_t raw, std::uint32_t mask) {
    // An empty mask gives 0 here, before countr_zero could return 32 and the shift would span the
    // whole word.
    if (mask == 0) return 0;
    const int width = std::popcount(mask);
    const std::uint32_t value = (raw & mask) >> std::countr_zero(mask);
    if (width >= 8) return value >> (width - 8);
    std::uint32_t widened = 0;
    int filled = 0;
    // A 5-bit value of 31 repeats to 31<<5|31 = 1023 over 10 bits, and dropping the 2 lowest bits
    // gives 255.
    while (filled < 8) {
        widened = (widened << width) | value;
        filled += width;
    }
    return (widened >> (filled - 8)) & 0xFF;
}

std::uint32_t raw_pixel(const std::uint8_t* data, int bytes, bool most_significant_first) {
    std::uint32_t raw = 0;
    for (int i = 0; i < bytes; ++i) {
        const std::uint32_t byte = data[most_significant_first ? i : bytes - 1 - i];
        raw = (raw << 8) | byte;
    }
    return raw;
}

std::uint32_t packed_from_raw(std::uint32_t raw, std::uint32_t red_mask, std::uint32_t green_mask,
                              std::uint32_t blue_mask) {
    return channel_from_mask(raw, red_mask) | (channel_from_mask(raw, green_mask) << 8) |
           (channel_from_mask(raw, blue_mask) << 16);
}

std::uint32_t packed_pixel(const PixelLayout& layout, const std::uint8_t* data) {
    const std::uint32_t raw =
        raw_pixel(data, layout.bytes_per_pixel, layout.most_significant_first);
    return packed_from_raw(raw, layout.red_mask, layout.green_mask, layout.blue_mask);
}
