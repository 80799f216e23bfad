/*
 * Runs a private headless sway for end-to-end tests and drives it the way a user would. The
 * constructor builds a temporary root with runtime, home and bin directories, writes a sway config
 * with one headless output per option placed side by side, starts sway, and waits for its socket,
 * all its outputs and their painted backgrounds. Only then does it connect a virtual pointer over
 * Wayland and start a wtype process that holds a keyboard. Tests start programs with
 * environment(), send keys through wtype, and read pixels back through grim or copy_output. The
 * destructor stops the clients before the compositor and removes the root last.
 */
#include "support/wayland_session.h"
#include "support/output_copy.h"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include "support/waiting.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace fs = std::filesystem;

namespace {

// The system user that runs sway and the programs under test when the tests run as root.
const char* test_user = "tintora-test";

// sway will not run as root: a test running as root uses a system user of
// its own, made on first use.
std::optional<RunAs> unprivileged_user() {
    // With no root rights there is no other user: the compositor and programs run as the test
    // itself.
    if (geteuid() != 0) return std::nullopt;
    if (!getpwnam(test_user)) {
        const std::string add = std::string("useradd --system --no-create-home --shell ") +
                                "/usr/sbin/nologin " + test_user + " >/dev/null 2>&1";
        // A failed useradd is accepted when the user exists by the time of the check.
        if (std::system(add.c_str()) != 0 && !getpwnam(test_user)) {
            throw std::runtime_error("cannot make the user " + std::string(test_user));
        }
    }
    const passwd* entry = getpwnam(test_user);
    return RunAs{entry->pw_uid, entry->pw_gid};
}

void give(const fs::path& path, const std::optional<RunAs>& user) {
    // With no user nothing is changed; a user is only set when the test runs as root, which chown
    // needs.
    if (user && chown(path.c_str(), user->uid, user->gid) != 0) {
        throw std::runtime_error("cannot give " + path.string() + " to the test user");
    }
}

// A binary PPM (P6, 8 bits) as grim writes it.
Picture parse_ppm(const std::string& data) {
    std::istringstream in(data);
    std::string magic;
    int width = 0, height = 0, top = 0;
    in >> magic >> width >> height >> top;
    // Consumes the single whitespace byte after the maximum value, so tellg below points at the
    // first raster byte.
    in.get();
    Picture picture;
    // Any other format, or a bad header, gives a default-constructed Picture.
    if (magic != "P6" || top != 255 || width <= 0 || height <= 0) return picture;
    // For the header "P6\n2 1\n255\n" (11 bytes), start is 11, and the raster needs 2*1*3 = 6 more
    // bytes.
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    if (data.size() < start + std::size_t(width) * std::size_t(height) * 3) return picture;
    picture.width = width;
    picture.height = height;
    // Pixels are three bytes each, red, green and blue, in row-major order from the top-left.
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i) {
        const auto byte = [&](std::size_t k) {
            return static_cast<unsigned char>(data[start + 3 * i + k]);
        };
        picture.pixels.push_back({byte(0), byte(1), byte(2)});
    }
    return picture;
}

// Default stream formatting keeps numbers short for the sway config: 1.5 gives "1.5" and 2 gives
// "2", where std::to_string would give "2.000000".
std::string decimal(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Fine enough that a fraction of a logical pixel is placed exactly.
constexpr std::uint32_t steps_per_pixel = 1024;

}  // namespace

// A virtual pointer held for the whole session: a device that came and went
// with every move would take the pointer away from clients in between.
struct WaylandSession::Pointer {
    wl_display* display = nullptr;
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
    zwlr_virtual_pointer_v1* pointer = nullptr;
    wl_registry* registry = nullptr;
    // The desktop's extent in logical pixels, set by the session after construction; move scales
    // it by steps_per_pixel to get the extent of an absolute motion.
    std::uint32_t desktop_width = 0, desktop_height = 0;

    static void on_global(void* data, wl_registry* registry, std::uint32_t name,
                          const char* interface, std::uint32_t) {
        auto& self = *static_cast<Pointer*>(data);
        const std::string kind = interface;
        // Only the first seat advertised is bound; later seats are ignored.
        if (kind == wl_seat_interface.name && !self.seat) {
            self.seat =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (kind == zwlr_virtual_pointer_manager_v1_interface.name) {
            self.manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
        }
    }
    // Removals are ignored: the bound globals are kept for the whole session.
    static void on_global_remove(void*, wl_registry*, std::uint32_t) {}

    explicit Pointer(const std::string& socket) {
        display = wl_display_connect(socket.c_str());
        if (!display) throw std::runtime_error("cannot reach the compositor at " + socket);
        static const wl_registry_listener listener = {on_global, on_global_remove};
        registry = wl_display_get_registry(display);
        wl_registry_add_listener(registry, &listener, this);
        // The first roundtrip makes on_global run for every global already present, so manager is
        // known before it is checked.
        wl_display_roundtrip(display);
        if (!manager) throw std::runtime_error("the compositor offers no virtual pointer");
        pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
        // The second roundtrip lets the compositor create the device before the first move is
        // sent.
        wl_display_roundtrip(display);
    }
    // Objects are destroyed in reverse order of creation, and the display, through which their
    // destroy requests go, is disconnected last.
    ~Pointer() {
        if (pointer) zwlr_virtual_pointer_v1_destroy(pointer);
        if (manager) zwlr_virtual_pointer_manager_v1_destroy(manager);
        if (seat) wl_seat_destroy(seat);
        if (registry) wl_registry_destroy(registry);
        wl_display_disconnect(display);
    }

    // Coordinates are sent in 1/1024 pixel: x = 512.5 on a 1024-wide desktop becomes 524800 out of
    // 1048576. The frame closes the event group, and the roundtrip returns only once the
    // compositor has handled it.
    void move(double x, double y) {
        zwlr_virtual_pointer_v1_motion_absolute(
            pointer, 0, static_cast<std::uint32_t>(std::lround(x * steps_per_pixel)),
            static_cast<std::uint32_t>(std::lround(y * steps_per_pixel)),
            desktop_width * steps_per_pixel, desktop_height * steps_per_pixel);
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
    }

    // Press and release each get a frame of their own; one roundtrip after both waits for the
    // compositor to take the whole click.
    void click(std::uint32_t button) {
        for (const auto state :
             {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
            zwlr_virtual_pointer_v1_button(pointer, 0, button, state);
            zwlr_virtual_pointer_v1_frame(pointer);
        }
        wl_display_roundtrip(display);
    }
};

WaylandSession::WaylandSession(const WaylandSessionOptions& options) {
    // The user is decided first, because every directory and process below is given to it.
    user_ = unprivileged_user();
    std::string pattern = (fs::temp_directory_path() / "tintora-wayland-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the writable buffer and creates the directory.
    root_ = mkdtemp(pattern.data());
    // The root is readable and searchable by all, so the test user can reach its subdirectories.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    for (const char* dir : {"runtime", "home", "bin"}) {
        fs::create_directories(fs::path(root_) / dir);
        give(fs::path(root_) / dir, user_);
    }
    // The runtime directory is then narrowed to its owner alone, as an XDG runtime directory is
    // expected to be.
    fs::permissions(fs::path(root_) / "runtime", fs::perms::owner_all);

    std::string background = options.background;
    // A value starting with '#' is a solid color; anything else is an image path, copied into the
    // root so the test user can read it and tiled from the output's corner.
    if (!background.empty() && background[0] == '#') {
        background += " solid_color";
    } else {
        const fs::path copy = fs::path(root_) / "background.ppm";
        fs::copy_file(background, copy);
        background = copy.string() + " tile";
    }
    std::ofstream config(fs::path(root_) / "sway.conf");
    // Every window floats at 0,0, so programs appear at the desktop's top-left. With
    // focus_follows_mouse off, pointer moves do not shift focus.
    config << "xwayland disable\n"
           << "default_border none\n"
           << "default_floating_border none\n"
           << "focus_follows_mouse no\n"
           << "for_window [app_id=\".*\"] floating enable, move position 0 0\n";
    double x = 0;
    double height = 0;
    // Outputs sit left to right at y 0, with logical size equal to physical size over scale. For
    // 1024x768 at scale 1 and 2048x1536 at scale 2, both are 1024x768 logical, at x 0 and 1024,
    // and the desktop is 2048x768.
    for (std::size_t i = 0; i < options.outputs.size(); ++i) {
        const WaylandOutput& output = options.outputs[i];
        const Placement placement{x, 0, output.width / output.scale, output.height / output.scale,
                                  output.scale};
        // HEADLESS-N counts from 1 and matches the outputs that WLR_HEADLESS_OUTPUTS has wlroots
        // create.
        config << "output HEADLESS-" << i + 1 << " resolution " << output.width << "x"
               << output.height << " position " << decimal(x) << " 0 scale "
               << decimal(output.scale) << " bg " << background << "\n";
        placements_.push_back(placement);
        x += placement.width;
        height = std::max(height, placement.height);
    }
    // Closing flushes the config before sway reads it.
    config.close();

    std::map<std::string, std::string> env = {
        {"XDG_RUNTIME_DIR", root_ + "/runtime"},
        {"HOME", root_ + "/home"},
        {"WLR_BACKENDS", "headless"},
        {"WLR_RENDERER", "pixman"},
        {"WLR_LIBINPUT_NO_DEVICES", "1"},
        {"WLR_HEADLESS_OUTPUTS", std::to_string(options.outputs.size())},
        // Never a client of another compositor.
        {"WAYLAND_DISPLAY", ""},
        {"SWAYSOCK", ""},
    };
    // sway talks a lot; its log is kept for when it does not come up.
    const std::string log = root_ + "/home/sway.log";
    // The config and log paths reach the shell as $0 and $1, so they are never quoted into the
    // script. exec makes sway itself the process that Process tracks and kills.
    compositor_ = Process(
        {"/usr/bin/sh", "-c", "exec sway --config \"$0\" >\"$1\" 2>&1", root_ + "/sway.conf", log},
        env, user_);
    // Up means sway's socket exists and swaymsg lists the last output's name. run finds sway's IPC
    // socket through environment().
    const bool up = eventually(
        [&] {
            return fs::exists(fs::path(root_) / "runtime/wayland-1") &&
                   run("swaymsg -t get_outputs -r")
                           .find("HEADLESS-" + std::to_string(options.outputs.size())) !=
                       std::string::npos;
        },
        std::chrono::seconds(20));
    // The last lines of sway's log go into the error.
    if (!up) throw std::runtime_error("sway did not start: " + command_output("tail -5 " + log));
    // The background is drawn by swaybg a moment after the outputs appear.
    for (std::size_t i = 0; i < options.outputs.size(); ++i) {
        // An output counts as painted once its bottom-right pixel is no longer black.
        const bool painted = eventually(
            [&] {
                const Picture picture = capture_output(i);
                return picture.width > 0 &&
                       !(picture.at(picture.width - 1, picture.height - 1) == Rgb{0, 0, 0});
            },
            std::chrono::seconds(20));
        if (!painted)
            throw std::runtime_error("the background of " + output_name(i) + " is not shown");
    }
    // The pointer connects only after the outputs are up. The desktop size is the summed width
    // from the loop and its tallest output.
    pointer_ = std::make_unique<Pointer>(root_ + "/runtime/wayland-1");
    pointer_->desktop_width = static_cast<std::uint32_t>(std::lround(x));
    pointer_->desktop_height = static_cast<std::uint32_t>(std::lround(height));
    // A keyboard held for the whole session, for the same reason.
    keyboard_holder_ = Process({"wtype", "-s", "3600000", ""}, environment());
}

// The keyboard holder and the pointer are sway's clients and go first. The root is removed last,
// and errors are ignored so the destructor does not throw.
WaylandSession::~WaylandSession() {
    keyboard_holder_.kill();
    pointer_.reset();
    compositor_.kill();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

// Index 0 gives HEADLESS-1.
std::string WaylandSession::output_name(std::size_t index) const {
    return "HEADLESS-" + std::to_string(index + 1);
}

std::map<std::string, std::string> WaylandSession::environment() const {
    std::map<std::string, std::string> env = {
        {"XDG_RUNTIME_DIR", root_ + "/runtime"},
        {"WAYLAND_DISPLAY", "wayland-1"},
        {"HOME", root_ + "/home"},
        {"XDG_CONFIG_HOME", root_ + "/home"},
        // Left to the program, which runs as a native Wayland client.
        {"QT_QPA_PLATFORM", ""},
    };
    // Lists sway's IPC socket and takes its first line. While sway has made none yet, SWAYSOCK is
    // left out.
    const std::string ipc = command_output("ls " + root_ + "/runtime/sway-ipc.*.sock 2>/dev/null");
    if (!ipc.empty()) env["SWAYSOCK"] = ipc.substr(0, ipc.find('\n'));
    return env;
}

std::string WaylandSession::installed(const std::string& program) {
    // A program is copied once per session under its file name. A second program with the same
    // file name reuses the first copy.
    const fs::path copy = fs::path(root_) / "bin" / fs::path(program).filename();
    if (!fs::exists(copy)) fs::copy_file(program, copy);
    return copy.string();
}

Process WaylandSession::launch(std::vector<std::string> argv,
                               std::map<std::string, std::string> extra) {
    // Paths under /usr/ run as they are; for example "build/tintora" becomes root/bin/tintora.
    if (!argv[0].starts_with("/usr/")) argv[0] = installed(argv[0]);
    auto env = environment();
    // The sanitizers' suppressions must be readable by the user as well.
    if (const char* lsan = std::getenv("LSAN_OPTIONS")) {
        std::string options = lsan;
        const auto at = options.find("suppressions=");
        if (at != std::string::npos) {
            const auto end = options.find(':', at);
            const std::string file =
                options.substr(at + 13, end == std::string::npos ? end : end - at - 13);
            const fs::path readable = fs::path(root_) / "lsan.supp";
            // The copy and its extra rule are written once per session.
            if (!fs::exists(readable)) {
                fs::copy_file(file, readable);
                // Qt's Wayland platform leaves its protocol objects to the
                // connection; libwayland-client has no frame pointers, so
                // their stacks end there and name no Qt library. The reader's
                // own objects are checked with full stacks by screen_wlroots.
                std::ofstream(readable, std::ios::app) << "leak:libwayland-client.so\n";
            }
            // The original path is replaced in place, so the other options are kept.
            options.replace(at + 13, file.size(), readable.string());
        }
        env["LSAN_OPTIONS"] = options;
    }
    // Under the sanitizers, Qt is kept from loading Mesa's EGL, which Tintora
    // never uses (it paints with Qt's raster engine): Mesa leaks from a
    // library it unloads before the leak report, where no suppression can
    // name it.
#ifdef __SANITIZE_ADDRESS__
    env["QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"] = "none";
#endif
    // Extra variables override everything, including the session's own.
    for (auto& [key, value] : extra)
        env[key] = value;
    return Process(argv, env, user_);
}

// Runs as the test, not the session's user. Each variable is exported in single quotes ahead of
// the command, so the command sees the same environment as a launched program.
std::string WaylandSession::run(const std::string& command) const {
    std::string line;
    for (const auto& [key, value] : environment())
        line += "export " + key + "='" + value + "'; ";
    return command_output(line + command);
}

void WaylandSession::move_pointer(double x, double y) {
    pointer_->move(x, y);
}

void WaylandSession::click(bool secondary) {
    // Maps the flag to the kernel's button codes.
    pointer_->click(secondary ? BTN_RIGHT : BTN_LEFT);
}

void WaylandSession::key(const std::string& name, bool shift) const {
    // wtype waits 150 ms, optionally presses Shift with -M, sends the key by name, releases Shift
    // with -m, then waits 50 ms.
    run(std::string("wtype -s 150 ") + (shift ? "-M shift " : "") + "-k " + name +
        (shift ? " -m shift" : "") + " -s 50");
}

void WaylandSession::type(const std::string& keys) const {
    // The text is passed in single quotes, so the shell leaves spaces and most characters as they
    // are.
    run("wtype -s 150 '" + keys + "' -s 50");
}

void WaylandSession::press_with_shift(char key) const {
    run(std::string("wtype -s 150 -M shift ") + key + " -m shift -s 50");
}

Picture WaylandSession::capture_output(std::size_t index) const {
    return copy_output(root_ + "/runtime/wayland-1", index);
}

Picture WaylandSession::capture(int x, int y, int width, int height) const {
    // grim's -g takes "x,y widthxheight" in logical pixels and writes PPM to stdout; its errors
    // are discarded, so a failed capture parses to an empty Picture.
    return parse_ppm(run("grim -t ppm -g '" + std::to_string(x) + "," + std::to_string(y) + " " +
                         std::to_string(width) + "x" + std::to_string(height) + "' - 2>/dev/null"));
}
