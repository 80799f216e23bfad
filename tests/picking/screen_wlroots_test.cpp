// The wlroots reader on its own, against a headless sway: the overlay brings
// the pointer's position, screen copies bring the pixel, and S or a click on
// the overlay asks picking to stop. Run with full stack unwinding under the
// sanitizers, so a Wayland object the reader forgets to free is reported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "picking/screen.h"
#include "support/waiting.h"
#include "support/wayland_session.h"

namespace {

using namespace std::chrono_literals;

class ScreenWlroots : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const auto& [key, value] : session.environment())
            setenv(key.c_str(), value.c_str(), 1);
        screen = screen_open();
        ASSERT_NE(screen, nullptr);
        ASSERT_STREQ(screen_reader(screen), "wlroots");
    }
    void TearDown() override {
        screen_close(screen);
        for (const auto& [key, value] : session.environment())
            unsetenv(key.c_str());
    }

    bool follows(int x, int y) {
        session.move_pointer(x + 0.5, y + 0.5);
        return eventually([&] {
            const auto cursor = screen_cursor(screen);
            return cursor && cursor->x == x && cursor->y == y;
        });
    }

    WaylandSession session;
    ScreenDc* screen = nullptr;
};

TEST_F(ScreenWlroots, ReadsThePixelUnderThePointerOnlyWhilePicking) {
    session.move_pointer(800, 500);
    std::this_thread::sleep_for(200ms);
    // No overlay, no position.
    EXPECT_EQ(screen_cursor(screen), std::nullopt);
    screen_begin_picking(screen);
    ASSERT_TRUE(follows(800, 500));
    EXPECT_EQ(screen_pixel(screen, 800, 500), std::optional<std::uint32_t>(0x3C2B1A));
    ASSERT_TRUE(follows(1023, 767));
    EXPECT_EQ(screen_pixel(screen, 1023, 767), std::optional<std::uint32_t>(0x3C2B1A));
    // Beyond the output nothing is read.
    EXPECT_EQ(screen_pixel(screen, 1024, 767), std::nullopt);
    EXPECT_EQ(screen_request(screen), SCREEN_GO_ON);
    screen_end_picking(screen);
    EXPECT_EQ(screen_cursor(screen), std::nullopt);
}

TEST_F(ScreenWlroots, PlainSOrAClickOnTheOverlayAsksToStop) {
    screen_begin_picking(screen);
    ASSERT_TRUE(follows(600, 400));
    session.type("S");  // with Shift: not the stop key
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(screen_request(screen), SCREEN_GO_ON);
    session.type("s");
    EXPECT_TRUE(eventually([&] { return screen_request(screen) == SCREEN_STOP; }));
    screen_end_picking(screen);
    EXPECT_EQ(screen_request(screen), SCREEN_GO_ON);

    screen_begin_picking(screen);
    ASSERT_TRUE(follows(610, 410));
    session.click();
    EXPECT_TRUE(eventually([&] { return screen_request(screen) == SCREEN_STOP; }));
    screen_end_picking(screen);
}

}  // namespace
