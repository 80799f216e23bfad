/*
 * Runs a headless GNOME Shell in a private session for the desktop tests and drives it. The
 * constructor calls start, which installs an extension that makes the shell accept Eval. start
 * then writes session.sh (gsettings, then pipewire and the shell), starts the system bus and the
 * script in a private mount namespace, and waits for Eval to answer. After that it creates virtual
 * input devices, waits for the start-up cover to go, applies any fractional scale and starts
 * WirePlumber. Every later method goes through eval or run, which build their environment from
 * root_ and bus_address_. They can only work once start has set both.
 */
#include "support/gnome_session.h"

#include <unistd.h>

#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/desktop_session.h"
#include "support/waiting.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Turns on the shell's unsafe mode, so that the tests may run JavaScript in
// it and take screenshots, and keeps the overview and banners out of the way.
const char* extension_js = R"js(
const Main = imports.ui.main;
function init() {}
function enable() {
    global.context.unsafe_mode = true;
    Main.messageTray.bannerBlocked = true;
    const settle = () => Main.overview.hide();
    if (Main.layoutManager._startingUp)
        Main.layoutManager.connect('startup-complete', settle);
    else
        settle();
}
function disable() {}
)js";

// This one uuid names the extension's folder, goes into its metadata and is enabled through
// gsettings, so all three agree.
const char* extension_uuid = "tintora-tests@example.test";

// gdbus prints a result as (true, 'text'); the text is a GVariant string.
std::optional<std::string> eval_result(const std::string& printed) {
    // Output that does not begin with "(true, " gives nullopt. This covers a failed call and a
    // script the shell reports as not run.
    const std::string head = "(true, ";
    if (printed.rfind(head, 0) != 0) return std::nullopt;
    // Traced for a string result: the text (true, '"abc"') plus a newline loses its head, then the
    // trailing newline and ')'. That leaves '"abc"'. The loop copies what is inside the outer
    // quotes, "abc", and the JSON quotes are then removed to give abc.
    std::string text = printed.substr(head.size());
    while (!text.empty() && (text.back() == '\n' || text.back() == ')'))
        text.pop_back();
    if (text.size() < 2) return std::string();
    const char quote = text.front();
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        // A backslash is dropped and the character after it is kept as it is; the i + 2 bound
        // keeps the closing quote from being taken as an escaped character.
        if (text[i] == '\\' && i + 2 < text.size()) {
            out += text[++i];
        } else {
            out += text[i];
        }
    }
    (void)quote;
    // The shell returns a JSON string for a string result.
    if (out.size() >= 2 && out.front() == '"' && out.back() == '"') {
        out = out.substr(1, out.size() - 2);
    }
    return out;
}

// A JavaScript string literal holding `text`.
std::string js_string(const std::string& text) {
    // Only double quotes and backslashes are escaped: a"b becomes "a\"b".
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Splits on commas and converts each item with stoi, which throws on an item that is not a number.
// For example, "0,0,1920,1080" gives four numbers, and an empty string gives none.
std::vector<int> numbers(const std::string& text) {
    std::vector<int> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(std::stoi(item));
    return out;
}

}  // namespace

std::optional<std::string> gnome_session_unavailable() {
    // The session runs under unshare -m and mounts a tmpfs, both of which need root.
    if (geteuid() != 0) return "the GNOME session needs root for its mount namespace";
    return std::nullopt;
}

GnomeSession::GnomeSession(const GnomeSessionOptions& options) : scale_(options.scale) {
    // A session that fails to start ends what it had started.
    try {
        start(options);
    } catch (...) {
        end_session(root_, {&session_manager_, &session_, &system_bus_}, false);
        throw;
    }
}

void GnomeSession::start(const GnomeSessionOptions& options) {
    // Absolute paths, because require_programs only checks that each path exists.
    require_programs({"/usr/bin/gnome-shell", "/usr/bin/pipewire", "/usr/bin/wireplumber",
                      "/usr/libexec/xdg-desktop-portal-gnome", "/usr/bin/gdbus", "/usr/bin/pw-dump",
                      "/usr/bin/dbus-run-session", "/usr/bin/unshare"});
    root_ = make_session_root("gnome");
    const std::string extension =
        root_ + "/data/gnome-shell/extensions/" + std::string(extension_uuid);
    fs::create_directories(extension);
    // The extension goes into the session's data folder before the shell starts, so the shell
    // finds it at start-up.
    std::ofstream(extension + "/metadata.json")
        << R"({"uuid": ")" << extension_uuid
        << R"(", "name": "Tintora tests", "description": "tests", "shell-version": ["43"]})";
    std::ofstream(extension + "/extension.js") << extension_js;

    std::string monitors;
    // Each monitor adds " --virtual-monitor WxH" to the shell's command line.
    for (const GnomeMonitor& monitor : options.monitors) {
        monitors += " --virtual-monitor " + std::to_string(monitor.width) + "x" +
                    std::to_string(monitor.height);
    }
    // A scale of 1.5 has floor 1 and counts as fractional; 2.0 does not and is set as an integer
    // scaling factor instead.
    const bool fractional = std::floor(options.scale) != options.scale;
    std::ofstream script(root_ + "/session.sh");
    script << session_bus_line(root_) << "gsettings set org.gnome.shell enabled-extensions \"['"
           << extension_uuid << "']\"\n"
           << "gsettings set org.gnome.shell disable-user-extensions false\n"
           << "gsettings set org.gnome.desktop.background picture-uri ''\n"
           << "gsettings set org.gnome.desktop.background picture-uri-dark ''\n"
           << "gsettings set org.gnome.desktop.background primary-color '" << options.background
           << "'\n"
           << "gsettings set org.gnome.desktop.interface enable-animations false\n"
           << "gsettings set org.gnome.desktop.session idle-delay 0\n"
           << "gsettings set org.gnome.desktop.screensaver lock-enabled false\n";
    // A fractional scale needs this experimental mutter feature now and apply_fractional_scale
    // once the shell is up.
    if (fractional) {
        script << "gsettings set org.gnome.mutter experimental-features "
                  "\"['scale-monitor-framebuffer']\"\n";
    } else {
        script << "gsettings set org.gnome.desktop.interface scaling-factor "
               << static_cast<int>(options.scale) << "\n";
    }
    // pipewire runs in the background so that its socket appears in the runtime folder. exec makes
    // the shell take the script's place, so the shell's exit ends the session.
    script << "pipewire &\n"
           << "exec gnome-shell --headless --wayland --no-x11 --wayland-display wayland-gnome"
           << monitors << "\n";
    script.close();

    // Started before the script, because the environment's system bus address points at this
    // socket.
    system_bus_ = start_system_bus(root_);
    // The programs' environment, before the session has a bus of its own.
    auto environment_before = environment();
    environment_before["NO_AT_BRIDGE"] = "1";
    environment_before["GSETTINGS_BACKEND"] = "dconf";
    // unshare -m with private propagation keeps the session's mounts out of the test process.
    // Where /run/systemd exists, a tmpfs hides it inside the namespace, and the script exits if
    // that mount fails.
    session_ = start_session_script(
        root_, {"unshare", "-m", "--propagation", "private"},
        "if [ -d /run/systemd ]; then mount -t tmpfs none /run/systemd || exit 1; fi; ",
        environment_before, bus_address_);
    const std::string log = root_ + "/session.log";
    // The shell answers once its extension has made it unsafe.
    const bool ready = eventually(
        [&] {
            // Polls for up to 120 s until Eval of 1+1 answers with success and 2.
            const std::string printed =
                run("gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m "
                    "org.gnome.Shell.Eval '1+1' 2>/dev/null");
            return printed.rfind("(true, '2')", 0) == 0;
        },
        120s);
    if (!ready) throw std::runtime_error("GNOME Shell did not start: " + read_text(log));
    // The first event of a new virtual device can be lost: make them now.
    eval(R"js(
        const Clutter = imports.gi.Clutter;
        const seat = Clutter.get_default_backend().get_default_seat();
        global._tintoraPointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
        global._tintoraKeyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
        Main.overview.hide();
        1)js");
    // Until its start-up animation ends, the shell covers the stage with an
    // invisible pane that takes every click. A change of the monitors'
    // configuration during that animation left the pane up for good.
    const auto uncovered = [&] {
        // The script yields 'covered' while the layout manager is starting up or its cover pane is
        // visible.
        return eval(
                   "const l = Main.layoutManager; "
                   "(l._startingUp || (l._coverPane && l._coverPane.visible)) "
                   "? 'covered' : 'open'") == "open";
    };
    if (!eventually(uncovered, 60s)) throw std::runtime_error("the shell never finished starting");
    // The display configuration change runs only after start-up has finished, and then the cover
    // is waited out again.
    if (fractional) {
        apply_fractional_scale(options);
        if (!eventually(uncovered)) throw std::runtime_error("the shell stayed covered");
    }
    move_pointer(1, 1);
    // WirePlumber comes last, once the shell and PipeWire are running.
    start_session_manager();
}

void GnomeSession::apply_fractional_scale(const GnomeSessionOptions& options) {
    // Scaled framebuffers take a fractional scale through the display
    // configuration, one monitor beside the next.
    std::string monitors;
    int x = 0;
    // Monitors are placed left to right in logical units, and only the first one is primary. With
    // scale 1.5, a 1920-pixel monitor is followed by the next one at x = 1280.
    for (std::size_t i = 0; i < options.monitors.size(); ++i) {
        const GnomeMonitor& monitor = options.monitors[i];
        if (i) monitors += ", ";
        monitors += "(" + std::to_string(x) + ", 0, " + std::to_string(options.scale) +
                    ", uint32 0, " + (i ? "false" : "true") + ", [('Meta-" + std::to_string(i) +
                    "', '" + std::to_string(monitor.width) + "x" + std::to_string(monitor.height) +
                    "@60.000', @a{sv} {})])";
        x += static_cast<int>(std::lround(monitor.width / options.scale));
    }
    const std::string state = run(
        "gdbus call --session -d org.gnome.Mutter.DisplayConfig -o /org/gnome/Mutter/DisplayConfig "
        "-m org.gnome.Mutter.DisplayConfig.GetCurrentState");
    // The serial is the text after the first "uint32 " up to the first comma: from (uint32 7, ...)
    // this takes 7. ApplyMonitorsConfig is then called with that serial and method 1.
    const std::string serial =
        state.substr(state.find("uint32 ") + 7, state.find(',') - state.find("uint32 ") - 7);
    const std::string printed = run(
        "gdbus call --session -d org.gnome.Mutter.DisplayConfig -o /org/gnome/Mutter/DisplayConfig "
        "-m org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig " +
        serial + " 1 \"[" + monitors + "]\" \"@a{sv} {}\" 2>&1");
    // Waits until monitor 0 reports the requested scale, within 1e-6. The error carries
    // ApplyMonitorsConfig's output, including its standard error.
    if (!eventually([&] {
            return std::abs(std::stod(eval("global.display.get_monitor_scale(0)")) -
                            options.scale) < 1e-6;
        })) {
        throw std::runtime_error("mutter did not take the scale: " + printed);
    }
}

void GnomeSession::start_session_manager() {
    // Inside the session's mount namespace WirePlumber loses PipeWire at
    // once, so it runs beside the session.
    ::start_session_manager(
        session_manager_, root_ + "/run",
        [&](std::vector<std::string> argv) {
            // Each WirePlumber launch gets WIREPLUMBER_DEBUG=0 on top of the session's
            // environment.
            return launch(argv, {{"WIREPLUMBER_DEBUG", "0"}});
        },
        [&](const std::string& command) { return run(command); });
}

GnomeSession::~GnomeSession() {
    end_session(root_, {&session_manager_, &session_, &system_bus_});
}

std::map<std::string, std::string> GnomeSession::environment() const {
    // Rebuilt on each call, so it carries bus_address_ only once start_session_script has set it.
    return session_environment(root_, bus_address_, "GNOME", "wayland-gnome");
}

Process GnomeSession::launch(const std::vector<std::string>& argv,
                             std::map<std::string, std::string> extra) const {
    return launch_with(environment(), argv, extra);
}

std::string GnomeSession::run(const std::string& command) const {
    return run_with(environment(), command);
}

std::string GnomeSession::eval(const std::string& script) const {
    const std::string printed =
        run("gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m "
            "org.gnome.Shell.Eval " +
            shell_quoted(script));
    const auto result = eval_result(printed);
    // Anything that is not a successful result throws, with both the script and gdbus's output in
    // the message.
    if (!result) throw std::runtime_error("the shell could not run " + script + ": " + printed);
    return *result;
}

void GnomeSession::move_pointer(double x, double y) const {
    // The coordinates are in stage units; std::to_string prints them with six decimals.
    eval("global._tintoraPointer.notify_absolute_motion(imports.gi.GLib.get_monotonic_time(), " +
         std::to_string(x) + ", " + std::to_string(y) + "); 1");
}

void GnomeSession::point_at_pixel(int x, int y) const {
    // mutter draws the pointer, and reports it in screen casts, at its
    // position rounded to the nearest pixel: a pointer half-way between two
    // pixels shows on either. The tests point at a pixel's corner exactly.
    move_pointer(x / stage_scale(), y / stage_scale());
}

void GnomeSession::click() const {
    // Pressed and released in two calls, so that the shell handles the press
    // before the release comes, as with a real button.
    for (const char* state : {"PRESSED", "RELEASED"}) {
        eval(std::string(
                 "global._tintoraPointer.notify_button(imports.gi.GLib.get_monotonic_time(), "
                 "imports.gi.Clutter.BUTTON_PRIMARY, imports.gi.Clutter.ButtonState.") +
             state + "); 1");
    }
}

void GnomeSession::press_key(const std::string& name, bool control) const {
    std::string script =
        "const Clutter = imports.gi.Clutter;"
        "const now = imports.gi.GLib.get_monotonic_time();"
        "const k = global._tintoraKeyboard;";
    if (control) script += "k.notify_keyval(now, Clutter.KEY_Control_L, Clutter.KeyState.PRESSED);";
    // Timestamps from GLib's monotonic clock are in microseconds, so the events are 1 ms apart,
    // with Control pressed first and released last. name has to be a Clutter key name suffix: "a"
    // gives Clutter.KEY_a.
    script += "k.notify_keyval(now + 1000, Clutter.KEY_" + name +
              ", Clutter.KeyState.PRESSED);"
              "k.notify_keyval(now + 2000, Clutter.KEY_" +
              name + ", Clutter.KeyState.RELEASED);";
    if (control) {
        script += "k.notify_keyval(now + 3000, Clutter.KEY_Control_L, Clutter.KeyState.RELEASED);";
    }
    eval(script + "1");
}

GnomeSession::Rect GnomeSession::monitor(int index) const {
    // The geometry comes back as "x,y,width,height", and parts.at throws if fewer than four
    // numbers come back.
    const auto parts =
        numbers(eval("const r = global.display.get_monitor_geometry(" + std::to_string(index) +
                     "); [r.x, r.y, r.width, r.height].join(',')"));
    return {parts.at(0), parts.at(1), parts.at(2), parts.at(3)};
}

std::optional<GnomeSession::Rect> GnomeSession::window(const std::string& prefix) const {
    // Finds the first window actor whose title starts with prefix, treating a missing title as
    // empty. An empty result means no window matched.
    const std::string found = eval(
        "const w = global.get_window_actors().map(a => a.meta_window).find(w => "
        "(w.get_title() || '').startsWith(" +
        js_string(prefix) +
        ")); w ? (r => [r.x, r.y, r.width, r.height].join(','))(w.get_frame_rect()) : ''");
    if (found.empty()) return std::nullopt;
    const auto parts = numbers(found);
    return Rect{parts.at(0), parts.at(1), parts.at(2), parts.at(3)};
}

std::vector<std::string> GnomeSession::window_titles() const {
    // Joined by a separator that no title of the tests' has.
    const std::string list =
        eval("global.get_window_actors().map(a => a.meta_window.get_title()).join('|||')");
    std::vector<std::string> titles;
    // Each piece runs up to the next separator or the end, and start jumps three characters past
    // it. For example, "a|||b" gives a and b, and an empty list gives one empty title.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find("|||", start), list.size());
        titles.push_back(list.substr(start, end - start));
        start = end + 3;
    }
    return titles;
}

void GnomeSession::close_window(const std::string& prefix) const {
    // Closes the first window whose title starts with prefix, as its close button would; if none
    // matches, the script does nothing.
    eval(
        "const w = global.get_window_actors().map(a => a.meta_window).find(w => "
        "(w.get_title() || '').startsWith(" +
        js_string(prefix) + ")); if (w) w.delete(global.get_current_time()); 1");
}

Picture GnomeSession::capture(int x, int y, int width, int height) const {
    // The shell takes its areas in units of its own scale (physical pixels
    // divided by an integer scale) and answers with physical pixels. With a
    // fractional scale its units split pixels, so the whole screen is taken.
    const bool whole = stage_scale() != 1.0;
    // For example, with units 2, x 5 and width 10: left is 2, and across is (5 + 10 + 1) / 2 - 2 =
    // 6 units. That is physical pixels 4 to 15, and the crop below starts at 5 - 4 = 1.
    const int units = whole ? 1 : static_cast<int>(scale_);
    const int left = whole ? 0 : x / units, top = whole ? 0 : y / units;
    const int across = (x + width + units - 1) / units - left;
    const int down = (y + height + units - 1) / units - top;
    const std::string path = root_ + "/capture.png";
    std::string printed;
    QImage image;
    // The shell refuses screenshots while it is still starting up, and now
    // and then when busy: the next try succeeds.
    eventually([&] {
        // The old file is removed on each try so that a stale screenshot is never read as the new
        // one.
        fs::remove(path);
        const std::string area = whole ? "Screenshot false false "
                                       : "ScreenshotArea " + std::to_string(left) + " " +
                                             std::to_string(top) + " " + std::to_string(across) +
                                             " " + std::to_string(down) + " false ";
        printed =
            run("gdbus call --session -d org.gnome.Shell.Screenshot -o /org/gnome/Shell/Screenshot "
                "-m org.gnome.Shell.Screenshot." +
                area + path + " 2>&1");
        image = QImage(QString::fromStdString(path));
        return !image.isNull();
    });
    if (image.isNull()) throw std::runtime_error("the shell took no screenshot: " + printed);
    // Crops the requested rectangle out of the physical pixels that were taken; with the whole
    // screen taken, the offset is x, y itself.
    image = image.convertToFormat(QImage::Format_RGB32)
                .copy(x - left * units, y - top * units, width, height);
    return picture_of(image);
}

Rgb GnomeSession::pattern_color(int i, int j) {
    return desktop_pattern_color(i, j);
}

void GnomeSession::show_pattern(int x, int y, int width, int height) const {
    const std::string w = std::to_string(width), h = std::to_string(height);
    // Fills a w x h RGB buffer with the same formula as desktop_pattern_color. The actor is sized
    // in stage units, and nearest-pixel filtering keeps each physical pixel's color exact. Any
    // previous pattern is destroyed, and the new one goes into the background group.
    eval(R"js(
        const {Clutter, Cogl, GLib} = imports.gi;
        const w = )js" +
         w + R"js(, h = )js" + h + R"js(;
        const data = new Uint8Array(w * h * 3);
        for (let j = 0; j < h; j++) for (let i = 0; i < w; i++) {
            const at = (j * w + i) * 3;
            data[at] = i & 255; data[at + 1] = j & 255;
            data[at + 2] = ((i >> 8) & 15) | (((j >> 8) & 15) << 4);
        }
        const image = new Clutter.Image();
        image.set_data(data, Cogl.PixelFormat.RGB_888, w, h, w * 3);
        const units = )js" +
         std::to_string(stage_scale()) + R"js(;
        const actor = new Clutter.Actor({x: )js" +
         std::to_string(x) + R"js( / units, y: )js" + std::to_string(y) +
         R"js( / units, width: w / units, height: h / units});
        actor.set_content(image);
        actor.set_content_scaling_filters(Clutter.ScalingFilter.NEAREST, Clutter.ScalingFilter.NEAREST);
        if (global._tintoraPattern) global._tintoraPattern.destroy();
        global._tintoraPattern = actor;
        Main.layoutManager._backgroundGroup.add_child(actor);
        1)js");
}

std::optional<Rgb> GnomeSession::picker_color() const {
    // Walks the stage depth first for the first actor that has _pickColor, and reads the red,
    // green and blue of its _color. An empty result, no picker or no color, gives nullopt.
    const std::string color = eval(R"js(
        const find = (actor) => {
            if (actor._pickColor) return actor;
            for (const child of actor.get_children()) {
                const found = find(child);
                if (found) return found;
            }
            return null;
        };
        const picker = find(global.stage);
        picker && picker._color ?
            [picker._color.red, picker._color.green, picker._color.blue].join(',') : '')js");
    if (color.empty()) return std::nullopt;
    const auto parts = numbers(color);
    return Rgb{parts.at(0), parts.at(1), parts.at(2)};
}

bool GnomeSession::sharing_indicator() const {
    // True only while the panel's screen sharing indicator exists and is visible.
    return eval(
               "const i = Main.panel.statusArea.screenSharing; "
               "(i && i.visible) ? 'shown' : 'hidden'") == "shown";
}

std::string GnomeSession::clipboard() const {
    // get_text answers through a callback, so the slot is reset to null first and filled when the
    // shell calls back, with an empty string for no text.
    eval(R"js(
        const St = imports.gi.St;
        global._tintoraClipboard = null;
        St.Clipboard.get_default().get_text(St.ClipboardType.CLIPBOARD,
            (c, text) => { global._tintoraClipboard = text === null ? '' : text; });
        1)js");
    std::string text;
    // Eval returns a marker while the callback has not yet run, and the loop repeats until
    // something else comes back.
    eventually([&] {
        text = eval("global._tintoraClipboard === null ? '\\u0001' : global._tintoraClipboard");
        return text != "\\u0001" && text != "\x01";
    });
    return text;
}

void GnomeSession::set_clipboard(const std::string& text) const {
    eval("imports.gi.St.Clipboard.get_default().set_text(imports.gi.St.ClipboardType.CLIPBOARD, " +
         js_string(text) + "); 1");
}

pid_t GnomeSession::shell_pid() const {
    // The credentials are those of the process running the script, which is the shell itself.
    return static_cast<pid_t>(std::stoi(eval("imports.gi.Gio.Credentials.new().get_unix_pid()")));
}
