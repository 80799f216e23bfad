// While picking on X11, the screen is read when something can have changed
// the sample, and then at once: a window repainting under a resting pointer
// is followed colour by colour, and a resting pointer over a still screen,
// or a change away from it, costs no read at all. Reads are counted by the X
// server itself (RECORD), bare and under a compositing manager.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tintora_driver.h"
#include "support/solid_window.h"
#include "support/x_record.h"

using namespace std::chrono_literals;

namespace {

// The n-th colour of a run where each differs from the one before, and none
// is grey, black or white.
Rgb nth_colour(int n) {
    return {static_cast<std::uint8_t>(40 + n * 5), static_cast<std::uint8_t>(200 - n * 3),
            static_cast<std::uint8_t>(90 + (n * 7) % 60)};
}

std::uint32_t own_base(const XSession& session) {
    return xcb_get_setup(session.connection())->resource_id_base;
}

struct Desktop {
    const char* name;
    std::vector<std::string> compositor;
};

std::ostream& operator<<(std::ostream& out, const Desktop& desktop) {
    return out << desktop.name;
}

class ScreenChanges : public ::testing::TestWithParam<Desktop> {
  protected:
    XSession session{{{"1024x768x24"}, false, true, {}, GetParam().compositor}};
};

TEST_P(ScreenChanges, AWindowRepaintingUnderARestingPointerIsFollowed) {
    Tintora app(session);
    SolidWindow painter(session.connection(), 600, 400, 120);
    painter.paint(nth_colour(0));
    app.click(spot::pick_button[0], spot::pick_button[1]);
    session.xdotool("mousemove 660 460");
    ASSERT_TRUE(app.swatch_becomes(nth_colour(0)));
    // The pointer rests: only the window's repaints can bring a new sample.
    for (int n = 1; n <= 40; ++n) {
        painter.paint(nth_colour(n));
        ASSERT_TRUE(app.swatch_becomes(nth_colour(n))) << "repaint " << n;
    }
}

TEST_P(ScreenChanges, NothingIsReadWhileNothingChangesUnderThePointer) {
    Tintora app(session);
    SolidWindow under(session.connection(), 600, 400, 120);
    SolidWindow elsewhere(session.connection(), 100, 500, 120);
    under.paint(nth_colour(0));
    elsewhere.paint(nth_colour(1));
    app.click(spot::pick_button[0], spot::pick_button[1]);
    session.xdotool("mousemove 660 460");
    ASSERT_TRUE(app.swatch_becomes(nth_colour(0)));
    RequestCounter reads(session.display(), get_image_opcode, own_base(session));
    ASSERT_TRUE(reads.recording()) << "the X server records no requests";
    // A compositor draws the loupe's last move a frame or two later, which
    // may be read once more; then the reads stop.
    ASSERT_TRUE(waited_for("the reads to stop for a quarter of a second", [&] {
        reads.take();
        std::this_thread::sleep_for(250ms);
        return reads.count() == 0;
    }));

    // The pointer resting over a still screen, for several of the main
    // loop's idle ticks. (The swatch is read from the screen by this test's
    // own connection, which is not counted.)
    const auto rest_until = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < rest_until) {
        EXPECT_EQ(app.swatch(), nth_colour(0));
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(reads.take(), 0) << "reads while resting over a still screen";

    // A window away from the pointer repainting at 60 Hz.
    auto next = std::chrono::steady_clock::now();
    for (int n = 0; n < 60; ++n) {
        elsewhere.paint(nth_colour(n % 2 + 1));
        next += 16ms;
        std::this_thread::sleep_until(next);
    }
    EXPECT_TRUE(app.swatch_becomes(nth_colour(0)));
    EXPECT_EQ(reads.take(), 0) << "reads while only a window away from the pointer changed";

    // The same under the pointer: read, and the swatch follows.
    under.paint(nth_colour(2));
    EXPECT_TRUE(app.swatch_becomes(nth_colour(2)));
    EXPECT_TRUE(
        waited_for("the change under the pointer to be read", [&] { return reads.count() > 0; }));
}

// Another program holding the pointer (a drag, or the grab of a pick from
// the command line) keeps no motion from the reader: a sweep is read as it
// goes, far more often than the 100 ms tick alone would.
TEST_P(ScreenChanges, MotionIsFollowedWhileAnotherProgramHoldsThePointer) {
    Tintora app(session);
    app.click(spot::pick_button[0], spot::pick_button[1]);
    session.xdotool("mousemove 100 500");
    ASSERT_TRUE(waited_for("the swatch to follow the pointer off the button",
                           [&] { return app.swatch() == session.pixel(100, 500); }));
    xcb_connection_t* connection = session.connection();
    auto* grab = xcb_grab_pointer_reply(
        connection,
        xcb_grab_pointer(connection, 0, session.root(), XCB_EVENT_MASK_POINTER_MOTION,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                         XCB_CURRENT_TIME),
        nullptr);
    ASSERT_TRUE(grab && grab->status == XCB_GRAB_STATUS_SUCCESS);
    std::free(grab);
    RequestCounter reads(session.display(), get_image_opcode, own_base(session));
    ASSERT_TRUE(reads.recording()) << "the X server records no requests";
    std::vector<std::string> argv = {"xdotool"};
    for (int step = 0; step < 100; ++step)
        argv.insert(argv.end(), {"mousemove_relative", "4", "0", "sleep", "0.008"});
    const auto start = std::chrono::steady_clock::now();
    Process hand = session.launch(argv);
    ASSERT_TRUE(hand.wait(60s).has_value()) << "the sweep did not end within 60 s";
    const double ticks =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 10;
    EXPECT_GT(reads.count(), ticks + 5)
        << "the sweep was read only about as often as the main loop's idle tick";
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ScreenChanges,
    ::testing::Values(Desktop{"bare", {}},
                      Desktop{"picom", {"picom", "--backend", "xrender", "--config", "/dev/null"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
