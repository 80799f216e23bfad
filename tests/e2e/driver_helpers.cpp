#include "e2e/driver_helpers.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "support/waiting.h"

std::optional<double> menu_bar_from_swatch(const std::function<Rgb(int y)>& pixel, int height,
                                           double scale) {
    // A window still being painted (a busy machine puts the image on the
    // screen strip by strip) shows black where nothing is drawn yet; such a
    // run reaches the bottom of the window or is shorter than the swatch.
    const int tall = static_cast<int>(std::lround(105 * scale));
    int top = -1;
    for (int y = 0; y <= height; ++y) {
        const bool black = y < height && pixel(y) == Rgb{0, 0, 0};
        if (black && top < 0) top = y;
        if (black || top < 0) continue;
        const double menu_bar = std::round(top / scale) - 25;
        if (menu_bar > 0 && y < height && std::abs(y - top - tall) <= 2) return menu_bar;
        top = -1;
    }
    return std::nullopt;
}

std::string copy_through_clipboard(const std::function<void(const std::string&)>& put,
                                   const std::function<void()>& copy,
                                   const std::function<std::string()>& read,
                                   const std::function<std::string()>& desktop) {
    // The marker first, so a copy that has not landed yet is never taken
    // for the field's text. A copy is the same however often it is made: one
    // that has not landed in half a minute (keys that a busy desktop gave to
    // no window) is made again.
    const std::string marker = "<nothing copied yet>";
    std::string text;
    for (int attempt = 0; attempt < 3; ++attempt) {
        put(marker);
        copy();
        // A read that fails (a busy clipboard owner, a tool that timed out)
        // gives nothing, which is not an answer either.
        if (eventually(
                [&] {
                    text = read();
                    return text != marker && !text.empty();
                },
                std::chrono::seconds(30))) {
            return text;
        }
    }
    throw std::runtime_error(
        "no copy reached the clipboard in three tries of 30 s; the last read "
        "gave \"" +
        text + "\"" + (desktop ? "; " + desktop() : ""));
}

namespace {
bool black(const Rgb& color) {
    return color == Rgb{0, 0, 0};
}

}  // namespace

std::optional<std::pair<int, int>> find_swatch_corner(const Picture& window, double units) {
    // At a fractional scale an edge of it may fall inside a pixel, which is
    // then blended: the solid part is at least a pixel narrower and lower.
    const int wide = static_cast<int>(140 * units) - 2, high = static_cast<int>(105 * units) - 2;
    for (int y = 0; y + high < window.height; ++y) {
        for (int x = 0; x + wide < window.width; ++x) {
            if (black(window.at(x, y)) && black(window.at(x + wide, y)) &&
                black(window.at(x, y + high)) && black(window.at(x + wide, y + high)) &&
                black(window.at(x + wide / 2, y + high / 2)) &&
                (x == 0 || !black(window.at(x - 1, y + high / 2))) &&
                (y == 0 || !black(window.at(x + wide / 2, y - 1))) &&
                // No bigger black: a window not painted yet is black too.
                x + wide + 3 < window.width && !black(window.at(x + wide + 3, y + high / 2)) &&
                y + high + 3 < window.height && !black(window.at(x + wide / 2, y + high + 3))) {
                return std::pair{x, y};
            }
        }
    }
    return std::nullopt;
}

::testing::AssertionResult swatch_turns(const std::function<Rgb()>& swatch, Rgb color,
                                        std::chrono::milliseconds timeout) {
    std::ostringstream what;
    what << "the swatch to show " << color;
    Rgb last{};
    auto result = waited_for(
        what.str(), [&] { return (last = swatch()) == color; }, timeout);
    if (!result) result << "; it shows " << last;
    return result;
}

std::pair<double, double> settled_controls_corner(
    const std::function<std::optional<WindowFrame>()>& frame,
    const std::function<Picture(int x, int y, int width, int height)>& capture, double pixels,
    double units) {
    std::optional<WindowFrame> last;
    double corner_x = 0, corner_y = 0;
    int repeats = 0;
    const bool settled = eventually(
        [&] {
            const auto now = frame();
            const bool same = now && last && now->x == last->x && now->y == last->y &&
                              now->width == last->width && now->height == last->height;
            last = now;
            if (!same) return false;
            const int left = static_cast<int>(std::lround(now->x * pixels));
            const int top = static_cast<int>(std::lround(now->y * pixels));
            const auto corner =
                find_swatch_corner(capture(left, top, static_cast<int>(now->width * pixels),
                                           static_cast<int>(now->height * pixels)),
                                   pixels * units);
            if (!corner) {
                repeats = 0;
                return false;
            }
            const double x = (left + corner->first) / pixels - now->x - 20 * units;
            const double y = (top + corner->second) / pixels - now->y - 25 * units;
            repeats = x == corner_x && y == corner_y ? repeats + 1 : 0;
            corner_x = x;
            corner_y = y;
            return repeats >= 2;
        },
        std::chrono::seconds(90));
    if (!settled) {
        std::string where = "no window of Tintora's";
        if (last) {
            where = "a window at " + std::to_string(last->x) + "," + std::to_string(last->y) + " " +
                    std::to_string(last->width) + "x" + std::to_string(last->height) +
                    ", with no black swatch found in it";
        }
        throw std::runtime_error("the Tintora window did not settle within 90 s: " + where);
    }
    return {corner_x, corner_y};
}

std::string hex_of(const Rgb& color) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", color.red, color.green, color.blue);
    return hex;
}
