// Picking with the real program: the swatch follows the exact screen pixel
// under the pointer, and S hands the color to the controls. The Linux binary
// and tintora.exe under Wine alike, on every kind of screen each can meet.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "e2e/tintora_driver.h"
#include "support/wine.h"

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

class PickingE2E : public ::testing::TestWithParam<Program> {};

TEST_P(PickingE2E, SamplesTheRootWindowAndHandsItOverOnS) {
    XSession session;
    session.run("xsetroot -solid '#1A2B3C'");
    Tintora app(session, GetParam());
    app.click(spot::red_field[0], spot::red_field[1]);
    app.key("ctrl+a");
    app.type("5");
    ASSERT_TRUE(app.swatch_becomes({5, 0, 0}));
    app.click(spot::pick_button[0], spot::pick_button[1]);
    // Picking starts with the pointer over the button: the swatch shows it.
    ASSERT_TRUE(waited_for("the swatch to follow the pointer onto the button", [&] {
        return app.swatch() != Rgb{5, 0, 0};
    }));
    const std::vector<Rgb> fields_before = region(app, 188, 22, 410, 132);
    session.xdotool("mousemove 20 20");
    EXPECT_TRUE(app.swatch_becomes({26, 43, 60}));
    // While picking, only the swatch follows.
    EXPECT_EQ(region(app, 188, 22, 410, 132), fields_before);

    app.key("s");
    EXPECT_EQ(app.copy_field(spot::hex_field), "#1A2B3C");
    EXPECT_EQ(app.swatch(), (Rgb{26, 43, 60}));
    const std::vector<Rgb> handed_over = sliders(app);
    EXPECT_EQ(app.copy_field(spot::red_field), "26");
    EXPECT_EQ(app.copy_field(spot::green_field), "43");
    EXPECT_EQ(app.copy_field(spot::blue_field), "60");
    // The sliders stand where the hex field's own path puts them for 1A2B3C.
    app.click(spot::hex_field[0], spot::hex_field[1]);
    app.key("ctrl+a");
    app.type("000000");
    ASSERT_TRUE(app.swatch_becomes({0, 0, 0}));
    EXPECT_NE(sliders(app), handed_over);
    app.key("ctrl+a");
    app.type("1A2B3C");
    ASSERT_TRUE(app.swatch_becomes({26, 43, 60}));
    EXPECT_TRUE(waited_for("the sliders to stand where S put them",
                           [&] { return sliders(app) == handed_over; }));
}

TEST_P(PickingE2E, ClosingWhilePickingEndsWithCodeZero) {
    XSession session;
    Tintora app(session, GetParam());
    app.click(spot::pick_button[0], spot::pick_button[1]);
    EXPECT_EQ(app.close_by_window_manager(), 0);
}

INSTANTIATE_TEST_SUITE_P(linux, PickingE2E, ::testing::Values(linux_program()));
INSTANTIATE_TEST_SUITE_P(windows, PickingE2E, ::testing::ValuesIn(windows_programs()));

// Windows shows a layered window blended with what lies under it; the pixel
// picked is the one the screen shows.
class TranslucentE2E : public ::testing::TestWithParam<Program> {};

TEST_P(TranslucentE2E, ATranslucentWindowIsPickedAsShown) {
    XSession session;
    session.run("xsetroot -solid '#1A2B3C'");
    Tintora app(session, GetParam());
    const std::string helper =
        std::filesystem::path(GetParam().path).parent_path() / "tests/translucent_window.exe";
    Process translucent = launch_under_wine(session, helper, {"600", "400", "200", "150"});
    ASSERT_TRUE(waited_for("the translucent window to show", [&] {
        return session.pixel(700, 475) != Rgb{26, 43, 60};
    }));
    app.click(spot::pick_button[0], spot::pick_button[1]);
    session.xdotool("mousemove 700 475");
    // The blend is read afresh with the swatch: a window still painting
    // its first frames shows another color a moment earlier.
    Rgb shown{}, screen{};
    EXPECT_TRUE(waited_for("the swatch to show the blended pixel",
                           [&] {
                               shown = app.swatch();
                               screen = session.pixel(700, 475);
                               return shown == screen;
                           }))
        << "the swatch shows " << shown << ", the screen " << screen;
    translucent.kill();
}

INSTANTIATE_TEST_SUITE_P(windows, TranslucentE2E, ::testing::ValuesIn(windows_programs()));
// A build that knows of no Windows build has no program for it.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(TranslucentE2E);

// A kind of screen: its size and depth, screens joined side by side, and how
// the desktop is scaled.
struct Screen {
    const char* name;
    std::vector<std::string> screens;
    bool xinerama = false;
    double scale = 1.0;
    std::map<std::string, std::string> env = {};
    // X resources, as a desktop's settings put them (Xft.dpi).
    std::string resources = "";
    int first_x = 0;  // where the pattern's points start: the second screen
};

struct PatternCase {
    Screen screen;
    Program program;
};

std::ostream& operator<<(std::ostream& out, const PatternCase& c) {
    return out << c.program.name << "_" << c.screen.name;
}

class PatternE2E : public ::testing::TestWithParam<PatternCase> {};

// Every pixel of the root window gets its own raw value, so a sample from
// any neighbouring pixel shows a different color.
TEST_P(PatternE2E, EverySampleIsExactlyThePixelUnderThePointer) {
    const Screen& screen = GetParam().screen;
    const Program& program = GetParam().program;
    XSession session({screen.screens, screen.xinerama, true});
    if (!screen.resources.empty()) {
        session.run("printf '" + screen.resources + "\\n' | xrdb -merge");
    }
    // Windows takes its scale from the display settings; Wine sees the
    // monitors of a nested X server through Xinerama, not XRandR.
    std::optional<WineSetting> dpi, monitors;
    if (program.under_wine && screen.scale != 1.0) {
        dpi.emplace("HKCU\\Control Panel\\Desktop", "LogPixels", "REG_DWORD",
                    std::to_string(static_cast<int>(96 * screen.scale)));
    }
    if (program.under_wine && screen.xinerama) {
        monitors.emplace("HKCU\\Software\\Wine\\X11 Driver", "UseXRandR", "REG_SZ", "N");
    }
    const int w = session.width();
    const int h = session.height();
    const std::uint32_t depth_mask = session.depth() >= 32 ? ~0u : (1u << session.depth()) - 1;
    session.paint_root(
        [&](int x, int y) { return static_cast<std::uint32_t>(x + y * w) & depth_mask; });
    Tintora app(session, program, screen.env, screen.scale);
    // The window is laid out at the desktop's scale, not stretched.
    EXPECT_NEAR(app.inner().width, 575 * screen.scale, 1);
    EXPECT_NEAR(app.inner().height, 170 * screen.scale, 1);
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

    const XSession::Rect window = app.inner();
    int checked = 0;
    for (const auto& [x, y] : points) {
        // Stay clear of Tintora's own window and its frame.
        if (x > window.x - 40 && x < window.x + window.width + 40 && y > window.y - 60 &&
            y < window.y + window.height + 40) {
            continue;
        }
        session.xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
        const Rgb truth = session.pixel(x, y);
        // One wrong sample says what is wrong; the rest would only repeat it.
        ASSERT_TRUE(app.swatch_becomes(truth)) << "with the pointer at " << x << "," << y;
        ++checked;
    }
    EXPECT_GE(checked, 25);
}

// Names made at run time, kept for the life of the test program.
std::deque<std::string> reader_names;

std::vector<PatternCase> cases(bool windows) {
    const std::vector<Screen> linux_screens = {
        {"depth24", {"1024x768x24"}},
        {"qt_scale2", {"1600x900x24"}, false, 2.0, {{"QT_SCALE_FACTOR", "2"}}},
        {"qt_scale1_5", {"1280x800x24"}, false, 1.5, {{"QT_SCALE_FACTOR", "1.5"}}},
        // The way X desktops scale: the X resources' DPI, which Qt follows.
        {"xft_dpi192", {"1600x900x24"}, false, 2.0, {}, "Xft.dpi: 192"},
        {"xft_dpi144", {"1280x800x24"}, false, 1.5, {}, "Xft.dpi: 144"},
        {"depth16", {"1024x768x16"}},
        {"second_screen", {"800x600x24", "800x600x24"}, true, 1.0, {}, "", 800},
    };
    // Wine reads a depth-16 screen with rounding both ways: depth 24 only.
    const std::vector<Screen> windows_screens = {
        {"depth24", {"1024x768x24"}},
        {"dpi144", {"1280x800x24"}, false, 1.5},
        {"second_screen", {"800x600x24", "800x600x24"}, true, 1.0, {}, "", 800},
    };
    // Every way of reading an X screen that the README offers for bug
    // reports must be exact too, on a desktop scaled the X way.
    std::ifstream readme(PROJECT_SOURCE_DIR "/README.md");
    const std::string text((std::istreambuf_iterator<char>(readme)), {});
    std::smatch offered;
    std::regex_search(text, offered, std::regex("TINTORA_PICKER=([a-z|]+)"));
    std::stringstream names(offered[1].str());
    std::vector<Screen> forced;
    for (std::string name; std::getline(names, name, '|');) {
        if (name == "wlroots" || name == "portal") continue;  // Wayland's own
        forced.push_back(
            {"", {"1600x900x24"}, false, 2.0, {{"TINTORA_PICKER", name}}, "Xft.dpi: 192"});
        reader_names.push_back("xft_dpi192_forced_" + name);
        forced.back().name = reader_names.back().c_str();
    }
    std::vector<PatternCase> all;
    if (windows) {
        for (const Program& program : windows_programs()) {
            for (const Screen& screen : windows_screens)
                all.push_back({screen, program});
        }
    } else {
        for (const Screen& screen : linux_screens)
            all.push_back({screen, linux_program()});
        for (const Screen& screen : forced)
            all.push_back({screen, linux_program()});
    }
    return all;
}

std::string case_name(const ::testing::TestParamInfo<PatternCase>& info) {
    return info.param.screen.name;
}

INSTANTIATE_TEST_SUITE_P(linux, PatternE2E, ::testing::ValuesIn(cases(false)), case_name);
INSTANTIATE_TEST_SUITE_P(windows, PatternE2E, ::testing::ValuesIn(cases(true)), case_name);

}  // namespace
