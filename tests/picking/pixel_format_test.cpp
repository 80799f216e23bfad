/*
 * Checks the pixel-format helpers behind the screen readers: widening one masked channel of any
 * depth to 8 bits, reading a 2- or 4-byte raw pixel in either byte order, and packing red, green
 * and blue into one value with red in the low byte.
 */
#include <gtest/gtest.h>

#include "picking/pixel_format.h"

namespace {

TEST(PixelFormat, WidensEveryChannelByRepeatingItsBits) {
    const struct {
        // raw is the whole pixel, mask picks one channel, channel is the 8-bit result; a zero mask
        // gives 0.
        std::uint32_t raw, mask, channel;
    } cases[] = {
        {0x00FF0000, 0x00FF0000, 0xFF},  // depth 24: whole bytes
        {0x001A2B3C, 0x00FF0000, 0x1A},
        {0x001A2B3C, 0x000000FF, 0x3C},
        {0xF800, 0xF800, 0xFF},          // depth 16: a full 5-bit channel is 255
        {0x0800, 0xF800, 0x08},          // 00001 -> 00001000 | 000 -> 8
        {0x07E0, 0x07E0, 0xFF},          // full 6-bit green
        {0x0020, 0x07E0, 0x04},          // 000001 -> 00000100 | 00 -> 4
        {0x8000, 0xF800, 0x84},          // 10000 -> 10000100
        {0x3FF00000, 0x3FF00000, 0xFF},  // a 10-bit channel keeps its top 8 bits
        {0x12345678, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(channel_from_mask(c.raw, c.mask), c.channel)
            << std::hex << c.raw << " " << c.mask;
    }
}

TEST(PixelFormat, ReadsBothByteOrders) {
    const std::uint8_t bytes[] = {0x3C, 0x2B, 0x1A, 0x00};
    // Little-endian puts the first byte lowest; big-endian puts it highest; a 2-byte read takes
    // only the first two bytes.
    EXPECT_EQ(raw_pixel(bytes, 4, false), 0x001A2B3Cu);
    EXPECT_EQ(raw_pixel(bytes, 4, true), 0x3C2B1A00u);
    EXPECT_EQ(raw_pixel(bytes, 2, false), 0x2B3Cu);
}

TEST(PixelFormat, PacksRedLowest) {
    // Red 0x1A, green 0x2B and blue 0x3C pack as 0x3C2B1A, red lowest and blue highest.
    EXPECT_EQ(packed_from_raw(0x001A2B3C, 0xFF0000, 0xFF00, 0xFF), 0x3C2B1Au);
    EXPECT_EQ(packed_from_raw(0xF800, 0xF800, 0x07E0, 0x001F), 0x0000FFu);
}

}  // namespace
