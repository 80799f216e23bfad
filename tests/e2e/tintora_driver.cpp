#include "e2e/tintora_driver.h"

#include <cmath>
#include <stdexcept>
#include <thread>

Tintora::Tintora(XSession& session_, std::map<std::string, std::string> env, double scale_,
                 const std::string& binary)
    : session(session_), scale(scale_) {
    process = session.launch({binary}, std::move(env));
    std::optional<xcb_window_t> found;
    if (!eventually([&] { return (found = session.find_window("Tintora - V1.1")).has_value(); },
                    std::chrono::seconds(20))) {
        const std::optional<int> ended = process.wait(std::chrono::milliseconds(0));
        throw std::runtime_error("the Tintora window did not appear on " + session.display() +
                                 (ended ? "; the program ended with code " + std::to_string(*ended)
                                        : "; the program is still running"));
    }
    window = *found;
    // The window manager may still be placing the window: wait for it to rest.
    XSession::Rect last{-1, -1, -1, -1};
    int steady = 0;
    eventually([&] {
        const XSession::Rect now = session.geometry(window);
        steady = (now.x == last.x && now.y == last.y && now.width == last.width) ? steady + 1 : 0;
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        return steady >= 3;
    });
    // The swatch starts black: its top edge tells where the menu bar ends.
    const bool placed = eventually([&] {
        inner = session.geometry(window);
        const int column = inner.x + static_cast<int>(std::lround(90 * scale));
        const int needed = static_cast<int>(20 * scale);
        int run = 0;
        for (int y = inner.y; y < inner.y + inner.height; ++y) {
            run = session.pixel(column, y) == Rgb{0, 0, 0} ? run + 1 : 0;
            if (run == needed) {
                const int top = y - needed + 1 - inner.y;
                menu_bar = static_cast<int>(std::lround(top / scale)) - 25;
                return menu_bar > 0;
            }
        }
        return false;
    });
    if (!placed) throw std::runtime_error("the swatch was not found");
}

Tintora::Point Tintora::at(double x, double y) const {
    return {inner.x + static_cast<int>(std::lround(x * scale)),
            inner.y + static_cast<int>(std::lround((y + menu_bar) * scale))};
}

void Tintora::move_to(double x, double y) const {
    const Point p = at(x, y);
    session.xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
}

void Tintora::click(double x, double y) const {
    move_to(x, y);
    session.xdotool("click 1");
    settle();
}

Rgb Tintora::swatch() const {
    const Point p = at(spot::swatch[0], spot::swatch[1]);
    return session.pixel(p.x, p.y);
}

std::string Tintora::copy_field(double x, double y) const {
    // A marker on the clipboard first, so a copy that has not landed yet is
    // never mistaken for the field's text.
    const std::string marker = "<nothing copied yet>";
    session.run("printf '%s' '" + marker + "' | xclip -selection clipboard -i >/dev/null 2>&1");
    click(x, y);
    key("ctrl+a ctrl+c");
    std::string text = marker;
    const bool copied = eventually(
        [&] {
            text = session.run("timeout 5 xclip -o -selection clipboard");
            return text != marker;
        },
        std::chrono::milliseconds(2500));
    // An empty field has nothing to select, so nothing is copied.
    return copied ? text : std::string();
}

void Tintora::type(const std::string& text) const {
    session.xdotool("type --delay 30 '" + text + "'");
    settle();
}

void Tintora::key(const std::string& keys) const {
    session.xdotool("key --delay 30 " + keys);
    settle();
}

std::optional<int> Tintora::close_by_window_manager() {
    // Alt+F4 goes to the window that has the focus; under load the window
    // manager may hand it over a moment after the activation request.
    std::optional<int> code;
    for (int attempt = 0; attempt < 3 && !code; ++attempt) {
        session.xdotool("windowactivate --sync " + std::to_string(window));
        key("alt+F4");
        code = process.wait(std::chrono::seconds(5));
    }
    return code;
}

void Tintora::settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
}
