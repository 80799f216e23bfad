// The wlroots reader on its own, against a headless sway: the overlay brings
// the pointer's position, screen copies bring the pixel, and S or a click on
// the overlay asks picking to stop. Run with full stack unwinding under the
// sanitizers, so a Wayland object the reader forgets to free is reported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "picking/screen.h"
#include "support/waiting.h"
#include "support/wayland_session.h"
#include "ui/loupe.h"

namespace {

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

    ::testing::AssertionResult follows(int x, int y) {
        session.move_pointer(x + 0.5, y + 0.5);
        return waited_for("the reader to follow the pointer", [&] {
            const auto cursor = screen_cursor(screen);
            return cursor && cursor->x == x && cursor->y == y;
        });
    }

    WaylandSession session;
    ScreenDc* screen = nullptr;
};

TEST_F(ScreenWlroots, ReadsThePixelUnderThePointerOnlyWhilePicking) {
    // The pointer's move has been handled when move_pointer returns, so any
    // event it brought is already on the reader's connection. No overlay, no
    // position.
    session.move_pointer(800, 500);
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
    session.press_with_shift('s');  // not the stop key
    // The pointer moved afterwards reaches the reader after the key did.
    ASSERT_TRUE(follows(620, 420));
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

// The loupe stands on the overlay of the pointer's output, goes with the
// pointer to another output, says where it stands, and goes with picking;
// the sanitizers' leak check sees that nothing of it outlives the reader.
TEST(ScreenWlrootsLoupe, FollowsThePointerFromOutputToOutputAndGoesWithPicking) {
    WaylandSession session({{{800, 600, 1.0}, {960, 720, 1.5}}});
    for (const auto& [key, value] : session.environment())
        setenv(key.c_str(), value.c_str(), 1);
    ScreenDc* screen = screen_open();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen_has_loupe(screen));
    screen_begin_picking(screen);
    for (const auto& [x, y] : {std::pair{300.5, 200.5}, std::pair{1100.5, 300.5}}) {
        session.move_pointer(x, y);
        std::optional<ScreenPoint> cursor;
        ASSERT_TRUE(waited_for("the reader to follow the pointer", [&] {
            cursor = screen_cursor(screen);
            return cursor && cursor->x > (x > 800 ? 800 : 0);
        }));
        PixelBlock block;
        ASSERT_TRUE(screen_block(screen, cursor->x, cursor->y, block));
        EXPECT_EQ(block.at(0, 0), screen_pixel(screen, cursor->x, cursor->y));
        screen_show_loupe(screen, block);
        // Beside the pointer, below right, and nowhere near it.
        const double scale = x > 800 ? 1.5 : 1.0;
        const int past = loupe_reach + 1 + loupe_gap(scale);
        EXPECT_FALSE(screen_loupe_in_the_way(screen, *cursor));
        EXPECT_TRUE(screen_loupe_in_the_way(
            screen, {cursor->x + past + loupe_size(scale).side / 2, cursor->y + past}));
    }
    screen_end_picking(screen);
    EXPECT_FALSE(screen_loupe_in_the_way(screen, {1100, 400}));
    screen_close(screen);
    for (const auto& [key, value] : session.environment())
        unsetenv(key.c_str());
}

// A user who presses "Start Picking" and leaves the pointer where it is gets
// the pixel under it at once, at every output scale.
class ScreenWlrootsScaled : public ::testing::TestWithParam<double> {};

TEST_P(ScreenWlrootsScaled, APointerRestingWhenPickingStartsIsRead) {
    WaylandSession session({{{1024, 768, GetParam()}}});
    for (const auto& [key, value] : session.environment())
        setenv(key.c_str(), value.c_str(), 1);
    ScreenDc* screen = screen_open();
    ASSERT_NE(screen, nullptr);
    session.move_pointer(200.5, 150.5);
    screen_begin_picking(screen);
    std::optional<ScreenPoint> cursor;
    EXPECT_TRUE(waited_for("a position for the resting pointer",
                           [&] { return (cursor = screen_cursor(screen)).has_value(); }));
    const int physical_x = static_cast<int>(200.5 * GetParam());
    const int physical_y = static_cast<int>(150.5 * GetParam());
    EXPECT_EQ(cursor.value_or(ScreenPoint{-1, -1}).x, physical_x);
    EXPECT_EQ(cursor.value_or(ScreenPoint{-1, -1}).y, physical_y);
    EXPECT_EQ(screen_pixel(screen, physical_x, physical_y), std::optional<std::uint32_t>(0x3C2B1A));
    screen_end_picking(screen);
    screen_close(screen);
    for (const auto& [key, value] : session.environment())
        unsetenv(key.c_str());
}

INSTANTIATE_TEST_SUITE_P(Scales, ScreenWlrootsScaled, ::testing::Values(1.0, 1.5, 2.0),
                         [](const auto& info) {
                             return "scale" + std::to_string(static_cast<int>(info.param * 10));
                         });

}  // namespace
