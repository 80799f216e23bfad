/*
 * Checks that refresh_preview paints the whole swatch in the color packed from the three channels,
 * including channels outside 0..255. Tests set the channel globals directly and read pixels back
 * from the control.
 */
#include "color/preview.h"
#include "color/color_state.h"
#include "color/pack_color.h"
#include "support/app_fixture.h"
#include "ui/controls.h"

namespace {

using Preview = AppTest;

TEST_F(Preview, IsBlackRightAfterStartUp) {
    EXPECT_TRUE(swatch_is(Rgb{0, 0, 0}));
}

TEST_F(Preview, ShowsThePackedColorOfAnyChannels) {
    const struct {
        std::int64_t r, g, b;
        Rgb shown;
    } cases[] = {
        {0, 0, 0, {0, 0, 0}},          {255, 128, 0, {255, 128, 0}}, {256, 0, 0, {0, 1, 0}},
        {300, 0, 0, {44, 1, 0}},       {0, 300, 0, {0, 44, 1}},      {0, 0, 300, {0, 0, 44}},
        {300, 300, 300, {44, 45, 45}}, {-1, 0, 0, {255, 255, 255}},  {0, -1, 0, {0, 255, 255}},
        {26, 43, 60, {26, 43, 60}},
    };
    for (const auto& c : cases) {
        red = c.r;
        green = c.g;
        blue = c.b;
        refresh_preview();
        // Corners and centre, as the control shows them right after the call.
        for (const auto& [x, y] : {std::pair{0, 0}, {139, 0}, {0, 104}, {139, 104}, {70, 52}}) {
            EXPECT_EQ(swatch_pixel(x, y), c.shown) << c.r << "," << c.g << "," << c.b;
        }
        EXPECT_TRUE(swatch_is(c.shown));
    }
}

// A second refresh with the same channels must leave the swatch as the first one painted it.
TEST_F(Preview, RefreshingTheSameColorTwiceChangesNothing) {
    red = 10;
    green = 20;
    blue = 30;
    refresh_preview();
    refresh_preview();
    EXPECT_TRUE(swatch_is(Rgb{10, 20, 30}));
}

}  // namespace
