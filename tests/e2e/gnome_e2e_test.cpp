// Live picking on a real GNOME Shell: the real binary on a headless session
// with the real desktop portal, PipeWire and WirePlumber, the desktop's own
// share dialog accepted or declined as a user would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/driver_helpers.h"
#include "e2e/gnome_driver.h"
#include "e2e/pick_driver.h"
#include "support/trace.h"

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
    EXPECT_EQ(app.copy_field(hex_field), hex_of(last));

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

// 1.5 is one of mutter's fractional scales: a logical layout, drawn at 1.5.
INSTANTIATE_TEST_SUITE_P(Scales, GnomeScales, ::testing::Values(1.0, 1.5, 2.0),
                         [](const auto& info) {
                             return "scale" + std::to_string(static_cast<int>(info.param * 10));
                         });

TEST_F(GnomeE2E, DecliningTheShareDialogOpensTheDesktopsOwnPicker) {
    GnomeSession session;
    session.show_pattern(0, 0, 1024, 768);
    GnomeTintora app(session);
    ASSERT_TRUE(app.start_picking_and_see_dialog());
    ASSERT_TRUE(app.decline_sharing());
    // The shell's one-shot picker takes, on a click, the color it last read
    // under the pointer; the click waits until that is the pixel's own.
    const Rgb picked = GnomeSession::pattern_color(300, 600);
    EXPECT_TRUE(waited_for("the shell's picker to read the pixel under the pointer", [&] {
        session.point_at_pixel(300, 600);
        return session.picker_color() == picked;
    }));
    session.click();
    EXPECT_TRUE(app.swatch_becomes(picked));
    EXPECT_EQ(app.copy_field(hex_field), hex_of(picked));
    EXPECT_FALSE(session.sharing_indicator());
}

// A pick from a hotkey goes to the shell's one-shot picker, which needs no
// share dialog: the picker itself opening shows that none was asked for.
TEST_F(GnomeE2E, APickFromTheCommandLineTakesTheDesktopsPickerAndItsCancel) {
    GnomeSession session;
    session.show_pattern(0, 0, 1024, 768);
    const auto launch = [&](const std::vector<std::string>& argv) { return session.launch(argv); };
    {
        PickRun run(TINTORA_BINARY, {"--pick", "--format", "plain"}, launch, {});
        const Rgb picked = GnomeSession::pattern_color(300, 600);
        ASSERT_TRUE(waited_for("the shell's picker to read the pixel under the pointer", [&] {
            session.point_at_pixel(300, 600);
            return session.picker_color() == picked;
        }));
        session.click();
        const PickResult result = run.finish();
        EXPECT_EQ(result.code, 0) << result;
        EXPECT_EQ(result.out, std::to_string(picked.red) + " " + std::to_string(picked.green) +
                                  " " + std::to_string(picked.blue) + "\n")
            << result;
    }
    {
        PickRun run(TINTORA_BINARY, {"--pick"}, launch, {});
        ASSERT_TRUE(waited_for("the shell's picker to open",
                               [&] { return session.picker_color().has_value(); }));
        session.press_key("Escape");
        const PickResult result = run.finish();
        EXPECT_EQ(result.code, 1) << result;
        EXPECT_EQ(result.out, "") << result;
    }
    EXPECT_FALSE(session.sharing_indicator());
}

TEST_F(GnomeE2E, AStreamLostWhilePickingKeepsTheLastSample) {
    GnomeSession session;
    session.show_pattern(0, 0, 1024, 768);
    GnomeTintora app(session);
    ASSERT_TRUE(app.start_picking_and_see_dialog());
    ASSERT_TRUE(app.share(1));
    ASSERT_TRUE(follows_to(session, app, 100, 700));
    // As the user does with the indicator's stop button.
    session.eval("Main.panel.statusArea.screenSharing._stopSharing(); 1");
    EXPECT_TRUE(
        waited_for("the sharing indicator to go", [&] { return !session.sharing_indicator(); }));
    session.point_at_pixel(900, 700);
    // Picking goes on without a pixel: the swatch keeps the last sample.
    session.point_at_pixel(901, 701);
    EXPECT_EQ(app.swatch(), GnomeSession::pattern_color(100, 700));
    EXPECT_TRUE(app.process().running());
    app.press_key("s");
    EXPECT_EQ(app.copy_field(hex_field), hex_of(GnomeSession::pattern_color(100, 700)));
    // A new picking shares anew.
    app.click(pick_button);
    EXPECT_TRUE(waited_for("a sample after sharing anew", [&] {
        if (session.window(share_dialog) && !app.share(1)) return false;
        session.point_at_pixel(500, 650);
        return app.swatch() == GnomeSession::pattern_color(500, 650);
    }));
    EXPECT_EQ(app.close(), 0);
}

// Traced through two pickings and a close: Tintora writes no file, starts no
// process and connects to nothing but the compositor and the buses; the
// screen cast reaches it through the portal's descriptor.
TEST_F(GnomeE2E, WritesNothingStartsNothingAndEndsWithZero) {
    GnomeSession session;
    session.show_pattern(0, 0, 1024, 768);
    const std::string trace = session.root() + "/trace.txt";
    const std::string wrapper = session.root() + "/traced-tintora";
    std::ofstream(wrapper) << "#!/bin/sh\n" << traced_command(TINTORA_BINARY, trace) << "\n";
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    GnomeTintora app(session, {}, {wrapper});
    ASSERT_TRUE(app.start_picking_and_see_dialog());
    ASSERT_TRUE(app.share(1));
    ASSERT_TRUE(follows_to(session, app, 400, 600));
    app.press_key("s");
    app.click(pick_button);
    ASSERT_TRUE(follows_to(session, app, 401, 600));
    app.press_key("s");
    EXPECT_TRUE(
        waited_for("the sharing indicator to go", [&] { return !session.sharing_indicator(); }));
    EXPECT_EQ(app.close(), 0);

    const TraceFindings found = read_trace(trace);
    ASSERT_TRUE(found.read);
    for (const std::string& path : found.written)
        EXPECT_EQ(path, "/dev/null");
    for (const std::string& kind : found.socket_kinds)
        EXPECT_EQ(kind, "AF_UNIX");
    for (const std::string& path : found.connected) {
        const bool compositor = path.find("/wayland-gnome") != std::string::npos;
        const bool bus = path.find("bus") != std::string::npos;
        // PipeWire names the stream's user: a name-service look-up.
        const bool user_lookup = path == "/var/run/nscd/socket";
        EXPECT_TRUE(compositor || bus || user_lookup) << path;
    }
    EXPECT_TRUE(found.changed.empty()) << found.changed.front();
    EXPECT_TRUE(found.processes.empty()) << found.processes.front();
    EXPECT_EQ(found.programs, 1);
}

TEST_F(GnomeE2E, ReadsTheMonitorThatHoldsThePointer) {
    // Two monitors side by side, one pattern across both.
    GnomeSession session({{{1024, 768}, {800, 600}}});
    const GnomeSession::Rect second = session.monitor(1);
    ASSERT_EQ(second.x, 1024);
    session.show_pattern(0, 0, second.x + second.width, 768);
    GnomeTintora app(session);
    ASSERT_TRUE(app.start_picking_and_see_dialog());
    ASSERT_TRUE(app.share(2));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{1100, 500},
                                                               {600, 700},
                                                               {1023, 599},
                                                               {1024, 599},
                                                               {1824 - 1, 600 - 1},
                                                               {1024, 100},
                                                               {1023, 100},
                                                               {0, 767}}) {
        EXPECT_TRUE(follows_to(session, app, x, y));
    }
    app.press_key("s");
    EXPECT_EQ(app.copy_field(hex_field), hex_of(GnomeSession::pattern_color(0, 767)));
}

}  // namespace
