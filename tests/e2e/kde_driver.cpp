/*
 * Drives the real tintora binary on a KDE session as a user would. The constructor waits for the
 * window to settle and keeps the controls area's corner relative to the frame; every later spot is
 * that corner plus the spot, added to the window's current frame. Keys go only once the window is
 * active, fields are read by select-all and copy through the clipboard, and the share dialog is
 * accepted or declined through the session.
 */
#include "e2e/kde_driver.h"

#include <linux/input-event-codes.h>

#include <cmath>
#include <stdexcept>
#include <tuple>

#include "e2e/driver_helpers.h"

using namespace std::chrono_literals;

namespace {

const char* window_title = "Tintora - V1.1";

}  // namespace

KdeTintora::KdeTintora(KdeSession& session, std::map<std::string, std::string> env)
    : session_(session), process_(session.launch({TINTORA_BINARY}, std::move(env))) {
    // Window units count as desktop units here (the 1.0), so the session's scale alone turns
    // desktop units into captured pixels.
    std::tie(corner_x_, corner_y_) = settled_controls_corner(
        [&]() -> std::optional<WindowFrame> {
            const auto frame = session_.window(window_title);
            if (!frame) return std::nullopt;
            return WindowFrame{frame->x, frame->y, frame->width, frame->height};
        },
        [&](int x, int y, int width, int height) { return session_.capture(x, y, width, height); },
        session.scale(), 1.0);
}

KdeTintora::Point KdeTintora::at(const double (&spot)[2]) const {
    // The frame is looked up on each call, so a window moved since the constructor still gets the
    // right spot.
    const auto frame = session_.window(window_title);
    if (!frame) throw std::runtime_error("the Tintora window is gone");
    // Spots are added unscaled, matching the 1.0 given to settled_controls_corner.
    return {frame->x + corner_x_ + spot[0], frame->y + corner_y_ + spot[1]};
}

void KdeTintora::click(const double (&spot)[2]) const {
    const Point point = at(spot);
    session_.tap(point.x, point.y);
}

Rgb KdeTintora::swatch() const {
    const Point point = at(spot::swatch);
    // at() gives desktop units but capture takes physical pixels: a swatch spot at 100, 50 at
    // scale 2 reads pixel 200, 100.
    const double pixels = session_.scale();
    return session_
        .capture(static_cast<int>(point.x * pixels), static_cast<int>(point.y * pixels), 1, 1)
        .at(0, 0);
}

::testing::AssertionResult KdeTintora::swatch_becomes(Rgb color) const {
    return swatch_turns([&] { return swatch(); }, color, std::chrono::seconds(30));
}

::testing::AssertionResult KdeTintora::is_active() const {
    return waited_for("the Tintora window to be the active one", [&] {
        const auto active = session_.active_window();
        // rfind at position 0 is a prefix test, so any title that begins with the window title
        // counts as active.
        return active.rfind(window_title, 0) == 0;
    });
}

void KdeTintora::press_key(unsigned code, bool control) const {
    if (!is_active()) throw std::runtime_error("the Tintora window never became active");
    session_.press_key(code, control);
}

std::string KdeTintora::copy_field(const double (&spot)[2]) const {
    return copy_through_clipboard(
        [&](const std::string& marker) { session_.set_clipboard(marker); },
        [&] {
            click(spot);
            press_key(KEY_A, true);
            press_key(KEY_C, true);
        },
        [&] { return session_.clipboard(); });
}

::testing::AssertionResult KdeTintora::start_picking_and_see_dialog() const {
    // A press that a busy machine lost is made again, three presses in all.
    for (int attempt = 0; attempt < 3; ++attempt) {
        click(spot::pick_button);
        if (eventually([&] { return session_.window(share_dialog_title).has_value(); })) {
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure()
           << "no share dialog showed after three presses of Start Picking, 30 s each";
}

::testing::AssertionResult KdeTintora::share() const {
    if (session_.share_screen()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the share dialog stayed after choosing the screen";
}

::testing::AssertionResult KdeTintora::decline_sharing() const {
    if (session_.decline_sharing()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the share dialog stayed after presses of Cancel";
}

std::optional<int> KdeTintora::close() {
    // Closes the window as its close button does, then waits up to 60 s for the exit code.
    session_.close_window(window_title);
    return process_.wait(60s);
}
