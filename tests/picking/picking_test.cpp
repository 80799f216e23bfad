/*
 * Tests starting and stopping picking by sending events through dispatch_event on the AppTest
 * fixture. Clicking the pick button raises picking_active, and the stop-picking menu event lowers
 * it. Stopping also writes the red, green and blue values into the fields, sliders and hex field.
 * snapshot() captures the whole state so a test can compare before and after.
 */
#include "picking/picking.h"
#include "app/dispatch.h"
#include "color/color_state.h"
#include "support/app_fixture.h"
#include "ui/control_ops.h"
#include "ui/controls.h"
#include "ui/events.h"

namespace {

using Picking = AppTest;

// Stopping arrives as a menu event with no detail, the same as choosing the menu item.
const Event stop{EVENT_MENU, MENU_STOP_PICKING, DETAIL_NONE};

void press_pick() {
    dispatch_event({EVENT_CONTROL, source_of(pick_button), DETAIL_CLICKED});
}

// Starting touches nothing but the flag, and a second press leaves it at 1 rather than counting
// presses.
TEST_F(Picking, StartOnlyRaisesTheFlagAndTwiceIsLikeOnce) {
    const Snapshot before = snapshot();
    press_pick();
    EXPECT_EQ(picking_active, 1);
    press_pick();
    EXPECT_EQ(picking_active, 1);
    Snapshot after = snapshot();
    // Clears the one expected difference, so any other changed state makes the snapshots unequal.
    after.picking = 0;
    EXPECT_EQ(after, before);
}

TEST_F(Picking, StopHandsTheSampledColorToEveryControl) {
    press_pick();
    // What a sample of a (26, 43, 60) pixel leaves behind.
    red = 26;
    green = 43;
    blue = 60;
    const Rgb swatch_before = swatch_pixel(5, 5);
    dispatch_event(stop);
    EXPECT_EQ(picking_active, 0);
    EXPECT_EQ(text_of(red_field), "26");
    EXPECT_EQ(text_of(green_field), "43");
    EXPECT_EQ(text_of(blue_field), "60");
    EXPECT_EQ(get_slider_position(red_slider), 26);
    EXPECT_EQ(get_slider_position(green_slider), 43);
    EXPECT_EQ(get_slider_position(blue_slider), 60);
    EXPECT_EQ(text_of(hex_field), "#1A2B3C");
    // Stopping takes no sample and paints nothing.
    EXPECT_EQ(swatch_pixel(5, 5), swatch_before);
    // None of those writes sets off a handler.
    EXPECT_EQ(wait_event(1).kind, EVENT_NONE);
}

// With picking never started, stop still rewrites every control from the current color, which is
// all zero here.
TEST_F(Picking, StopWithoutPickingRewritesTheControlsFromTheColor) {
    dispatch_event(stop);
    EXPECT_EQ(text_of(red_field), "0");
    EXPECT_EQ(get_slider_position(red_slider), 0);
    EXPECT_EQ(text_of(hex_field), "#000000");
    EXPECT_EQ(picking_active, 0);
}

TEST_F(Picking, AScreenThatCannotBeReadLeavesEverythingAsItWas) {
    // As if the screen could not be opened at start-up.
    release_screen_dc();
    ASSERT_EQ(screen_dc, nullptr);
    // Set before the snapshot, so a sample that overwrote red would show as a difference.
    red = 7;
    press_pick();
    const Snapshot before = snapshot();
    run_passes(5);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(picking_active, 1);
}

}  // namespace
