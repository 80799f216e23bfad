// Live picking on a real GNOME Shell: the real binary on a headless session
// with the real desktop portal, PipeWire and WirePlumber, the desktop's own
// share dialog accepted or declined as a user would.
#include <gtest/gtest.h>

#include "e2e/gnome_driver.h"

namespace {

using namespace spot;

class GnomeE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const auto why = gnome_session_unavailable()) GTEST_SKIP() << *why;
    }
};

// Moves the pointer to physical pixel x, y of the pattern and waits until
// the swatch shows that pixel as the screen does. The screen must show the
// pattern one to one, or a sample one pixel off could pass.
::testing::AssertionResult follows_to(const GnomeSession& session, const GnomeTintora& app, int x,
                                      int y) {
    session.point_at_pixel(x, y);
    const Rgb truth = session.capture(x, y, 1, 1).at(0, 0);
    if (truth != GnomeSession::pattern_color(x, y)) {
        return ::testing::AssertionFailure()
               << "the screen shows " << truth << " at " << x << ", " << y << ", not the pattern's "
               << GnomeSession::pattern_color(x, y);
    }
    auto shown = app.swatch_becomes(truth);
    if (!shown) shown << " at " << x << ", " << y;
    return shown;
}

class GnomeScales : public GnomeE2E, public ::testing::WithParamInterface<double> {};

TEST_P(GnomeScales, FollowsEveryPixelExactlyAndSharesOncePerRun) {
    const double scale = GetParam();
    const int width = static_cast<int>(1024 * scale), height = static_cast<int>(768 * scale);
    GnomeSession session({{{width, height}}, scale});
    session.show_pattern(0, 0, width, height);
    GnomeTintora app(session);
    ASSERT_TRUE(app.start_picking_and_see_dialog());
    ASSERT_TRUE(app.share(1));
    EXPECT_TRUE(session.sharing_indicator());
    // The edges and corners below the top bar, and a spread of pixels
    // whose every neighbour differs.
    const std::vector<std::pair<int, int>> points = {
        {0, height - 1},
        {width - 1, height - 1},
        {0, height / 2},
        {width - 1, height / 2},
        {width / 2, height - 1},
        {width / 3 + 1, height * 2 / 3},
        {width / 3 + 2, height * 2 / 3},
        {width / 3 + 2, height * 2 / 3 + 1},
        {width / 5, height - 2},
        {width - 2, height * 3 / 4},
        {7, static_cast<int>(500 * scale) + 1},
    };
    for (const auto& [x, y] : points)
        ASSERT_TRUE(follows_to(session, app, x, y));
    const Rgb last = session.capture(points.back().first, points.back().second, 1, 1).at(0, 0);
    app.press_key("s");
    EXPECT_TRUE(
        waited_for("the sharing indicator to go", [&] { return !session.sharing_indicator(); }));
    EXPECT_EQ(app.copy_field(red_field), std::to_string(last.red));
    EXPECT_EQ(app.copy_field(green_field), std::to_string(last.green));
    EXPECT_EQ(app.copy_field(blue_field), std::to_string(last.blue));
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", last.red, last.green, last.blue);
    EXPECT_EQ(app.copy_field(hex_field), hex);

    // The second picking of the run shares at once, with no dialog.
    app.click(pick_button);
    bool dialog = false;
    const auto follows = waited_for("the swatch to follow again", [&] {
        dialog = dialog || session.window(share_dialog).has_value();
        session.point_at_pixel(width / 2 + 3, height - 5);
        return app.swatch() == session.capture(width / 2 + 3, height - 5, 1, 1).at(0, 0);
    });
    EXPECT_TRUE(follows);
    EXPECT_FALSE(dialog) << "the share dialog showed again";
    app.press_key("s");
    EXPECT_TRUE(
        waited_for("the sharing indicator to go", [&] { return !session.sharing_indicator(); }));
    EXPECT_EQ(app.close(), 0);
}

// 1.5 is mutter's scaled framebuffer: a logical layout, drawn at 1.5.
INSTANTIATE_TEST_SUITE_P(Scales, GnomeScales, ::testing::Values(1.0, 2.0, 1.5),
                         [](const auto& info) {
                             return "scale" + std::to_string(static_cast<int>(info.param * 10));
                         });

}  // namespace
