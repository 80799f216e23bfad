// The arithmetic of the wlroots reader: which capture holds a physical pixel,
// and how the compositor's buffer formats decode.
#include <gtest/gtest.h>

#include <wayland-client-protocol.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "picking/pixel_format.h"
#include "picking/wlroots/output_pixels.h"
#include "picking/wlroots/shm_format.h"

namespace {

// wlroots turns a logical box into pixels by truncating, in single precision.
int wlroots_scaled(int logical, double scale) {
    return static_cast<int>(static_cast<float>(logical) * static_cast<float>(scale));
}

// One pixel (the sample), and eleven (the loupe's row or column), fewer
// where they meet the output's far edge.
TEST(SpanCovering, EveryRunOfPixelsLiesInOneCapture) {
    struct Output {
        int pixels;
        double scale;
    };
    for (const int run : {1, 11}) {
        for (const Output output : {Output{1024, 1.0}, Output{1200, 1.5}, Output{1024, 2.0},
                                    Output{1000, 1.25}, Output{960, 3.0}}) {
            const int logical = static_cast<int>(output.pixels / output.scale);
            for (int first = 0; first < output.pixels; ++first) {
                const int count = std::min(run, output.pixels - first);
                const CaptureSpan span = count == 1
                                             ? span_holding(first, output.scale, logical)
                                             : span_covering(first, count, output.scale, logical);
                const int start = wlroots_scaled(span.start, output.scale);
                const int width = wlroots_scaled(span.length, output.scale);
                ASSERT_GE(span.start, 0);
                ASSERT_LE(span.start + span.length, logical) << first << " at " << output.scale;
                ASSERT_EQ(start + span.offset, first) << "at scale " << output.scale;
                ASSERT_LE(span.offset + count, width) << first << " at scale " << output.scale;
            }
        }
    }
}

// sway shows a surface at a logical box over the pixels its edges round to.
TEST(SurfaceBox, TheLoupesBoxIsWholePixelsNearWhereItIsWanted) {
    const auto rounded = [](int logical, double scale) {
        return static_cast<int>(std::lround(logical * scale));
    };
    for (const double scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        const int side = static_cast<int>(std::lround(111 * scale));
        const int pixels = 1200, logical = static_cast<int>(pixels / scale);
        for (int wanted = 0; wanted + side <= pixels; ++wanted) {
            const SurfaceBox box = surface_box(wanted, side, scale, logical);
            ASSERT_EQ(box.first, rounded(box.start, scale));
            ASSERT_EQ(box.pixels, rounded(box.start + box.length, scale) - box.first);
            ASSERT_GE(box.pixels, side) << wanted << " at " << scale;
            ASSERT_LE(box.pixels, side + 1) << wanted << " at " << scale;
            ASSERT_LE(std::abs(box.first - wanted), 2) << wanted << " at " << scale;
            ASSERT_GE(box.start, 0);
            ASSERT_LE(box.start + box.length, logical) << wanted << " at " << scale;
        }
    }
}

TEST(PhysicalPixel, TheHotspotsPixelStaysOnTheOutput) {
    EXPECT_EQ(physical_pixel(0.0, 1.5, 1200), 0);
    EXPECT_EQ(physical_pixel((301 + 0.5) / 1.5, 1.5, 1200), 301);
    EXPECT_EQ(physical_pixel(799.99, 1.5, 1200), 1199);
    EXPECT_EQ(physical_pixel(800.0, 1.5, 1200), 1199);  // the far edge
    EXPECT_EQ(physical_pixel(-0.2, 2.0, 1024), 0);
}

TEST(ShmLayout, DecodesEachFormatByItsBitsNotByAGuess) {
    struct Case {
        std::uint32_t format;
        std::array<std::uint8_t, 4> bytes;  // as they lie in memory
    };
    // Every case holds red 0x1A, green 0x2B, blue 0x3C.
    const Case cases[] = {
        {WL_SHM_FORMAT_XRGB8888, {0x3C, 0x2B, 0x1A, 0x00}},
        {WL_SHM_FORMAT_ARGB8888, {0x3C, 0x2B, 0x1A, 0xFF}},
        {WL_SHM_FORMAT_XBGR8888, {0x1A, 0x2B, 0x3C, 0x00}},
        {WL_SHM_FORMAT_RGBX8888, {0x00, 0x3C, 0x2B, 0x1A}},
        {WL_SHM_FORMAT_BGRX8888, {0x00, 0x1A, 0x2B, 0x3C}},
        {WL_SHM_FORMAT_RGB888, {0x3C, 0x2B, 0x1A, 0x00}},
        {WL_SHM_FORMAT_BGR888, {0x1A, 0x2B, 0x3C, 0x00}},
        {WL_SHM_FORMAT_XRGB2101010,
         {0x3C << 2, (0x2B << 4) & 0xFF, (0x1A << 6 | 0x2B >> 4) & 0xFF, 0x1A >> 2}},
    };
    for (const Case& c : cases) {
        const auto layout = shm_layout(c.format);
        ASSERT_TRUE(layout) << c.format;
        EXPECT_EQ(packed_pixel(*layout, c.bytes.data()), 0x3C2B1Au)
            << "format " << std::hex << c.format;
    }
    // 5-6-5: full channels read as 255, not 248.
    const std::array<std::uint8_t, 2> white = {0xFF, 0xFF};
    EXPECT_EQ(packed_pixel(*shm_layout(WL_SHM_FORMAT_RGB565), white.data()), 0xFFFFFFu & 0xFFFFFF);
    const std::array<std::uint8_t, 2> red = {0x00, 0xF8};
    EXPECT_EQ(packed_pixel(*shm_layout(WL_SHM_FORMAT_RGB565), red.data()), 0x0000FFu);
    // Formats without plain RGB channels are refused, not guessed at.
    EXPECT_FALSE(shm_layout(WL_SHM_FORMAT_YUYV));
    EXPECT_FALSE(shm_layout(WL_SHM_FORMAT_C8));
}

}  // namespace
