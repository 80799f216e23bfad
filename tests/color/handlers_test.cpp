/*
 * Drives the channel and hex handlers through the fixture's simulated input, then checks that the
 * channel globals, sliders, decimal fields, hex field and swatch agree. color, sliders and fields
 * read the three channels in one place, and start_from enters a color through the hex handler.
 * After each input, most tests call run_passes_until_idle so queued events are handled before
 * anything is read. The cases pin down which controls each handler writes and when the over-255
 * clamp runs. They also cover how empty, negative, zero-padded and short hex texts are read.
 */
#include <set>

#include "app/application.h"
#include "color/channel_handlers.h"
#include "color/color_state.h"
#include "color/text_rules.h"
#include "support/app_fixture.h"
#include "ui/control_ops.h"
#include "ui/controls.h"
#include "ui/events.h"

namespace {

using Handlers = AppTest;

// The channel globals are 64-bit and signed, so a test can see values outside 0..255, such as −5,
// that the sliders cannot show.
std::array<std::int64_t, 3> color() {
    return {red, green, blue};
}
std::array<int, 3> sliders() {
    return {get_slider_position(red_slider), get_slider_position(green_slider),
            get_slider_position(blue_slider)};
}
std::array<std::string, 3> fields() {
    return {text_of(red_field), text_of(green_field), text_of(blue_field)};
}

// Puts the program in a state through its own handlers, as typing a hex text
// and leaving the field would.
void start_from(const char* hex) {
    give_focus(hex_field);
    set_control_text(hex_field, text_from_utf8(hex));
    // Calling the handler directly stands in for the change event that typing would queue.
    on_hex_field();
    // The hex handler leaves the typed text as it was; writing the "#RRGGBB" form here matches
    // what losing focus does (see the focus check at the end of the hex typing test).
    show_hex(red, green, blue);
    run_passes_until_idle();
}

TEST_F(Handlers, DraggingASliderUpdatesEverythingAtEachIntermediatePosition) {
    // Green starts at 0x80 = 128, which is why every step expects hex_form(red, 128, 0).
    start_from("008000");
    press_slider_thumb(red_slider);
    std::vector<int> seen;
    // Twelve drag steps of 10 pixels each. After every step, the field, the channel and the hex
    // text must already match the thumb's current position.
    for (int dx = 10; dx <= 120; dx += 10) {
        drag_slider_thumb(red_slider, dx);
        run_passes_until_idle();
        const int position = get_slider_position(red_slider);
        ASSERT_EQ(text_of(red_field), std::to_string(position));
        ASSERT_EQ(red, position);
        ASSERT_EQ(get_control_text(hex_field), hex_form(red, 128, 0));
        seen.push_back(position);
    }
    release_slider_thumb(red_slider);
    run_passes_until_idle();
    // The field followed the thumb while it moved, not only on release.
    EXPECT_GT(std::set<int>(seen.begin(), seen.end()).size(), 5u);
    EXPECT_TRUE(swatch_is(Rgb{static_cast<int>(red), 128, 0}));
}

TEST_F(Handlers, SliderHandlerWritesFieldAndHexButNotTheSlider) {
    start_from("008000");
    // move_slider_as_user goes through the slider's own event. The test checks that the field, the
    // channel, the hex text ("#C88000", since 200 = 0xC8) and the swatch all follow.
    move_slider_as_user(red_slider, 200);
    run_passes_until_idle();
    EXPECT_EQ(text_of(red_field), "200");
    EXPECT_EQ(color(), (std::array<std::int64_t, 3>{200, 128, 0}));
    EXPECT_EQ(text_of(hex_field), "#C88000");
    EXPECT_TRUE(swatch_is(Rgb{200, 128, 0}));
}

TEST_F(Handlers, TypingOver255IntoAFieldNeverReachesTheChannel) {
    const struct {
        const char* before;
        const char* typed;
    } cases[] = {{"30", "0"}, {"25", "6"}, {"100", "0"}, {"", "99999999999999999999999"}};
    for (const auto& c : cases) {
        start_from("008000");
        give_focus(red_field);
        run_passes_until_idle();
        set_control_text(red_field, text_from_utf8(c.before));
        put_cursor_at_end(red_field);
        run_passes_until_idle();
        post_text(red_field, c.typed);
        // Every pass ends with the clamp, before the field's events come out
        // in later passes: the channel never sees the text over 255.
        for (int quiet = 0, pass = 0; quiet < 2 && pass < 500; ++pass) {
            // Runs one pass at a time until two passes in a row are quiet, up to 500 passes. The
            // channel is checked after every single pass, not only at the end.
            quiet = run_pass(1).kind == EVENT_NONE ? quiet + 1 : 0;
            ASSERT_LE(red, 255) << c.before << "+" << c.typed;
        }
        EXPECT_EQ(text_of(red_field), "255") << c.before << "+" << c.typed;
        EXPECT_EQ(red, 255);
        EXPECT_EQ(get_slider_position(red_slider), 255);
        // Red clamped to 255 (FF) with green still 128 (80) gives "#FF8000".
        EXPECT_EQ(text_of(hex_field), "#FF8000");
    }
}

TEST_F(Handlers, TypingExactly255IsLeftAlone) {
    give_focus(red_field);
    set_control_text(red_field, U"");
    // Each character arrives as its own key, so the field holds 2 and then 25 on the way, and
    // neither may set off the clamp.
    type_slowly(red_field, "255");
    EXPECT_EQ(text_of(red_field), "255");
    EXPECT_EQ(red, 255);
}

TEST_F(Handlers, LeadingZerosStayInTheField) {
    give_focus(red_field);
    set_control_text(red_field, U"");
    type_slowly(red_field, "007");
    // The field keeps its zeros while the channel reads 7; the plain "7" comes back only when the
    // hex field takes focus (see the focus test below).
    EXPECT_EQ(text_of(red_field), "007");
    EXPECT_EQ(red, 7);
    EXPECT_EQ(get_slider_position(red_slider), 7);
    EXPECT_EQ(text_of(hex_field), "#070000");
}

TEST_F(Handlers, AnEmptiedFieldReadsAsZeroAndStaysEmpty) {
    start_from("408000");
    give_focus(red_field);
    run_passes_until_idle();
    post_delete_all(red_field);
    run_passes_until_idle();
    EXPECT_EQ(text_of(red_field), "");
    EXPECT_EQ(red, 0);
    EXPECT_EQ(get_slider_position(red_slider), 0);
    // Starting from 0x40 red, clearing the field drops red to 0, leaving only green 0x80 in the
    // hex form.
    EXPECT_EQ(text_of(hex_field), "#008000");
}

TEST_F(Handlers, ANegativeFieldTextPassesThroughUnclamped) {
    set_control_text(red_field, U"-5");
    on_red_field();
    run_passes_until_idle();
    EXPECT_EQ(red, -5);
    // The clamp only catches texts above 255, so −5 reaches the channel. The slider shows its
    // lowest position, 0.
    EXPECT_EQ(get_slider_position(red_slider), 0);
    // The hex form keeps only the low byte of each channel: −5 is 0xFB = 251.
    EXPECT_EQ(text_of(hex_field), "#FB0000");
    EXPECT_EQ(text_of(red_field), "-5");
    // -5 spills into every higher bit: the swatch shows (251, 255, 255).
    EXPECT_TRUE(swatch_is(Rgb{251, 255, 255}));
}

TEST_F(Handlers, TypingAHexTextUpdatesTheChannelsAfterEveryKey) {
    const struct {
        const char* typed;
        std::array<std::int64_t, 3> color;
    } steps[] = {{"f", {15, 0, 0}},    {"f", {255, 0, 0}},   {"8", {255, 8, 0}},
                 {"0", {255, 128, 0}}, {"0", {255, 128, 0}}, {"0", {255, 128, 0}}};
    give_focus(hex_field);
    run_passes_until_idle();
    for (const auto& step : steps) {
        type_slowly(hex_field, step.typed);
        EXPECT_EQ(color(), step.color) << text_of(hex_field);
        EXPECT_EQ(text_of(red_field), std::to_string(step.color[0]));
        EXPECT_EQ(text_of(green_field), std::to_string(step.color[1]));
        EXPECT_EQ(sliders()[1], step.color[1]);
    }
    // While the hex field has focus, its text stays exactly as typed: lower case, with no "#".
    EXPECT_EQ(text_of(hex_field), "ff8000");
    EXPECT_TRUE(swatch_is(Rgb{255, 128, 0}));
    // Giving a channel field the focus writes the hex form.
    give_focus(green_field);
    run_passes_until_idle();
    EXPECT_EQ(text_of(hex_field), "#FF8000");
    EXPECT_EQ(color(), (std::array<std::int64_t, 3>{255, 128, 0}));
}

TEST_F(Handlers, AHashTypedFirstReadsAsBlackUntilADigitFollows) {
    start_from("FF8000");
    give_focus(hex_field);
    set_control_text(hex_field, U"");
    type_slowly(hex_field, "#");
    // Trimming removes the "#", leaving nothing to read, so every channel is 0.
    EXPECT_EQ(color(), (std::array<std::int64_t, 3>{0, 0, 0}));
    type_slowly(hex_field, "1");
    EXPECT_EQ(color(), (std::array<std::int64_t, 3>{1, 0, 0}));
}

TEST_F(Handlers, AShortHexTextIsReadInPairsFromTheLeft) {
    give_focus(hex_field);
    type_slowly(hex_field, "F80");
    // Pairs are read from the left and there is no expansion of short forms: "F80" is F8 = 248,
    // then "0", then nothing.
    EXPECT_EQ(color(), (std::array<std::int64_t, 3>{248, 0, 0}));
    EXPECT_EQ(fields(), (std::array<std::string, 3>{"248", "0", "0"}));
    EXPECT_EQ(text_of(hex_field), "F80");
}

TEST_F(Handlers, FocusOnTheHexFieldRewritesTheChannelFieldsInPlainDecimal) {
    give_focus(red_field);
    set_control_text(red_field, U"007");
    on_red_field();
    run_passes_until_idle();
    give_focus(hex_field);
    run_passes_until_idle();
    // Giving the hex field focus rewrites each channel field from its value, so "007" becomes "7".
    EXPECT_EQ(text_of(red_field), "7");
    EXPECT_EQ(text_of(hex_field), "#070000");
}

TEST_F(Handlers, FocusInAndOutOfAFieldKeepsTheColor) {
    start_from("1A2B3C");
    const Snapshot before = snapshot();
    give_focus(green_field);
    run_passes_until_idle();
    give_focus(blue_field);
    run_passes_until_idle();
    // The snapshot covers every control and channel, so the test requires that moving focus
    // between fields changes nothing at all.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Handlers, HandlersNeverSetOffOneAnother) {
    // A slider handler writes its field and the hex field; neither write
    // queues anything, so exactly one handler ran.
    move_slider_as_user(red_slider, 10);
    Event event;
    // Waits through at most 20 one-step waits for the first event, which must come from the red
    // slider. The loop after it drains anything left over.
    for (int i = 0; i < 20 && event.kind == EVENT_NONE; ++i)
        event = wait_event(1);
    EXPECT_EQ(event.source, source_of(red_slider));
    while (wait_event(1).kind != EVENT_NONE) {
    }
    // Calling three handlers directly must queue nothing, because their writes to fields and the
    // hex control raise no events.
    on_red_slider();
    on_green_field();
    on_hex_field();
    EXPECT_EQ(wait_event(1).kind, EVENT_NONE);
}

TEST_F(Handlers, ClampingLeavesShortAndNegativeTextsAlone) {
    const struct {
        const char* text;
        // The clamp works on text, not on the value: empty, negative and zero-padded texts stay as
        // they are. Numbers past the int64 range, which parse_number would wrap, are still seen as
        // over 255.
        const char* after;
    } cases[] = {{"255", "255"},
                 {"256", "255"},
                 {"", ""},
                 {"-5", "-5"},
                 {"0000000000000000000000000000042", "0000000000000000000000000000042"},
                 {"9223372036854775808", "255"},
                 {"18446744073709551617", "255"}};
    for (const auto& c : cases) {
        set_control_text(blue_field, text_from_utf8(c.text));
        clamp_channel_fields();
        EXPECT_EQ(text_of(blue_field), c.after) << c.text;
    }
}

}  // namespace
