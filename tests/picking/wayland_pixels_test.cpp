// The arithmetic of the wlroots reader: which capture holds a physical pixel,
// and how the compositor's buffer formats decode.
#include <gtest/gtest.h>

#include <wayland-client-protocol.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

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

// Where the scale does not divide the output's size, no region within the
// output reaches its last pixel: only a copy of the whole output holds it.
TEST(SpanHolds, OnlyAWholeCopyHoldsTheLastPixelOfAnUnevenOutput) {
    const int logical = 853;  // 1280 pixels at 1.5
    EXPECT_TRUE(span_holds(span_holding(1278, 1.5, logical), 1, 1.5, logical));
    EXPECT_TRUE(span_holds(span_covering(1268, 11, 1.5, logical), 11, 1.5, logical));
    EXPECT_FALSE(span_holds(span_holding(1279, 1.5, logical), 1, 1.5, logical));
    EXPECT_FALSE(span_holds(span_covering(1274, 6, 1.5, logical), 6, 1.5, logical));
}

// The scale a compositor draws at, from an output's two sizes: fractional
// ones whose logical size was truncated or rounded, and sizes that fit no
// ratio of small numbers.
TEST(ExactScale, IsFoundFromTheOutputsSizes) {
    struct Case {
        int pixels_wide, logical_wide, pixels_high, logical_high;
        std::optional<ExactScale> scale;
    };
    const Case cases[] = {
        {1024, 1024, 768, 768, ExactScale{1, 1}},
        {1600, 800, 1200, 600, ExactScale{2, 1}},
        {1200, 800, 900, 600, ExactScale{3, 2}},
        {1280, 853, 720, 480, ExactScale{3, 2}},   // 853.33 truncated
        {1366, 1093, 768, 614, ExactScale{5, 4}},  // 1092.8 and 614.4 rounded
        {1280, 731, 720, 411, ExactScale{7, 4}},
        {1920, 1280, 1080, 720, ExactScale{3, 2}},
        {2880, 1920, 1800, 1200, ExactScale{3, 2}},
        {1280, 962, 720, 541, std::nullopt},  // 1.33: no ratio of small numbers
        {0, 0, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto scale =
            exact_scale(c.pixels_wide, c.logical_wide, c.pixels_high, c.logical_high);
        EXPECT_EQ(scale.has_value(), c.scale.has_value()) << c.pixels_wide << "/" << c.logical_wide;
        if (!scale || !c.scale) continue;
        EXPECT_EQ(scale->pixels, c.scale->pixels) << c.pixels_wide << "/" << c.logical_wide;
        EXPECT_EQ(scale->logical, c.scale->logical) << c.pixels_wide << "/" << c.logical_wide;
    }
}

// sway shows a surface at a logical box over the pixels its edges round to:
// a box whose edges are whole pixels shows its picture unresampled.
TEST(ExactBox, TheLoupesBoxIsWholePixelsBesideWhereItIsWanted) {
    for (const ExactScale scale : {ExactScale{1, 1}, ExactScale{5, 4}, ExactScale{3, 2},
                                   ExactScale{7, 4}, ExactScale{2, 1}, ExactScale{3, 1}}) {
        const double factor = double(scale.pixels) / scale.logical;
        const int side = static_cast<int>(std::lround(111 * factor));
        const int pixels = 1280, logical = static_cast<int>(pixels / factor);
        // The far edge of the last whole-pixel box on the output.
        const int far_edge = logical / scale.logical * scale.pixels;
        for (int wanted = 0; wanted + side <= pixels; ++wanted) {
            for (const int pointer : {wanted - 20, wanted + side + 20}) {
                const auto box = exact_box(wanted, side, scale, logical, pointer);
                const std::string at = std::to_string(wanted) + " at " + std::to_string(factor);
                if (!box) {
                    // Only at the output's far edge.
                    ASSERT_GT(wanted + side + 2 * scale.pixels, far_edge) << at;
                    continue;
                }
                // Both edges on whole pixels, exactly.
                ASSERT_EQ(box->start % scale.logical, 0) << at;
                ASSERT_EQ(box->length % scale.logical, 0) << at;
                ASSERT_EQ(box->first, box->start / scale.logical * scale.pixels) << at;
                ASSERT_EQ(box->pixels, box->length / scale.logical * scale.pixels) << at;
                ASSERT_GE(box->pixels, side) << at;
                ASSERT_LT(box->pixels, side + scale.pixels) << at;
                ASSERT_LT(std::abs(box->first - wanted), scale.pixels) << at;
                ASSERT_GE(box->start, 0);
                ASSERT_LE(box->start + box->length, logical) << at;
                // Away from the pointer where the output lets it: a loupe
                // after the pointer moves back only at the far edge.
                if (pointer > wanted) {
                    ASSERT_LE(box->first, wanted) << at;
                }
                if (pointer < wanted && box->first < wanted) {
                    const int later = box->first + scale.pixels;
                    ASSERT_GT(later + box->pixels, far_edge) << at;
                }
            }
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
