// The real binary on Xvfb under openbox: placement, typing and the ways out.
#include <gtest/gtest.h>

#include "e2e/tintora_driver.h"

namespace {

class WindowE2E : public ::testing::Test {
  protected:
    XSession session;
};

TEST_F(WindowE2E, OpensCentredWithItsStartState) {
    Tintora app(session);
    EXPECT_EQ(app.inner.width, 575);
    EXPECT_EQ(app.inner.height, 170);
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    const std::vector<std::uint32_t> frame = session.cardinals(app.window, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(frame.size(), 4u);
    const int outer_width = 575 + static_cast<int>(frame[0] + frame[1]);
    const int outer_height = 170 + static_cast<int>(frame[2] + frame[3]);
    EXPECT_EQ(app.inner.x - static_cast<int>(frame[0]), (1024 - outer_width) / 2);
    EXPECT_EQ(app.inner.y - static_cast<int>(frame[2]), (768 - outer_height) / 2);
    EXPECT_EQ(app.swatch(), (Rgb{0, 0, 0}));
    // The hex field first: focus on a channel field writes the hex form.
    EXPECT_EQ(app.copy_field(spot::hex_field[0], spot::hex_field[1]), "");
    EXPECT_EQ(app.copy_field(spot::red_field[0], spot::red_field[1]), "0");
}

TEST_F(WindowE2E, CannotBeResizedByTheWindowManager) {
    Tintora app(session);
    session.xdotool("windowsize " + std::to_string(app.window) + " 800 400");
    Tintora::settle();
    const XSession::Rect after = session.geometry(app.window);
    EXPECT_EQ(after.width, 575);
    EXPECT_EQ(after.height, 170);
}

TEST_F(WindowE2E, TypingOver255IntoAChannelFieldShows255) {
    Tintora app(session);
    app.click(spot::red_field[0], spot::red_field[1]);
    app.key("ctrl+a BackSpace");
    app.type("300");
    EXPECT_EQ(app.swatch(), (Rgb{255, 0, 0}));
    EXPECT_EQ(app.copy_field(spot::red_field[0], spot::red_field[1]), "255");
    EXPECT_EQ(app.copy_field(spot::hex_field[0], spot::hex_field[1]), "#FF0000");
}

TEST_F(WindowE2E, TypingAHexTextSetsTheColor) {
    Tintora app(session);
    app.click(spot::hex_field[0], spot::hex_field[1]);
    app.type("1a2b3c");
    EXPECT_EQ(app.swatch(), (Rgb{26, 43, 60}));
    EXPECT_EQ(app.copy_field(spot::green_field[0], spot::green_field[1]), "43");
    // Leaving the hex field for a channel field rewrote it in its plain form.
    EXPECT_EQ(app.copy_field(spot::hex_field[0], spot::hex_field[1]), "#1A2B3C");
}

TEST_F(WindowE2E, ClosingThroughTheWindowManagerEndsWithCodeZero) {
    Tintora app(session);
    EXPECT_EQ(app.close_by_window_manager(), 0);
}

TEST_F(WindowE2E, ExitFromTheMenuEndsWithCodeZero) {
    Tintora app(session);
    app.click(15, -app.menu_bar / 2.0);
    app.click(25, 12);
    EXPECT_EQ(app.process.wait(std::chrono::seconds(5)), 0);
}

TEST_F(WindowE2E, WritesNoSettings) {
    {
        Tintora app(session);
        app.click(spot::palette_button[0], spot::palette_button[1]);
        app.key("Escape");
        EXPECT_EQ(app.close_by_window_manager(), 0);
    }
    const auto config = session.environment().at("XDG_CONFIG_HOME");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(config)) {
        ADD_FAILURE() << "written: " << entry.path();
    }
}

}  // namespace
