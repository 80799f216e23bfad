// Where the loupe stands and how it measures, in physical pixels: whole on
// the pointer's monitor, and never over the pixels it magnifies.
#include <gtest/gtest.h>

#include "ui/loupe.h"

namespace {

// A screen rectangle whose right and bottom edges are exclusive, so a box's width is right minus
// left.
struct Box {
    int left, top, right, bottom;  // right and bottom exclusive
};

// Boxes overlap only when both their spans intersect, with strict comparisons; boxes that merely
// touch at an edge do not count as overlapping.
bool overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The magnified pixels and the gap around them.
Box kept_clear(ScreenPoint pointer, int gap) {
    // The block spans the pointer plus and minus loupe_reach on each axis. The +1 makes the
    // exclusive right and bottom edges take in the last magnified pixel. The gap then widens the
    // box on all four sides.
    return {pointer.x - loupe_reach - gap, pointer.y - loupe_reach - gap,
            pointer.x + loupe_reach + 1 + gap, pointer.y + loupe_reach + 1 + gap};
}

// The table fixes the cell, line and side sizes and the gap for each scale, including the
// fractional 1.25.
TEST(Loupe, MeasuresFollowTheDesktopsScale) {
    const struct {
        double scale;
        LoupeSize size;
        int gap;
    } cases[] = {
        {1.0, {9, 1, 111}, 12},
        {1.5, {14, 2, 178}, 18},
        {2.0, {18, 2, 222}, 24},
        {1.25, {11, 1, 133}, 15},
    };
    for (const auto& c : cases) {
        const LoupeSize size = loupe_size(c.scale);
        EXPECT_EQ(size.cell, c.size.cell) << c.scale;
        EXPECT_EQ(size.line, c.size.line) << c.scale;
        EXPECT_EQ(size.side, c.size.side) << c.scale;
        EXPECT_EQ(loupe_gap(c.scale), c.gap) << c.scale;
    }
}

// Every case uses side 111 and gap 12. Below right, the loupe stands 18 past the pointer on each
// axis. Flipped, it stands 128 (111 + 17) before it. "Just fits": 1791 + 18 = 1809, and 1809 + 111
// = 1920, exactly the exclusive right edge. One pixel further, 1810 + 111 would pass 1920, so both
// axes flip to 1792 - 128 = 1664.
TEST(Loupe, StandsBelowRightAndFlipsAtTheMonitorsEdges) {
    const ScreenRect first{0, 0, 1920, 1080};
    const ScreenRect second{1920, 0, 1280, 1024};
    const struct {
        const char* name;
        ScreenPoint pointer;
        ScreenRect monitor;
        ScreenPoint expected;
    } cases[] = {
        {"middle", {500, 500}, first, {518, 518}},
        {"top left corner", {0, 0}, first, {18, 18}},
        {"right edge", {1919, 500}, first, {1791, 518}},
        {"bottom edge", {500, 1079}, first, {518, 951}},
        {"bottom right corner", {1919, 1079}, first, {1791, 951}},
        {"just fits below right", {1791, 951}, first, {1809, 969}},
        {"just too far for below right", {1792, 952}, first, {1664, 824}},
        {"second monitor, left edge", {1920, 300}, second, {1938, 318}},
        {"second monitor, right edge", {3199, 300}, second, {3071, 318}},
        {"second monitor, bottom right", {3199, 1023}, second, {3071, 895}},
    };
    for (const auto& c : cases) {
        const ScreenPoint at = place_loupe(c.pointer, c.monitor, 111, 12);
        EXPECT_EQ(at.x, c.expected.x) << c.name;
        EXPECT_EQ(at.y, c.expected.y) << c.name;
    }
}

// Wherever the pointer is, on monitors side by side and at every scale, the
// loupe is whole on the pointer's monitor and clear of what it magnifies.
TEST(Loupe, IsWholeOnItsMonitorAndNeverOverWhatItMagnifies) {
    // Three monitors are checked. The second starts at a negative y, to cover negative
    // coordinates. The 640 by 480 one leaves little room to flip.
    const ScreenRect monitors[] = {{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}, {0, 0, 640, 480}};
    for (double scale : {1.0, 1.5, 2.0}) {
        const LoupeSize size = loupe_size(scale);
        const int gap = loupe_gap(scale);
        for (const ScreenRect& m : monitors) {
            // Steps of 7 and 11 sample the monitor rather than visiting every pixel. They still
            // reach the left and top edges exactly.
            for (int x = m.x; x < m.x + m.width; x += 7) {
                for (int y = m.y; y < m.y + m.height; y += 11) {
                    const ScreenPoint at = place_loupe({x, y}, m, size.side, gap);
                    const Box loupe{at.x, at.y, at.x + size.side, at.y + size.side};
                    // ASSERT ends the test at the first failing point, so one bad placement
                    // reports once instead of for every sampled pixel.
                    ASSERT_TRUE(loupe.left >= m.x && loupe.top >= m.y &&
                                loupe.right <= m.x + m.width && loupe.bottom <= m.y + m.height)
                        << "off the monitor at " << x << "," << y << " scale " << scale;
                    ASSERT_FALSE(overlap(loupe, kept_clear({x, y}, gap)))
                        << "over the block at " << x << "," << y << " scale " << scale;
                }
            }
        }
    }
}

// A 100 by 100 monitor cannot hold a 111-pixel loupe, so only the no-overlap rule is checked here,
// not being whole on the monitor.
TEST(Loupe, OnAMonitorTooSmallForItStandsBelowTheBlockRatherThanOverIt) {
    const ScreenRect tiny{0, 0, 100, 100};
    const ScreenPoint at = place_loupe({50, 50}, tiny, 111, 12);
    const Box loupe{at.x, at.y, at.x + 111, at.y + 111};
    EXPECT_FALSE(overlap(loupe, kept_clear({50, 50}, 12)));
}

// The packed values put red in the low byte, as the case comments show. The two greys fix where
// the switch to a dark outline happens: 0x7F7F7F still takes white, 0x808080 does not.
TEST(Loupe, TheCentreIsOutlinedInWhatStandsOutFromIt) {
    const struct {
        std::uint32_t packed;
        bool white;
    } cases[] = {
        {0x000000, true},  {0xFFFFFF, false}, {0x0000FF, true},  // red is dark enough
        {0x00FF00, false},                                       // green is light
        {0xFF0000, true},                                        // blue is dark
        {0x7F7F7F, true},  {0x808080, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outline_in_white(c.packed), c.white) << std::hex << c.packed;
}

// Filling each pixel with its own index makes at() reveal the index it reads: (dy + loupe_reach) *
// loupe_cells + (dx + loupe_reach).
TEST(Loupe, ABlockIsReadRowByRowFromTheTopLeft) {
    PixelBlock block;
    for (std::size_t i = 0; i < block.pixels.size(); ++i)
        block.pixels[i] = static_cast<std::uint32_t>(i);
    EXPECT_EQ(block.at(-loupe_reach, -loupe_reach), 0u);
    EXPECT_EQ(block.at(0, 0), static_cast<std::uint32_t>(loupe_cells * loupe_reach + loupe_reach));
    EXPECT_EQ(block.at(loupe_reach, loupe_reach),
              static_cast<std::uint32_t>(loupe_cells * loupe_cells - 1));
    // dx = 1, dy = -1 lands one row above the centre row and one column right of centre, which
    // shows that the second argument picks the row.
    EXPECT_EQ(block.at(1, -1),
              static_cast<std::uint32_t>(loupe_cells * (loupe_reach - 1) + loupe_reach + 1));
}

}  // namespace
