// The X11 screen reader against a real X server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "picking/screen.h"
#include "support/x_session.h"

namespace {

class ScreenXcb : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("DISPLAY", session.display().c_str(), 1);
        screen = screen_open();
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override { screen_close(screen); }

    // One 640x480 screen at depth 24.
    XSession session{{{"640x480x24"}, false, false}};
    ScreenDc* screen = nullptr;
};

TEST_F(ScreenXcb, ReadsThePixelAndThePointer) {
    // Red 0x1A, green 0x2B, blue 0x3C read back as 0x3C2B1A, red in the low byte.
    session.run("xsetroot -solid '#1A2B3C'");
    session.xdotool("mousemove 33 44");
    const auto cursor = screen_cursor(screen);
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(cursor->x, 33);
    EXPECT_EQ(cursor->y, 44);
    EXPECT_EQ(screen_pixel(screen, 33, 44), std::optional<std::uint32_t>(0x3C2B1A));
    session.run("xsetroot -solid '#FF0000'");
    // The far corner 639,479 reads the new red root as 0x0000FF.
    EXPECT_EQ(screen_pixel(screen, 639, 479), std::optional<std::uint32_t>(0x0000FF));
}

TEST_F(ScreenXcb, APixelOffTheScreenCannotBeRead) {
    // Each point lies just past one edge of the 640x480 screen, or far beyond it.
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {640, 0}, {0, 480}, {100000, 5}}) {
        EXPECT_EQ(screen_pixel(screen, x, y), std::nullopt) << x << "," << y;
    }
    // The connection is still good afterwards.
    EXPECT_TRUE(screen_pixel(screen, 0, 0).has_value());
}

TEST(ScreenXcbOnJoinedScreens, ThePartNoScreenCoversCannotBeRead) {
    // A tall screen beside a short one leaves a corner of the desktop bare.
    XSession session{{{"400x300x24", "400x200x24"}, true, false}};
    setenv("DISPLAY", session.display().c_str(), 1);
    session.run("xsetroot -solid '#1A2B3C'");
    ScreenDc* screen = screen_open();
    ASSERT_NE(screen, nullptr);
    // x 600 lies on the second screen; y 150 is inside its 200 rows, y 250 is below them.
    EXPECT_EQ(screen_pixel(screen, 600, 150), std::optional<std::uint32_t>(0x3C2B1A));
    EXPECT_EQ(screen_pixel(screen, 600, 250), std::nullopt);
    EXPECT_EQ(screen_pixel(screen, 799, 299), std::nullopt);
    // 399,299 is the first screen's bottom-right pixel, still covered.
    EXPECT_EQ(screen_pixel(screen, 399, 299), std::optional<std::uint32_t>(0x3C2B1A));
    screen_close(screen);
}

TEST(ScreenXcbWithoutServer, OpeningFailsQuietly) {
    // No server listens at :9999, so screen_open returns null, and the null handle is then passed
    // to cursor, pixel and close.
    setenv("DISPLAY", ":9999", 1);
    EXPECT_EQ(screen_open(), nullptr);
    EXPECT_EQ(screen_cursor(nullptr), std::nullopt);
    EXPECT_EQ(screen_pixel(nullptr, 0, 0), std::nullopt);
    screen_close(nullptr);
}

}  // namespace
