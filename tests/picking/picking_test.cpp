#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "app/dispatch.h"
#include "color/color_state.h"
#include "picking/picking.h"
#include "support/app_fixture.h"
#include "ui/controls.h"
#include "ui/events.h"

namespace {

using Picking = AppTest;

const Event stop{EVENT_MENU, MENU_STOP_PICKING, DETAIL_NONE};

void press_pick() {
    dispatch_event({EVENT_CONTROL, source_of(pick_button), DETAIL_CLICKED});
}

TEST_F(Picking, StartOnlyRaisesTheFlagAndTwiceIsLikeOnce) {
    const Snapshot before = snapshot();
    press_pick();
    EXPECT_EQ(picking_active, 1);
    press_pick();
    EXPECT_EQ(picking_active, 1);
    Snapshot after = snapshot();
    after.picking = 0;
    EXPECT_EQ(after, before);
}

TEST_F(Picking, StopHandsTheSampledColorToEveryControl) {
    press_pick();
    // What a sample of a (26, 43, 60) pixel leaves behind.
    red = 26;
    green = 43;
    blue = 60;
    const QColor swatch_before = swatch_pixel(5, 5);
    dispatch_event(stop);
    EXPECT_EQ(picking_active, 0);
    EXPECT_EQ(red_field->text(), "26");
    EXPECT_EQ(green_field->text(), "43");
    EXPECT_EQ(blue_field->text(), "60");
    EXPECT_EQ(red_slider->value(), 26);
    EXPECT_EQ(green_slider->value(), 43);
    EXPECT_EQ(blue_slider->value(), 60);
    EXPECT_EQ(hex_field->text(), "#1A2B3C");
    // Stopping takes no sample and paints nothing.
    EXPECT_EQ(swatch_pixel(5, 5), swatch_before);
    // None of those writes sets off a handler.
    EXPECT_EQ(wait_event(1).kind, EVENT_NONE);
}

TEST_F(Picking, StopWithoutPickingRewritesTheControlsFromTheColor) {
    dispatch_event(stop);
    EXPECT_EQ(red_field->text(), "0");
    EXPECT_EQ(red_slider->value(), 0);
    EXPECT_EQ(hex_field->text(), "#000000");
    EXPECT_EQ(picking_active, 0);
}

TEST_F(Picking, AScreenThatCannotBeReadLeavesEverythingAsItWas) {
    // No display here: the screen could not be opened at start-up.
    ASSERT_EQ(screen_dc, nullptr);
    red = 7;
    press_pick();
    const Snapshot before = snapshot();
    run_passes(5);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(picking_active, 1);
}

}  // namespace
