/*
 * Checks that dispatch_event routes each control and menu event to its own handler and ignores
 * every other event. Each test runs on a fresh AppTest fixture. The MainLoop tests check that
 * run_pass clamps the channel fields on each pass and that pass_wait_ms shortens its wait while
 * picking.
 */
#include "app/dispatch.h"
#include "app/application.h"
#include "color/color_state.h"
#include "picking/picking.h"
#include "support/app_fixture.h"
#include "ui/control_ops.h"
#include "ui/controls.h"
#include "ui/events.h"

namespace {

using Dispatch = AppTest;

TEST_F(Dispatch, SliderEventsRunTheirSliderHandler) {
    const struct {
        Control slider;
        Control field;
    } rows[] = {{red_slider, red_field}, {green_slider, green_field}, {blue_slider, blue_field}};
    for (const auto& row : rows) {
        // 99 is 0x63, so after all three rows the hex field reads #636363.
        set_slider_position(row.slider, 99);
        dispatch_event({EVENT_CONTROL, source_of(row.slider), DETAIL_SCROLLED});
        EXPECT_EQ(text_of(row.field), "99");
    }
    EXPECT_EQ(text_of(hex_field), "#636363");
}

TEST_F(Dispatch, FieldEventsRunTheirFieldHandler) {
    const struct {
        Control field;
        Control slider;
    } rows[] = {{red_field, red_slider}, {green_field, green_slider}, {blue_field, blue_slider}};
    for (const auto& row : rows) {
        set_control_text(row.field, U"17");
        // Losing focus commits the field: its slider and its channel follow the typed value.
        dispatch_event({EVENT_CONTROL, source_of(row.field), DETAIL_FOCUS_LOST});
        EXPECT_EQ(get_slider_position(row.slider), 17);
    }
    // red, green and blue are the channel values themselves, not just what the controls show.
    EXPECT_EQ((std::array{red, green, blue}), (std::array<std::int64_t, 3>{17, 17, 17}));
}

TEST_F(Dispatch, HexFieldEventRunsOnHexField) {
    // A hex text with no '#' is accepted. 0x10 is 16 for red and 0x30 is 48 for blue.
    set_control_text(hex_field, U"102030");
    dispatch_event({EVENT_CONTROL, source_of(hex_field), DETAIL_FOCUS_GAINED});
    EXPECT_EQ(text_of(red_field), "16");
    EXPECT_EQ(get_slider_position(blue_slider), 48);
}

TEST_F(Dispatch, PickButtonStartsPicking) {
    dispatch_event({EVENT_CONTROL, source_of(pick_button), DETAIL_CLICKED});
    EXPECT_EQ(picking_active, 1);
}

TEST_F(Dispatch, PaletteButtonOpensTheColorDialog) {
    Modal seen;
    // seen receives what the next modal is asked to show, so no real dialog opens.
    answer_next_modal(seen, false);
    dispatch_event({EVENT_CONTROL, source_of(palette_button), DETAIL_CLICKED});
    EXPECT_TRUE(seen.color_dialog);
    EXPECT_TRUE(seen.owned_by_main_window);
}

TEST_F(Dispatch, HelpShowsTheHelpBox) {
    Modal seen;
    answer_next_modal(seen, true);
    const Snapshot before = snapshot();
    dispatch_event({EVENT_MENU, MENU_HELP, DETAIL_NONE});
    EXPECT_TRUE(seen.message_box);
    EXPECT_EQ(seen.title, "Help");
    EXPECT_EQ(seen.text, "For info how to use: https://tintora.example");
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_FALSE(seen.icon);
    EXPECT_TRUE(seen.owned_by_main_window);
    // Showing help changes nothing in the application's state.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Dispatch, StopPickingRunsEvenWhenNotPicking) {
    dispatch_event({EVENT_MENU, MENU_STOP_PICKING, DETAIL_NONE});
    // Even with no pick running, the handler writes the current color, black, back to the fields.
    EXPECT_EQ(text_of(hex_field), "#000000");
    EXPECT_EQ(text_of(red_field), "0");
}

TEST_F(Dispatch, ExitEndsTheProcessAtOnceWithCodeZero) {
    // The threadsafe style reruns the test in a fresh child process, which then exits.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(dispatch_event({EVENT_MENU, MENU_EXIT, DETAIL_NONE}), ::testing::ExitedWithCode(0),
                "");
}

TEST_F(Dispatch, EverythingElseDoesNothing) {
    set_control_text(red_field, U"40");
    set_control_text(hex_field, U"123456");
    set_slider_position(green_slider, 9);
    const Snapshot before = snapshot();
    // Each entry lies outside the handled set: menu ids 3 and -1, a click on the swatch, events
    // from a label or the window itself, and a close request.
    const Event ignored[] = {
        {EVENT_NONE, 0, DETAIL_NONE},
        {EVENT_MENU, 3, DETAIL_NONE},
        {EVENT_MENU, static_cast<EventSource>(-1), DETAIL_NONE},
        {EVENT_CONTROL, source_of(preview_canvas), DETAIL_CLICKED},
        {EVENT_CONTROL, source_of(red_label), DETAIL_NONE},
        {EVENT_CONTROL, source_of(main_window), DETAIL_NONE},
        {EVENT_CLOSE, source_of(main_window), DETAIL_NONE},
    };
    for (const Event& event : ignored)
        dispatch_event(event);
    EXPECT_EQ(snapshot(), before);
    // Dispatching a close event leaves the window open.
    EXPECT_TRUE(window_visible());
}

using MainLoop = AppTest;

TEST_F(MainLoop, ClampsChannelFieldsOnAPassThatTimedOut) {
    set_control_text(red_field, U"300");
    set_control_text(green_field, U"255");
    set_control_text(blue_field, U"");
    // run_pass(1) waits up to 1 ms. Nothing arrives, yet the pass still clamps: 300 becomes 255
    // and the empty field stays empty.
    const Event event = run_pass(1);
    EXPECT_EQ(event.kind, EVENT_NONE);
    EXPECT_EQ(text_of(red_field), "255");
    EXPECT_EQ(text_of(green_field), "255");
    EXPECT_EQ(text_of(blue_field), "");
    // Clamping only rewrites the field's text.
    EXPECT_EQ(red, 0);  // the clamp alone does not touch the color
}

TEST_F(MainLoop, ThePassThatBringsTheCloseRequestStillClamps) {
    request_close();
    set_control_text(blue_field, U"999");
    Event event;
    // The close request may take several passes to arrive, so up to 50 are run, and every one must
    // already have clamped 999 to 255.
    for (int i = 0; i < 50 && event.kind != EVENT_CLOSE; ++i) {
        event = run_pass(1);
        EXPECT_EQ(text_of(blue_field), "255");
    }
    EXPECT_EQ(event.kind, EVENT_CLOSE);
    EXPECT_TRUE(window_visible());
}

TEST_F(MainLoop, WaitsTheDisplayIntervalOnlyWhilePicking) {
    // When idle, a pass waits 100 ms. While picking, it waits about one frame, at most 17 ms.
    EXPECT_EQ(pass_wait_ms(), 100);
    dispatch_event({EVENT_CONTROL, source_of(pick_button), DETAIL_CLICKED});
    EXPECT_GE(pass_wait_ms(), 1);
    EXPECT_LE(pass_wait_ms(), 17);
}

}  // namespace
