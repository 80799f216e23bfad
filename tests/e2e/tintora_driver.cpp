/*
 * Drives the real program, native or under Wine, on an X session for the end-to-end tests. The
 * constructor launches it and waits for its titled window. For the native build it also waits for
 * the window to be centred. It then waits for the window to rest with the black swatch showing how
 * tall the menu bar is, and finally for the window to become active. Every later pointer action
 * goes through at(), which maps control-area coordinates through that measured menu bar and the
 * scale onto screen pixels. Keyboard input first waits for the window to be active, fields are
 * read back through the clipboard, and destruction kills the process and stops Wine when it was
 * used.
 */
#include "e2e/tintora_driver.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "e2e/driver_helpers.h"
#include "support/wine.h"

namespace {

using namespace std::chrono_literals;

std::string position(int x, int y) {
    return std::to_string(x) + " " + std::to_string(y);
}

// xdotool prints the active window's id in decimal; empty output means no active window and is
// caught before stoul, which would throw on an empty string.
bool is_active(const XSession& session, xcb_window_t window) {
    const std::string active = session.run("xdotool getactivewindow 2>/dev/null");
    return !active.empty() && std::stoul(active) == window;
}

// Where keys go now, for a wait that gives up.
std::string input_target(const XSession& session) {
    // Both are named because the active window and the input focus can differ, and either may
    // explain lost keys.
    const std::string active = session.run("xdotool getactivewindow getwindowname 2>/dev/null");
    const std::string focus = session.run("xdotool getwindowfocus getwindowname 2>/dev/null");
    const auto named = [](std::string name) {
        // Command output ends in a newline, which is trimmed so the name can be quoted; a name
        // left empty is reported as "no window".
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
        return name.empty() ? std::string("no window") : "\"" + name + "\"";
    };
    return "the active window is " + named(active) + ", the input focus is on " + named(focus);
}

}  // namespace

// Throws rather than returning false, so keys are never typed into another window; the message
// says where input would go instead.
void wait_until_active(const Tintora& app) {
    if (!eventually([&] { return is_active(app.session, app.window); })) {
        throw std::runtime_error("the Tintora window never became the active one again; " +
                                 input_target(app.session));
    }
}

// An empty list when the build has no Windows binary, so suites built from this list get no
// Windows cases.
std::vector<Program> windows_programs() {
    const std::string exe = TINTORA_WINDOWS_BINARY;
    if (exe.empty()) return {};
    return {{"windows", exe, true, "Color"}};
}

const Program& linux_program() {
    static const Program program{"linux", TINTORA_BINARY, false, "Select Color"};
    return program;
}

std::ostream& operator<<(std::ostream& out, const Program& program) {
    return out << program.name;
}

Tintora::Tintora(XSession& session_, const Program& program_,
                 std::map<std::string, std::string> env, double scale_)
    : session(session_), program(program_), scale(scale_) {
    process = program.under_wine ? launch_under_wine(session, program.path, {}, std::move(env))
                                 : session.launch({program.path}, std::move(env));
    std::optional<xcb_window_t> found;
    // A cold start of Wine on a loaded machine takes seconds.
    if (!eventually([&] { return (found = session.find_window("Tintora - V1.1")).has_value(); },
                    60s)) {
        // A zero wait only checks whether the program has already ended, so the error can tell a
        // crash from a slow start.
        const std::optional<int> ended = process.wait(0ms);
        throw std::runtime_error("the Tintora window did not appear on " + session.display() +
                                 (ended ? "; the program ended with code " + std::to_string(*ended)
                                        : "; the program is still running"));
    }
    window = *found;
    // Every click is placed from where the window stands; on a busy machine
    // the Linux program's move to the centre, made once the window manager
    // has framed the window, comes after the window first shows. (A scaled
    // window is centred in the toolkit's own units: a pixel either way.)
    // tintora.exe places its window once, before showing it, by Windows'
    // own frame, which is not the window manager's.
    std::string away;
    // off_centre returns an empty string once centred, so after a timeout away still holds the
    // last mismatch for the message.
    if (!program.under_wine &&
        !eventually([&] { return (away = off_centre(session, window, 1)).empty(); }, 60s)) {
        throw std::runtime_error("the window was never centred on the primary screen: " + away);
    }
    // The window manager may still be placing the window: wait for it to
    // rest, and for the swatch, black at start, to show where the menu bar
    // ends.
    XSession::Rect last{-1, -1, -1, -1};
    const bool placed = eventually(
        [&] {
            const XSession::Rect area = inner();
            // The first poll always fails because last starts at -1; the window counts as resting
            // once two polls in a row see the same x, y and width (height is not compared).
            const bool resting = area.x == last.x && area.y == last.y && area.width == last.width;
            last = area;
            if (!resting) return false;
            // The swatch's x in control-area units, scaled: at scale 1.5 the column is 135 pixels
            // right of the window's left edge.
            const int column = area.x + static_cast<int>(std::lround(90 * scale));
            const auto found_bar = menu_bar_from_swatch(
                [&](int y) { return session.pixel(column, area.y + y); }, area.height, scale);
            // menu_bar must be set before any click or swatch read, because at() adds it to every
            // y.
            if (found_bar) menu_bar = *found_bar;
            return found_bar.has_value();
        },
        60s);
    if (!placed) throw std::runtime_error("the window never came to rest showing a black swatch");
    // Input goes where the window manager puts the focus: on the window.
    const bool focused = eventually(
        [&] {
            // The activation request is repeated on each poll, since the window manager may defer
            // or drop it.
            session.xdotool("windowactivate " + std::to_string(window));
            return is_active(session, window);
        },
        60s);
    if (!focused) throw std::runtime_error("the window never became the active one");
}

Tintora::~Tintora() {
    process.kill();
    if (program.under_wine) stop_wine();
}

XSession::Rect Tintora::inner() const {
    return session.geometry(window);
}

std::string off_centre(const XSession& session, xcb_window_t window, int slack) {
    const XSession::Rect area = session.geometry(window);
    const std::string here = "it is at " + std::to_string(area.x) + "," + std::to_string(area.y);
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    const std::vector<std::uint32_t> frame = session.cardinals(window, "_NET_FRAME_EXTENTS");
    if (frame.size() != 4) return here + ", with no frame around it";
    const XSession::Rect screen = session.primary();
    // Example: a 400x300 window with frame 2,2,24,2 on a 1024x768 screen at 0,0 is 404x326
    // outside, so centred it sits at 312,245 (integer division truncates).
    const int outer_width = area.width + static_cast<int>(frame[0] + frame[1]);
    const int outer_height = area.height + static_cast<int>(frame[2] + frame[3]);
    const int x = screen.x + (screen.width - outer_width) / 2 + static_cast<int>(frame[0]);
    const int y = screen.y + (screen.height - outer_height) / 2 + static_cast<int>(frame[2]);
    // slack allows a pixel either way for a scaled window centred in the toolkit's own units.
    if (std::abs(area.x - x) <= slack && std::abs(area.y - y) <= slack) return "";
    return here + ", centred it would be at " + std::to_string(x) + "," + std::to_string(y);
}

Tintora::Point Tintora::at(double x, double y) const {
    const XSession::Rect inner = this->inner();
    // The menu bar is added in control-area units before scaling: swatch 90,77 with menu_bar 20 at
    // scale 2 lands 180,194 from the window's corner.
    return {inner.x + static_cast<int>(std::lround(x * scale)),
            inner.y + static_cast<int>(std::lround((y + menu_bar) * scale))};
}

void Tintora::move_to(double x, double y) const {
    const Point p = at(x, y);
    session.xdotool("mousemove " + position(p.x, p.y));
}

void Tintora::click(double x, double y) const {
    move_to(x, y);
    session.xdotool("click 1");
}

void Tintora::type(const std::string& text) const {
    wait_until_active(*this);
    session.xdotool("type --delay 30 '" + text + "'");
}

void Tintora::key(const std::string& keys) const {
    wait_until_active(*this);
    session.xdotool("key --delay 30 " + keys);
}

void Tintora::key_in(const std::string& title, const std::string& keys) const {
    // Checks only a title prefix of whatever window is active, for dialogs that are not the main
    // window, so wait_until_active is not used here.
    if (!eventually([&] {
            return session.run("xdotool getactivewindow getwindowname 2>/dev/null")
                .starts_with(title);
        })) {
        throw std::runtime_error("the window \"" + title + "\" never became the active one");
    }
    session.xdotool("key --delay 30 " + keys);
}

Rgb Tintora::swatch() const {
    const Point p = at(spot::swatch[0], spot::swatch[1]);
    return session.pixel(p.x, p.y);
}

::testing::AssertionResult Tintora::swatch_becomes(Rgb color,
                                                   std::chrono::milliseconds timeout) const {
    return swatch_turns([&] { return swatch(); }, color, timeout);
}

std::string Tintora::copy_field(const double (&spot)[2]) const {
    // copy_through_clipboard is given four steps: put a marker in the clipboard, select and copy
    // the field, read the clipboard back, and describe the input focus for its error.
    return copy_through_clipboard(
        [&](const std::string& marker) {
            session.run("printf '%s' '" + marker +
                        "' | xclip -selection clipboard -i >/dev/null 2>&1");
        },
        [&] {
            click(spot[0], spot[1]);
            key("ctrl+a ctrl+c");
        },
        [&] { return session.run("timeout 20 xclip -o -selection clipboard 2>/dev/null"); },
        [&] { return input_target(session); });
}

void Tintora::choose_menu_item(double menu_x, int item) const {
    // Half the bar height above the control area, which after at() adds menu_bar lands in the
    // middle of the menu bar.
    const Point title = at(menu_x, -menu_bar / 2);
    // 8 units into the controls and 10 right of the title, a spot an open menu covers but the bar
    // itself does not.
    const Point below = at(menu_x + 10, 8);
    // The menu opens over the controls below its title: wait until a window
    // other than ours covers that spot.
    const xcb_window_t ours = session.top_level_of(window);
    const auto menu_open = [&] { return session.top_level_at(below.x, below.y) != ours; };
    session.xdotool("mousemove " + position(title.x, title.y) + " click 1");
    if (!eventually(menu_open, 30s)) throw std::runtime_error("the menu did not open");
    std::string keys;
    // Item 0 sends Return alone; item n presses Down n times first.
    for (int i = 0; i < item; ++i)
        keys += " Down";
    key(keys + " Return");
}

::testing::AssertionResult Tintora::window_appears(const std::string& title) const {
    return waited_for(
        "a window titled \"" + title + "\"", [&] { return session.find_window(title).has_value(); },
        60s);
}

::testing::AssertionResult Tintora::window_goes(const std::string& title) const {
    return waited_for(
        "no window titled \"" + title + "\"",
        [&] { return !session.find_window(title).has_value(); }, 60s);
}

std::optional<int> Tintora::close_by_window_manager() {
    // Alt+F4 goes to the window that has the focus; under load the window
    // manager may hand it over a moment after the activation request.
    std::optional<int> code;
    // At most three attempts of up to 20 s each; an empty result means the program never ended.
    for (int attempt = 0; attempt < 3 && !code; ++attempt) {
        session.xdotool("windowactivate --sync " + std::to_string(window));
        key("alt+F4");
        code = process.wait(20s);
    }
    return code;
}

std::optional<int> Tintora::exit_code() {
    return process.wait(60s);
}

std::string windows_tool_output(const Tintora& app, const std::string& tool,
                                const std::vector<std::string>& arguments) {
    using namespace std::chrono_literals;
    // The tool is looked up in a tests directory beside the Windows binary.
    const std::filesystem::path path =
        std::filesystem::path(app.program.path).parent_path() / "tests" / tool;
    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("tintora-tool-" + std::to_string(getpid()) + ".txt");
    std::filesystem::remove(out);
    // Wine shows the root of the file system as drive Z:.
    std::string windows_path = "Z:" + out.string();
    // Example: /tmp/tintora-tool-42.txt becomes Z:\tmp\tintora-tool-42.txt.
    std::replace(windows_path.begin(), windows_path.end(), '/', '\\');
    std::vector<std::string> all = arguments;
    all.push_back(windows_path);
    Process run = launch_under_wine(app.session, path.string(), all);
    const std::optional<int> code = run.wait(60s);
    // An empty optional also compares unequal to 0, so a run that never ended throws as well as a
    // non-zero exit.
    if (code != 0) {
        throw std::runtime_error(tool + " " +
                                 (code ? "ended with code " + std::to_string(*code)
                                       : std::string("did not end within a minute")));
    }
    std::ifstream file(out);
    std::stringstream text;
    text << file.rdbuf();
    std::filesystem::remove(out);
    return text.str();
}
