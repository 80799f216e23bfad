// `tintora --pick` on a headless wlroots compositor (sway): the overlay takes
// the click and the keys, the arrows move the pointer through the virtual
// pointer, and the printed color is the physical pixel under it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include "e2e/pick_driver.h"
#include "e2e/wayland_driver.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A pick on the session, run as the session's user; ready once its loupe
// shows beside the pointer, which stands at logical `x`, `y`.
class WaylandPick {
  public:
    // Gives each run its own folder with every permission set, so the session's user can use it,
    // then starts the pick and waits until the 150-pixel square beside the pointer differs from
    // how it looked before. A run that has already ended also counts as ready, so the test moves
    // on to finish() and reports the run's result rather than a timeout.
    WaylandPick(WaylandSession& session, const std::vector<std::string>& arguments, double x,
                double y)
        : session_(session), folder_(fs::path(session.root()) / ("pick" + std::to_string(++runs))) {
        fs::create_directories(folder_);
        fs::permissions(folder_, fs::perms::all);
        // The session copies the binary where its user can run it.
        session.launch({TINTORA_BINARY, "--version"}).wait(60s);
        const std::string binary =
            session.root() + "/bin/" + fs::path(TINTORA_BINARY).filename().string();
        // Taken before the pick starts. Afterwards, the loupe drawn beside the pointer is the only
        // thing expected to change this square.
        const Picture before = session.capture(static_cast<int>(x), static_cast<int>(y), 150, 150);
        run_.emplace(
            binary, arguments,
            [&](const std::vector<std::string>& argv) { return session.launch(argv); }, folder_);
        ready = waited_for("the loupe to show beside the pointer", [&] {
            return !run_->running() ||
                   session.capture(static_cast<int>(x), static_cast<int>(y), 150, 150).pixels !=
                       before.pixels;
        });
    }
    PickResult finish() { return run_->finish(); }
    ::testing::AssertionResult ready = ::testing::AssertionFailure();

  private:
    // Shared by every instance, so the folders are named pick1, pick2 and so on in order. Each run
    // in the test binary gets a folder of its own, even when several runs share one session.
    static inline int runs = 0;
    WaylandSession& session_;
    fs::path folder_;
    std::optional<PickRun> run_;
};

// The pointer rests on the session's #1A2B3C background (26, 43, 60). A click or Return takes the
// pixel and exits 0, printing it in the requested format or in upper-case hex by default. Escape
// or the secondary button exits 1 and prints nothing.
TEST(WaylandPickE2E, AClickTakesThePixelAndEscapeOrTheSecondaryButtonCancel) {
    WaylandSession session;
    session.move_pointer(400, 300);
    {
        WaylandPick pick(session, {"--pick", "--format", "rgb"}, 400, 300);
        ASSERT_TRUE(pick.ready);
        session.click();
        const PickResult result = pick.finish();
        EXPECT_EQ(result.code, 0) << result;
        EXPECT_EQ(result.out, "rgb(26, 43, 60)\n") << result;
    }
    {
        WaylandPick pick(session, {"--pick"}, 400, 300);
        ASSERT_TRUE(pick.ready);
        session.key("Return");
        const PickResult result = pick.finish();
        EXPECT_EQ(result.code, 0) << result;
        EXPECT_EQ(result.out, "#1A2B3C\n") << result;
    }
    for (const bool by_key : {true, false}) {
        WaylandPick pick(session, {"-p"}, 400, 300);
        ASSERT_TRUE(pick.ready);
        if (by_key) {
            session.key("Escape");
        } else {
            // Passing true clicks with the secondary button instead of the primary one.
            session.click(true);
        }
        const PickResult result = pick.finish();
        EXPECT_EQ(result.code, 1) << (by_key ? "Escape: " : "secondary button: ") << result;
        EXPECT_EQ(result.out, "") << result;
    }
    // Nothing the picks were over saw the clicks: no window was made.
    EXPECT_EQ(session.run("swaymsg -t get_tree | grep -c '\"app_id\"' || true"), "0\n");
}

// The color is still on the clipboard after finish() has returned, so it outlives the process that
// copied it. The test then waits for another owner's copy to replace it, instead of reading the
// clipboard at once.
TEST(WaylandPickE2E, CopyLeavesTheColorOnTheClipboardAfterTintoraHasEnded) {
    WaylandSession session;
    session.move_pointer(500, 400);
    WaylandPick pick(session, {"--pick", "--copy", "--format", "hex-lower"}, 500, 400);
    ASSERT_TRUE(pick.ready);
    session.click();
    const PickResult result = pick.finish();
    EXPECT_EQ(result.code, 0) << result;
    EXPECT_EQ(result.out, "#1a2b3c\n") << result;
    EXPECT_EQ(session.run("wl-paste -n"), "#1a2b3c");
    // Another copy takes the clipboard over.
    session.run("wl-copy other");
    EXPECT_TRUE(waited_for("the clipboard to hold the other copy",
                           [&] { return session.run("wl-paste -n") == "other"; }));
}

class WaylandPickArrows : public PatternTest {};

// The truth is captured before the pick, so neither the loupe nor the overlay is in it. The
// pointer sits a quarter of the way into physical pixel (width/3, height/3). A plain arrow moves
// it one physical pixel and a modified arrow ten. So x goes +1 +10 −1 −1 = +9 and y goes +1 −10 =
// −9, and the printed pixel should be the one at (px+9, py−9).
TEST_P(WaylandPickArrows, MoveThePointerByOnePhysicalPixel) {
    const Picture truth = session.capture_output(layout.sampled);
    const int px = target.width / 3, py = target.height / 3;
    const double x = place.x + (px + inside_pixel) / place.scale;
    const double y = place.y + (py + inside_pixel) / place.scale;
    session.move_pointer(x, y);
    WaylandPick pick(session, {"--pick", "--format", "{r} {g} {b}"}, x, y);
    ASSERT_TRUE(pick.ready);
    // Right 1 + 10, down 1, left 1 + 1, up 10: ends 9 right and 9 up.
    session.key("Right");
    session.key("Right", true);
    session.key("Down");
    session.key("Left");
    session.key("Left");
    session.key("Up", true);
    session.key("Return");
    const PickResult result = pick.finish();
    const Rgb expected = truth.at(px + 9, py - 9);
    EXPECT_EQ(result.code, 0) << result;
    EXPECT_EQ(result.out, std::to_string(expected.red) + " " + std::to_string(expected.green) +
                              " " + std::to_string(expected.blue) + "\n")
        << result;
}

// Runs only on one whole scale and one fractional scale from the pattern layouts, selected by
// name.
INSTANTIATE_TEST_SUITE_P(Outputs, WaylandPickArrows, ::testing::ValuesIn([] {
                             std::vector<PatternLayout> layouts;
                             for (const PatternLayout& layout : pattern_layouts()) {
                                 if (std::string(layout.name) == "scale1" ||
                                     std::string(layout.name) == "scale1_5") {
                                     layouts.push_back(layout);
                                 }
                             }
                             return layouts;
                         }()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
