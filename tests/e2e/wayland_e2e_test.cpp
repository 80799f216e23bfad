// Picking on a wlroots compositor: the real binary as a native Wayland client
// of a headless sway, the pointer moved by a virtual pointer, keys typed by
// wtype and the screen read back by grim.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e/wayland_driver.h"

namespace {

using namespace std::chrono_literals;
using namespace spot;

constexpr Rgb background{26, 43, 60};  // the session's #1A2B3C

// Starts picking, then moves the pointer over the background until the
// swatch shows it.
::testing::AssertionResult pick_background(WaylandSession& session, WaylandTintora& app) {
    if (auto started = app.start_picking(); !started) return started;
    session.move_pointer(800, 500);
    return waited_for("the swatch to show the background",
                      [&] { return app.swatch() == background; });
}

TEST(WaylandE2E, SolidColorIsFollowedAndSHandsItOver) {
    WaylandSession session;
    WaylandTintora app(session);
    ASSERT_TRUE(pick_background(session, app));
    EXPECT_EQ(app.swatch(), (Rgb{26, 43, 60}));
    session.type("s");
    // The overlay is gone: clicks and keys reach the window again.
    ASSERT_TRUE(app.overlay_gone());
    EXPECT_EQ(app.copy_field(red_field), "26");
    EXPECT_EQ(app.copy_field(green_field), "43");
    EXPECT_EQ(app.copy_field(blue_field), "60");
    EXPECT_EQ(app.copy_field(hex_field), "#1A2B3C");
}

// A user who clicks "Start Picking" and leaves the pointer where it is sees
// the swatch take the color under it at once, before the pointer moves.
TEST(WaylandE2E, PickingSamplesUnderAPointerThatHasNotMoved) {
    WaylandSession session;
    WaylandTintora app(session);
    const Rgb button = app.pixel_at(pick_button);
    ASSERT_NE(button, (Rgb{0, 0, 0}));
    app.click(pick_button);
    EXPECT_TRUE(waited_for("the swatch to show the button under the resting pointer",
                           [&] { return app.swatch() == button; }));
    EXPECT_TRUE(app.process().running());
}

// The screen copies the program asked for, from its protocol log: plain
// copies are reads; the watch's copies are made "with damage".
int reads_in(const std::string& log) {
    std::ifstream lines(log);
    std::string line;
    int reads = 0;
    while (std::getline(lines, line)) {
        if (line.find("-> zwlr_screencopy_frame_v1@") != std::string::npos &&
            line.find(".copy(") != std::string::npos) {
            ++reads;
        }
    }
    return reads;
}

// While the pointer rests, the screen is read only when the output changes
// under it: a change of the background there is followed, the window moving
// far from it reads nothing, and neither does rest.
TEST(WaylandE2E, OnlyAChangeUnderTheRestingPointerIsRead) {
    WaylandSession session;
    const std::string log = session.environment().at("XDG_RUNTIME_DIR") + "/tintora.log";
    WaylandTintora app(session, {{"WAYLAND_DEBUG", "client"}}, log);
    ASSERT_TRUE(pick_background(session, app));
    int reads = reads_in(log);
    // The loupe's last move is drawn a frame or two later; then the reads
    // stop.
    ASSERT_TRUE(waited_for("the reads to stop for a quarter of a second", [&] {
        const int before = reads_in(log);
        std::this_thread::sleep_for(250ms);
        reads = reads_in(log);
        return reads == before;
    }));
    const auto rest_until = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < rest_until) {
        EXPECT_EQ(app.swatch(), background);
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(reads_in(log), reads) << "reads while resting over a still output";

    // The window, at the top left of the output, far from the pointer,
    // moved to and fro: what it covered and covers is drawn again.
    const Rgb corner = session.capture(2, 2, 1, 1).at(0, 0);
    for (int step = 1; step <= 6; ++step) {
        const int at = step % 2 * 40;
        session.run("swaymsg '[app_id=tintora] move position " + std::to_string(at) + " " +
                    std::to_string(at) + "' >/dev/null");
        EXPECT_TRUE(waited_for("the window to move", [&] {
            return (session.capture(2, 2, 1, 1).at(0, 0) == corner) == (at == 0);
        }));
    }
    EXPECT_EQ(reads_in(log), reads) << "reads while only the window far from the pointer moved";

    for (const Rgb colour : {Rgb{200, 30, 90}, Rgb{30, 200, 90}, Rgb{90, 30, 200}}) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
        session.run(std::string("swaymsg 'output * bg ") + hex + " solid_color' >/dev/null");
        EXPECT_TRUE(waited_for("the swatch to show the new background under the resting pointer",
                               [&] { return app.swatch() == colour; }));
    }
    EXPECT_GT(reads_in(log), reads);
}

TEST(WaylandE2E, AClickOnTheOverlayStopsAndReachesNoWindow) {
    WaylandSession session;
    WaylandTintora app(session);
    ASSERT_TRUE(pick_background(session, app));
    EXPECT_EQ(app.swatch(), (Rgb{26, 43, 60}));
    // The click lands on the overlay, not on the desktop or any window.
    session.click();
    ASSERT_TRUE(app.overlay_gone());
    EXPECT_EQ(app.copy_field(hex_field), "#1A2B3C");
    EXPECT_EQ(session.run("swaymsg -t get_tree | grep -c '\"app_id\"'"), "1\n");
    // After stopping, the pointer again reaches the window: a second start
    // and S still work.
    ASSERT_TRUE(app.start_picking());
    session.move_pointer(900, 700);
    ASSERT_TRUE(waited_for("the swatch to show the background",
                           [&] { return app.swatch() == background; }));
    session.type("s");
    ASSERT_TRUE(app.overlay_gone());
    EXPECT_EQ(app.copy_field(red_field), "26");
    EXPECT_TRUE(app.process().running());
}

// However the program ends while picking, the overlay goes with it: a second
// instance gets the pointer and the keyboard.
class WaylandEnd : public ::testing::TestWithParam<bool> {};

TEST_P(WaylandEnd, TheOverlayGoesWithTheProgram) {
    const bool crash = GetParam();
    WaylandSession session;
    {
        WaylandTintora first(session);
        ASSERT_TRUE(pick_background(session, first));
        if (crash) {
            kill(first.process().pid(), SIGKILL);
            first.process().wait(60s);
        } else {
            session.run("swaymsg '[app_id=tintora] kill' >/dev/null");
            EXPECT_EQ(first.process().wait(60s), std::optional<int>(0));
        }
    }
    WaylandTintora second(session);
    EXPECT_EQ(second.copy_field(red_field), "0");
    EXPECT_EQ(second.copy_field(hex_field), "#000000");
}

INSTANTIATE_TEST_SUITE_P(Ends, WaylandEnd, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "killed" : "closed"; });

TEST(WaylandE2E, TheProgramEndsPromptlyWhenTheCompositorGoesAway) {
    WaylandSession session;
    WaylandTintora app(session);
    ASSERT_TRUE(pick_background(session, app));
    session.kill_compositor();
    const std::optional<int> code = app.process().wait(30s);
    ASSERT_TRUE(code) << "still running 30 s after the compositor went away";
    EXPECT_GT(*code, 0);
    EXPECT_LT(*code, 128) << "ended by signal " << *code - 128;
}

class WaylandPattern : public PatternTest {};

TEST_P(WaylandPattern, EverySampleIsThePhysicalPixelUnderTheHotspot) {
    WaylandTintora app(session);
    // Picking runs once the swatch follows the pointer to a probe point.
    const Picture before = session.capture_output(layout.sampled);
    const int probe_x = target.width / 2, probe_y = target.height - 2;
    ASSERT_TRUE(app.start_picking());
    session.move_pointer(place.x + (probe_x + 0.5) / place.scale,
                         place.y + (probe_y + 0.5) / place.scale);
    ASSERT_TRUE(waited_for("the swatch to follow the pointer to the probe",
                           [&] { return app.swatch() == before.at(probe_x, probe_y); }))
        << "at the probe the screen has " << before.at(probe_x, probe_y) << ", the swatch shows "
        << app.swatch();
    // What the screen shows, in physical pixels, before the loupe stood
    // anywhere: the points lie clear of the window and the pointer.
    const Picture& truth = before;
    ASSERT_EQ(truth.width, target.width);

    const int right = target.width - 1, bottom = target.height - 1;
    // Below the window where it shares the output, and the edges.
    const int top = layout.sampled == 0 ? static_cast<int>(std::ceil(260 * place.scale)) : 0;
    std::vector<std::pair<int, int>> points = {
        {0, top},
        {right, top},
        {0, bottom},
        {right, bottom},
        {right / 2, top},
        {0, (top + bottom) / 2},
        {right, bottom - 1},
        {right - 1, bottom},
    };
    for (int i = 0; i < 24; ++i)
        points.push_back(
            {(i * 97 + 13) % target.width, top + (i * 61 + 7) % (target.height - top)});
    // Neighbours, so every physical pixel of a logical cell is reached.
    for (int dx = 0; dx < 3; ++dx)
        for (int dy = 0; dy < 3; ++dy)
            points.push_back({301 + dx, top + 101 + dy});

    for (const auto& [px, py] : points) {
        session.move_pointer(place.x + (px + inside_pixel) / place.scale,
                             place.y + (py + inside_pixel) / place.scale);
        const Rgb expected = truth.at(px, py);
        EXPECT_TRUE(waited_for("the swatch to follow", [&] { return app.swatch() == expected; }))
            << "at physical " << px << "," << py << " of " << session.output_name(layout.sampled)
            << " the screen has " << expected << ", the swatch shows " << app.swatch();
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, WaylandPattern, ::testing::ValuesIn(pattern_layouts()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
