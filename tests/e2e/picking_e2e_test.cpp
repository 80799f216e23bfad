// Picking with the real binary: the swatch follows the exact screen pixel
// under the pointer, and S hands the color to the controls.
#include <gtest/gtest.h>

#include <random>

#include "e2e/tintora_driver.h"

namespace {

// The pixels of a stretch of the controls area, to tell whether anything in
// it was redrawn differently.
std::vector<Rgb> region(const Tintora& app, int left, int top, int right, int bottom) {
    std::vector<Rgb> pixels;
    const Tintora::Point a = app.at(left, top);
    const Tintora::Point b = app.at(right, bottom);
    for (int y = a.y; y < b.y; y += 2) {
        for (int x = a.x; x < b.x; x += 2)
            pixels.push_back(app.session.pixel(x, y));
    }
    return pixels;
}

std::vector<Rgb> sliders(const Tintora& app) {
    return region(app, 228, 22, 408, 97);
}

TEST(PickingE2E, SamplesTheRootWindowAndHandsItOverOnS) {
    XSession session;
    session.run("xsetroot -solid '#1A2B3C'");
    Tintora app(session);
    app.click(spot::red_field[0], spot::red_field[1]);
    app.key("ctrl+a");
    app.type("5");
    app.click(spot::pick_button[0], spot::pick_button[1]);
    const std::vector<Rgb> fields_before = region(app, 188, 22, 410, 132);
    session.xdotool("mousemove 20 20");
    EXPECT_TRUE(eventually([&] { return app.swatch() == Rgb{26, 43, 60}; }));
    // While picking, only the swatch follows.
    EXPECT_EQ(region(app, 188, 22, 410, 132), fields_before);

    app.key("s");
    EXPECT_EQ(app.swatch(), (Rgb{26, 43, 60}));
    const std::vector<Rgb> handed_over = sliders(app);
    EXPECT_EQ(app.copy_field(spot::hex_field[0], spot::hex_field[1]), "#1A2B3C");
    EXPECT_EQ(app.copy_field(spot::red_field[0], spot::red_field[1]), "26");
    EXPECT_EQ(app.copy_field(spot::green_field[0], spot::green_field[1]), "43");
    EXPECT_EQ(app.copy_field(spot::blue_field[0], spot::blue_field[1]), "60");
    // The sliders stand where the hex field's own path puts them for 1A2B3C.
    app.click(spot::hex_field[0], spot::hex_field[1]);
    app.key("ctrl+a");
    app.type("000000");
    EXPECT_NE(sliders(app), handed_over);
    app.key("ctrl+a");
    app.type("1A2B3C");
    EXPECT_EQ(sliders(app), handed_over);
}

TEST(PickingE2E, ClosingWhilePickingEndsWithCodeZero) {
    XSession session;
    Tintora app(session);
    app.click(spot::pick_button[0], spot::pick_button[1]);
    EXPECT_EQ(app.close_by_window_manager(), 0);
}

struct Screen {
    const char* name;
    std::vector<std::string> screens;
    bool xinerama;
    double scale;
    const char* binary;
    int first_x;  // where the pattern's points start: the second screen
};

std::ostream& operator<<(std::ostream& out, const Screen& screen) {
    return out << screen.name;
}

class PatternE2E : public ::testing::TestWithParam<Screen> {};

// Every pixel of the root window gets its own raw value, so a sample from
// any neighbouring pixel shows a different color.
TEST_P(PatternE2E, EverySampleIsExactlyThePixelUnderThePointer) {
    const Screen& screen = GetParam();
    XSession session({screen.screens, screen.xinerama, true});
    const int w = session.width();
    const int h = session.height();
    const std::uint32_t depth_mask = session.depth() >= 32 ? ~0u : (1u << session.depth()) - 1;
    session.paint_root(
        [&](int x, int y) { return static_cast<std::uint32_t>(x + y * w) & depth_mask; });
    std::map<std::string, std::string> env;
    if (screen.scale != 1.0) env["QT_SCALE_FACTOR"] = std::to_string(screen.scale);
    Tintora app(session, env, screen.scale, screen.binary);
    app.click(spot::pick_button[0], spot::pick_button[1]);

    std::vector<std::pair<int, int>> points = {
        {screen.first_x, 0},           {w - 1, 0},
        {screen.first_x, h - 1},       {w - 1, h - 1},
        {screen.first_x, h / 2},       {w - 1, h / 2},
        {(screen.first_x + w) / 2, 0}, {(screen.first_x + w) / 2, h - 1},
    };
    // Runs of neighbours, across and down: each physical pixel on its own.
    for (int i = 0; i < 4; ++i) {
        points.emplace_back(screen.first_x + 101 + i, 9);
        points.emplace_back(screen.first_x + 7, 203 + i);
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<int> across(screen.first_x, w - 1);
    std::uniform_int_distribution<int> down(0, h - 1);
    while (points.size() < 40)
        points.emplace_back(across(random), down(random));

    const XSession::Rect window = app.inner;
    int checked = 0;
    for (const auto& [x, y] : points) {
        // Stay clear of Tintora's own window and its frame.
        if (x > window.x - 40 && x < window.x + window.width + 40 && y > window.y - 60 &&
            y < window.y + window.height + 40) {
            continue;
        }
        session.xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
        const Rgb truth = session.pixel(x, y);
        EXPECT_TRUE(eventually([&] { return app.swatch() == truth; }, std::chrono::seconds(2)))
            << "at " << x << "," << y << " the screen has " << truth << ", the swatch shows "
            << app.swatch();
        ++checked;
    }
    EXPECT_GE(checked, 25);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PatternE2E,
    ::testing::Values(
        Screen{"depth24", {"1024x768x24"}, false, 1.0, TINTORA_BINARY, 0},
        Screen{"scale2", {"1600x900x24"}, false, 2.0, TINTORA_BINARY, 0},
        Screen{"scale1_5", {"1280x800x24"}, false, 1.5, TINTORA_BINARY, 0},
        Screen{"depth16", {"1024x768x16"}, false, 1.0, TINTORA_BINARY, 0},
        Screen{"second_screen", {"800x600x24", "800x600x24"}, true, 1.0, TINTORA_BINARY, 800}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
