/*
 * Tests the palette button's round trip through the color dialog, using the fixture's scripted
 * modal answer. set_color puts a color in without going through events. answer_next_modal decides
 * whether the dialog is confirmed and with which color, and it records what the dialog was shown.
 * Colors passed to and from the dialog are packed with red in the low byte.
 */
#include "color/palette.h"
#include "color/channel_handlers.h"
#include "color/color_state.h"
#include "color/text_rules.h"
#include "support/app_fixture.h"
#include "ui/control_ops.h"
#include "ui/controls.h"

namespace {

using Palette = AppTest;

// apply_hex_text sets the channels and show_hex writes the "#RRGGBB" form, so the controls start
// out consistent.
void set_color(std::int64_t r, std::int64_t g, std::int64_t b) {
    apply_hex_text(hex_form(r, g, b));
    show_hex(r, g, b);
}

TEST_F(Palette, ConfirmingTakesTheChosenColorEverywhere) {
    set_color(255, 128, 0);
    Modal seen;
    // 0xFF4000 unpacks with red in the low byte: red 0x00, green 0x40 = 64 and blue 0xFF = 255.
    answer_next_modal(seen, true, 0xFF4000);
    choose_from_palette();
    ASSERT_TRUE(seen.color_dialog);
    // The dialog opens on the current color, with 255, 128, 0 packed as 0x0080FF.
    EXPECT_EQ(seen.color, 0x0080FF);
    EXPECT_EQ((std::array{red, green, blue}), (std::array<std::int64_t, 3>{0, 64, 255}));
    EXPECT_EQ(text_of(red_field), "0");
    EXPECT_EQ(text_of(green_field), "64");
    EXPECT_EQ(text_of(blue_field), "255");
    EXPECT_EQ(get_slider_position(green_slider), 64);
    EXPECT_EQ(get_slider_position(blue_slider), 255);
    EXPECT_EQ(text_of(hex_field), "#0040FF");
    EXPECT_TRUE(swatch_is(Rgb{0, 64, 255}));
}

TEST_F(Palette, CancellingChangesNothing) {
    set_color(1, 2, 3);
    // A zero-padded field text is set after set_color, so the snapshot also shows that cancelling
    // leaves the field text alone.
    set_control_text(red_field, U"001");
    const Snapshot before = snapshot();
    Modal seen;
    answer_next_modal(seen, false, 0x090909);
    choose_from_palette();
    EXPECT_TRUE(seen.color_dialog);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Palette, ConfirmingUnchangedRewritesTheControlsInTheirPlainForms) {
    set_color(7, 8, 9);
    set_control_text(red_field, U"007");
    set_control_text(hex_field, U"070809");
    Modal seen;
    // No color is given for the answer, yet the result still shows 7, 8, 9. Confirming rewrites
    // the fields to plain decimal and the hex field to "#RRGGBB".
    answer_next_modal(seen, true);
    choose_from_palette();
    EXPECT_EQ(text_of(red_field), "7");
    EXPECT_EQ(text_of(hex_field), "#070809");
    EXPECT_EQ((std::array{red, green, blue}), (std::array<std::int64_t, 3>{7, 8, 9}));
}

TEST_F(Palette, TheFirstCustomColorIsTheCurrentColorAndTheRestStartBlack) {
    custom_colors.fill(0);
    set_color(10, 20, 30);
    Modal seen;
    answer_next_modal(seen, false);
    choose_from_palette();
    // 10, 20, 30 pack as 30 << 16 | 20 << 8 | 10 = 0x1E140A. The other 15 custom slots stay black
    // because custom_colors was cleared.
    EXPECT_EQ(seen.custom[0], 0x1E140A);
    for (std::size_t i = 1; i < 16; ++i)
        EXPECT_EQ(seen.custom[i], 0) << i;
}

}  // namespace
