#include "e2e/gnome_driver.h"

#include <cmath>
#include <stdexcept>
#include <tuple>

#include "e2e/driver_helpers.h"

using namespace std::chrono_literals;

namespace {

const char* window_title = "Tintora - V1.1";

// The share dialog of xdg-desktop-portal-gnome 43, in its own units from its
// frame's top-left corner: the first monitor's row, the height of a row, and
// the Share and Cancel buttons of its header bar.
constexpr double first_monitor[] = {259, 176};
constexpr double monitor_row = 54;
constexpr double share_button[] = {472, 22};
constexpr double cancel_button[] = {50, 22};
// Left of a monitor row's name, inside the row.
constexpr double row_edge = 36;

bool is_white(const Rgb& color) {
    return color.red >= 245 && color.green >= 245 && color.blue >= 245;
}

}  // namespace

GnomeTintora::GnomeTintora(GnomeSession& session, std::map<std::string, std::string> env,
                           std::vector<std::string> argv)
    : session_(session), process_(session.launch(argv, std::move(env))) {
    units_ = session.scale() / session.stage_scale();
    // A new window may stand elsewhere for a moment before the shell
    // places it.
    std::tie(corner_x_, corner_y_) = settled_controls_corner(
        [&]() -> std::optional<WindowFrame> {
            const auto frame = session_.window(window_title);
            if (!frame) return std::nullopt;
            return WindowFrame{frame->x, frame->y, frame->width, frame->height};
        },
        [&](int x, int y, int width, int height) { return session_.capture(x, y, width, height); },
        session.stage_scale(), units_);
}

GnomeTintora::Point GnomeTintora::at(const double (&spot)[2]) const {
    const auto frame = session_.window(window_title);
    if (!frame) throw std::runtime_error("the Tintora window is gone");
    return {frame->x + corner_x_ + spot[0] * units_, frame->y + corner_y_ + spot[1] * units_};
}

void GnomeTintora::click(const double (&spot)[2]) const {
    const Point point = at(spot);
    session_.move_pointer(point.x - 3, point.y);
    session_.move_pointer(point.x, point.y);
    session_.click();
}

Rgb GnomeTintora::swatch() const {
    const Point point = at(spot::swatch);
    const double pixels = session_.stage_scale();
    return session_
        .capture(static_cast<int>(point.x * pixels), static_cast<int>(point.y * pixels), 1, 1)
        .at(0, 0);
}

::testing::AssertionResult GnomeTintora::swatch_becomes(Rgb color) const {
    return swatch_turns([&] { return swatch(); }, color, std::chrono::seconds(30));
}

::testing::AssertionResult GnomeTintora::is_active() const {
    return waited_for("the Tintora window to be the active one", [&] {
        return session_.eval("const w = global.display.focus_window; w ? w.get_title() : ''")
                   .rfind(window_title, 0) == 0;
    });
}

void GnomeTintora::press_key(const std::string& name, bool control) const {
    if (!is_active()) throw std::runtime_error("the Tintora window never became active");
    session_.press_key(name, control);
}

std::string GnomeTintora::copy_field(const double (&spot)[2]) const {
    return copy_through_clipboard(
        [&](const std::string& marker) { session_.set_clipboard(marker); },
        [&] {
            click(spot);
            press_key("a", true);
            press_key("c", true);
        },
        [&] { return session_.clipboard(); });
}

::testing::AssertionResult GnomeTintora::start_picking_and_see_dialog() const {
    // A press that a busy machine lost is made again; a second press while
    // picking changes nothing.
    for (int attempt = 0; attempt < 3; ++attempt) {
        click(spot::pick_button);
        if (eventually([&] { return session_.window(share_dialog).has_value(); })) {
            return ::testing::AssertionSuccess();
        }
    }
    const Point pressed = at(spot::pick_button);
    std::string titles;
    for (const std::string& title : session_.window_titles())
        titles += " \"" + title + "\"";
    return ::testing::AssertionFailure()
           << "no share dialog showed after three presses of Start Picking at " << pressed.x << ", "
           << pressed.y << ", 30 s each; the windows:" << titles
           << (session_.picker_color() ? "; the shell's one-shot picker is open" : "");
}

Rgb GnomeTintora::dialog_pixel(double x, double y) const {
    const auto frame = session_.window(share_dialog);
    if (!frame) return {};
    const double pixels = session_.stage_scale();
    return session_
        .capture(static_cast<int>((frame->x + x * units_) * pixels),
                 static_cast<int>((frame->y + y * units_) * pixels), 1, 1)
        .at(0, 0);
}

::testing::AssertionResult GnomeTintora::click_in_dialog(double x, double y) const {
    // The dialog, like any new window, may be placed a moment after it
    // shows; the pointer goes near first, then onto the spot.
    std::optional<GnomeSession::Rect> frame, last;
    if (!eventually([&] {
            last = frame;
            frame = session_.window(share_dialog);
            // It is first mapped empty at the corner, then sized and placed.
            return frame && last && frame->width > 0 && frame->x == last->x &&
                   frame->y == last->y && frame->width == last->width;
        })) {
        return ::testing::AssertionFailure() << "the share dialog never settled";
    }
    const double units = units_;
    session_.move_pointer(frame->x + x * units - 3, frame->y + y * units);
    session_.move_pointer(frame->x + x * units, frame->y + y * units);
    session_.click();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GnomeTintora::share(int monitors) const {
    // A click that a busy desktop lost is made again, but a row's click
    // toggles it: each row is clicked until it shows as chosen (grey, where
    // a row not chosen is white), then Share until the dialog goes.
    for (int row = 0; row < monitors; ++row) {
        const double y = first_monitor[1] + row * monitor_row;
        const bool chosen = eventually([&] {
            if (!click_in_dialog(first_monitor[0], y)) return false;
            return eventually([&] { return !is_white(dialog_pixel(row_edge, y)); },
                              std::chrono::seconds(5));
        });
        if (!chosen) {
            return ::testing::AssertionFailure()
                   << "monitor row " << row << " of the share dialog never showed as chosen";
        }
    }
    return press_until_dialog_goes(share_button, "Share");
}

::testing::AssertionResult GnomeTintora::decline_sharing() const {
    return press_until_dialog_goes(cancel_button, "Cancel");
}

::testing::AssertionResult GnomeTintora::press_until_dialog_goes(const double (&button)[2],
                                                                 const char* name) const {
    const bool gone = eventually([&] {
        if (!session_.window(share_dialog)) return true;
        click_in_dialog(button[0], button[1]);
        return eventually([&] { return !session_.window(share_dialog); }, std::chrono::seconds(5));
    });
    if (gone) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the share dialog stayed after presses of " << name;
}

std::optional<int> GnomeTintora::close() {
    session_.close_window(window_title);
    return process_.wait(60s);
}
