// The event contract on whichever toolkit the build has: program writes
// raise nothing, an input's events come out only in later calls, equal
// events are not queued twice, focus changes and the close request are
// reported.
#include "support/app_fixture.h"
#include "ui/control_ops.h"
#include "ui/controls.h"
#include "ui/events.h"

namespace {

using EventContract = AppTest;

TEST_F(EventContract, ProgramWritesRaiseNothing) {
    set_control_text(red_field, U"12");
    set_control_text(hex_field, U"#0C0000");
    set_slider_position(blue_slider, 77);
    EXPECT_TRUE(drain().empty());
}

TEST_F(EventContract, AnInputsEventsComeOutOnlyInLaterCalls) {
    give_focus(red_field);
    put_cursor_at_end(red_field);
    drain();
    post_text(red_field, "7");
    // The call that processes the key hands out nothing...
    EXPECT_EQ(wait_event(100).kind, EVENT_NONE);
    EXPECT_EQ(text_of(red_field), "07");
    // ...and the next one hands out the field's event.
    const Event next = wait_event(1);
    EXPECT_EQ(next, (Event{EVENT_CONTROL, source_of(red_field), DETAIL_TEXT_CHANGED}));
}

TEST_F(EventContract, AnEventEqualToTheNewestQueuedOneIsNotQueuedAgain) {
    raise_event(EVENT_CONTROL, source_of(red_slider), DETAIL_SCROLLED);
    raise_event(EVENT_CONTROL, source_of(red_slider), DETAIL_SCROLLED);
    raise_event(EVENT_CONTROL, source_of(green_slider), DETAIL_SCROLLED);
    raise_event(EVENT_CONTROL, source_of(red_slider), DETAIL_SCROLLED);
    const std::vector<Event> events = drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].source, source_of(red_slider));
    EXPECT_EQ(events[1].source, source_of(green_slider));
    EXPECT_EQ(events[2].source, source_of(red_slider));
}

TEST_F(EventContract, FocusChangesRaiseFieldEvents) {
    give_focus(red_field);
    const std::vector<Event> gained = drain();
    ASSERT_EQ(gained.size(), 1u);
    EXPECT_EQ(gained[0], (Event{EVENT_CONTROL, source_of(red_field), DETAIL_FOCUS_GAINED}));
    give_focus(green_field);
    const std::vector<Event> moved = drain();
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0], (Event{EVENT_CONTROL, source_of(red_field), DETAIL_FOCUS_LOST}));
    EXPECT_EQ(moved[1], (Event{EVENT_CONTROL, source_of(green_field), DETAIL_FOCUS_GAINED}));
}

TEST_F(EventContract, CloseRequestLeavesTheWindowOpen) {
    request_close();
    EXPECT_EQ(drain(), (std::vector<Event>{{EVENT_CLOSE, source_of(main_window), DETAIL_NONE}}));
    EXPECT_TRUE(window_visible());
}

TEST_F(EventContract, ProgramWritesToSlidersClampToTheirRange) {
    const struct {
        std::int64_t position;
        int shown;
    } cases[] = {{300, 255}, {-5, 0}, {128, 128}, {INT64_MAX, 255}, {INT64_MIN, 0}};
    for (const auto& c : cases) {
        set_slider_position(green_slider, c.position);
        EXPECT_EQ(get_slider_position(green_slider), c.shown) << c.position;
    }
}

}  // namespace
