#include "e2e/wayland_driver.h"

#include <cmath>
#include <stdexcept>
#include <thread>

#include "e2e/driver_helpers.h"

using namespace std::chrono_literals;

WaylandTintora::WaylandTintora(WaylandSession& session, std::map<std::string, std::string> env)
    : session_(session), process_(session.launch({TINTORA_BINARY}, std::move(env))) {
    // The swatch starts black: its top edge tells where the menu bar ends.
    const bool shown = eventually(
        [&] {
            const Picture window = session_.capture(0, 0, 200, 200);
            const double scale = session_.output(0).scale;
            const int column = static_cast<int>(std::lround(90 * scale));
            const auto bar = menu_bar_from_swatch([&](int y) { return window.at(column, y); },
                                                  window.height, scale);
            if (bar) menu_bar_ = *bar;
            return bar.has_value();
        },
        60s);
    if (!shown) throw std::runtime_error("the Tintora window did not appear within 60 s");
}

void WaylandTintora::click(const double (&place)[2]) {
    session_.move_pointer(place[0], place[1] + menu_bar_);
    session_.click();
    std::this_thread::sleep_for(150ms);
}

Rgb WaylandTintora::swatch() const {
    return session_
        .capture(static_cast<int>(spot::swatch[0]), static_cast<int>(spot::swatch[1] + menu_bar_),
                 1, 1)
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

void WaylandTintora::start_picking() {
    click(spot::pick_button);
    // Time for the overlay to come up before the pointer moves over it.
    std::this_thread::sleep_for(200ms);
}

bool WaylandTintora::start_picking(const std::function<bool()>& sampling) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        start_picking();
        if (eventually(sampling, 6s)) return true;
    }
    return false;
}
