#include "e2e/wayland_driver.h"

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "e2e/driver_helpers.h"

using namespace std::chrono_literals;

namespace {

std::vector<std::string> command(WaylandSession& session, const std::string& log) {
    if (log.empty()) return {TINTORA_BINARY};
    return {"/usr/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", session.installed(TINTORA_BINARY), log};
}

}  // namespace

WaylandTintora::WaylandTintora(WaylandSession& session, std::map<std::string, std::string> env,
                               const std::string& log)
    : session_(session), process_(session.launch(command(session, log), std::move(env))) {
    // The swatch starts black: its top edge tells where the menu bar ends.
    // A busy machine can show a first frame laid out without the menu bar,
    // so the height is taken once two looks agree.
    std::optional<double> seen;
    const bool shown = eventually(
        [&] {
            const auto bar = measure_menu_bar();
            const bool settled = bar && bar == seen;
            seen = bar;
            return settled;
        },
        60s);
    if (!shown) throw std::runtime_error("the Tintora window did not appear within 60 s");
    menu_bar_ = *seen;
}

std::optional<double> WaylandTintora::measure_menu_bar() const {
    const Picture window = session_.capture(0, 0, 200, 200);
    const double scale = session_.output(0).scale;
    const int column = static_cast<int>(std::lround(90 * scale));
    return menu_bar_from_swatch([&](int y) { return window.at(column, y); }, window.height, scale);
}

void WaylandTintora::click(const double (&place)[2]) {
    session_.move_pointer(place[0], place[1] + menu_bar_);
    session_.click();
}

Rgb WaylandTintora::swatch() const {
    return pixel_at(spot::swatch);
}

Rgb WaylandTintora::pixel_at(const double (&place)[2]) const {
    return session_
        .capture(static_cast<int>(place[0]), static_cast<int>(place[1] + menu_bar_), 1, 1)
        .at(0, 0);
}

std::string WaylandTintora::copy_field(const double (&place)[2]) {
    return copy_through_clipboard(
        [&](const std::string& marker) { session_.run("wl-copy '" + marker + "'"); },
        [&] {
            click(place);
            session_.run("wtype -s 100 -M ctrl a c -m ctrl");
        },
        [&] { return session_.run("wl-paste -n 2>/dev/null"); });
}

::testing::AssertionResult WaylandTintora::start_picking() {
    const Rgb before = swatch();
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A press that was lost may have gone where the button was before
        // the window's layout settled.
        if (attempt > 0) {
            if (const auto bar = measure_menu_bar()) menu_bar_ = *bar;
        }
        click(spot::pick_button);
        if (eventually([&] { return swatch() != before; }, 30s)) {
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure()
           << "the swatch never followed the pointer after three presses of Start Picking; it "
              "shows "
           << swatch();
}

::testing::AssertionResult WaylandTintora::overlay_gone() {
    // The seat's focus is 0 while a layer surface holds the keyboard.
    return waited_for("the overlay to go and the window to have the keyboard again", [&] {
        const std::string seats = session_.run("swaymsg -t get_seats");
        return seats.find("\"focus\": 0,") == std::string::npos &&
               seats.find("\"focus\"") != std::string::npos;
    });
}

namespace {

std::filesystem::path pattern_path(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "-pattern.ppm");
}

// An image file for an output's background in which every pixel has its own
// color, none of them grey.
std::filesystem::path write_pattern(const std::string& name, int width, int height) {
    const auto path = pattern_path(name);
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb color = pattern_color(x, y);
            out.put(static_cast<char>(color.red));
            out.put(static_cast<char>(color.green));
            out.put(static_cast<char>(color.blue));
        }
    }
    return path;
}

WaylandSessionOptions with_pattern(const PatternLayout& layout) {
    const WaylandOutput& target = layout.outputs[layout.sampled];
    return {layout.outputs, write_pattern(layout.name, target.width, target.height).string()};
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const PatternLayout& layout) {
    return out << layout.name;
}

std::vector<PatternLayout> pattern_layouts() {
    return {
        PatternLayout{"scale1", {{1024, 768, 1.0}}, 0},
        // Large enough for the window and a loupe beside the pointer below it.
        PatternLayout{"scale2", {{1600, 1200, 2.0}}, 0},
        PatternLayout{"scale1_5", {{1200, 900, 1.5}}, 0},
        // Where wlroots' rounding leaves the last pixels out of the smallest
        // captures.
        PatternLayout{"scale1_25", {{1000, 750, 1.25}}, 0},
        // The second output's left edge meets the first.
        PatternLayout{"second_output", {{800, 600, 1.0}, {960, 720, 1.5}}, 1},
        // Where only a box whose edges are multiples of 4 logical pixels
        // falls on whole pixels.
        PatternLayout{"scale1_75", {{1400, 1050, 1.75}}, 0},
        // A size that the scale does not divide: the compositor rounds the
        // logical size it tells, so the scale is found from both sizes, and
        // the last column lies in a logical pixel of its own.
        PatternLayout{"scale1_5_uneven", {{1280, 720, 1.5}}, 0},
    };
}

PatternedSession::PatternedSession(const PatternLayout& layout)
    : session(with_pattern(layout)),
      target(layout.outputs[layout.sampled]),
      place(session.output(layout.sampled)) {
    // The session shows it by now.
    std::filesystem::remove(pattern_path(layout.name));
}
