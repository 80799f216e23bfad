#include <gtest/gtest.h>

#include <vector>

#include "color/pack_color.h"

namespace {

TEST(PackColor, SpillsByOrAndWidensWithSign) {
    const struct {
        std::int64_t r, g, b;
        std::uint32_t low32;
    } cases[] = {
        {0, 0, 0, 0x00000000},
        {255, 128, 0, 0x000080FF},
        {256, 0, 0, 0x00000100},
        {300, 0, 0, 0x0000012C},
        {0, 300, 0, 0x00012C00},
        {0, 0, 300, 0x012C0000},
        {300, 300, 300, 0x012D2D2C},
        {-1, 0, 0, 0xFFFFFFFF},
        {0, -1, 0, 0xFFFFFF00},
        {0x1'0000'0001, 0, 0, 0x00000001},  // only the low 32 bits of a channel count
    };
    for (const auto& c : cases) {
        const std::int64_t packed = pack_color(c.r, c.g, c.b);
        EXPECT_EQ(static_cast<std::uint32_t>(packed), c.low32) << c.r << "," << c.g << "," << c.b;
        // The result is a 32-bit value widened with its sign.
        EXPECT_EQ(packed, static_cast<std::int32_t>(c.low32));
    }
}

TEST(FloodFill, PaintsOnlyTheRegionConnectedToTheCorner) {
    // 1 marks the seed color; the diagonal of 2s cuts off the lower right.
    std::vector<std::uint32_t> pixels = {
        1, 1, 1, 2,  //
        1, 1, 2, 1,  //
        1, 2, 1, 1,  //
        2, 1, 1, 1,  //
    };
    flood_fill(pixels.data(), 4, 4, 4, 7);
    const std::vector<std::uint32_t> expected = {
        7, 7, 7, 2,  //
        7, 7, 2, 1,  //
        7, 2, 1, 1,  //
        2, 1, 1, 1,  //
    };
    EXPECT_EQ(pixels, expected);
}

TEST(FloodFill, FillsAWholeUniformImageAndStopsWhenColorIsSeed) {
    std::vector<std::uint32_t> pixels(140 * 105, 5);
    flood_fill(pixels.data(), 140, 105, 140, 9);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 9u), 140 * 105);
    flood_fill(pixels.data(), 140, 105, 140, 9);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 9u), 140 * 105);
}

TEST(FloodFill, FollowsAWindingPath) {
    // A spiral-like corridor of seed pixels reached only through turns
    // that go up again, which a single downward sweep would miss.
    std::vector<std::uint32_t> pixels = {
        1, 0, 1, 1, 1,  //
        1, 0, 1, 0, 1,  //
        1, 1, 1, 0, 1,  //
        0, 0, 0, 0, 1,  //
        1, 1, 1, 1, 1,  //
    };
    flood_fill(pixels.data(), 5, 5, 5, 3);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 1u), 0);
}

}  // namespace
