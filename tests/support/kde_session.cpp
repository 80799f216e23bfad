#include "support/kde_session.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QImage>
#include <QVariantMap>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "fake-input-client-protocol.h"
#include "support/desktop_session.h"
#include "support/waiting.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The share dialog of xdg-desktop-portal-kde 5.27, in logical units: the
// screen's tile (the second; the first makes a new virtual screen), from
// the dialog's right edge and top, and its Share and Cancel buttons from
// its right edge and bottom.
constexpr double screen_tile[] = {139, 238};
constexpr double share_button = 139, cancel_button = 50, buttons_from_bottom = 25;

std::string own_executable() {
    return fs::read_symlink("/proc/self/exe").string();
}

}  // namespace

// KWin's fake input, held for the whole session: KWin grants it to the
// tests' executable through the desktop entry written below.
struct KdeSession::Input {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    org_kde_kwin_fake_input* input = nullptr;

    static void on_global(void* data, wl_registry* registry, std::uint32_t name,
                          const char* interface, std::uint32_t version) {
        auto& self = *static_cast<Input*>(data);
        if (std::string(interface) == org_kde_kwin_fake_input_interface.name && version >= 4) {
            self.input = static_cast<org_kde_kwin_fake_input*>(
                wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
        }
    }
    static void on_global_remove(void*, wl_registry*, std::uint32_t) {}

    explicit Input(const std::string& socket) {
        display = wl_display_connect(socket.c_str());
        if (!display) throw std::runtime_error("cannot reach KWin at " + socket);
        static const wl_registry_listener listener = {on_global, on_global_remove};
        registry = wl_display_get_registry(display);
        wl_registry_add_listener(registry, &listener, this);
        wl_display_roundtrip(display);
        if (!input) throw std::runtime_error("KWin offers the tests no fake input");
        org_kde_kwin_fake_input_authenticate(input, "Tintora tests", "end-to-end tests");
        wl_display_roundtrip(display);
    }
    ~Input() {
        if (input) org_kde_kwin_fake_input_destroy(input);
        if (registry) wl_registry_destroy(registry);
        wl_display_disconnect(display);
    }
    void sync() const {
        if (wl_display_roundtrip(display) < 0) throw std::runtime_error("KWin went away");
    }
};

std::optional<std::string> kde_session_unavailable() {
    if (geteuid() != 0) return "the KDE session runs KWin with the capabilities of root";
    return std::nullopt;
}

KdeSession::KdeSession(const KdeSessionOptions& options)
    : scale_(options.scale), width_(options.width), height_(options.height) {
    // A session that fails to start ends what it had started.
    try {
        start(options);
    } catch (...) {
        input_.reset();
        end_session(root_, {&background_, &session_manager_, &session_, &system_bus_}, false);
        throw;
    }
}

void KdeSession::start(const KdeSessionOptions& options) {
    require_programs({"/usr/bin/kwin_wayland", "/usr/bin/pipewire", "/usr/bin/wireplumber",
                      "/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde", "/usr/bin/swaybg",
                      "/usr/bin/pw-dump", "/usr/bin/gdbus", "/usr/bin/dbus-run-session",
                      "/usr/bin/kbuildsycoca5"});
    root_ = make_session_root("kde");
    fs::create_directories(root_ + "/data/applications");
    // KWin grants its restricted interfaces to the program whose desktop
    // entry asks for them, found by the path of its executable.
    std::ofstream(root_ + "/data/applications/tintora-tests.desktop")
        << "[Desktop Entry]\nType=Application\nName=Tintora tests\nExec=" << own_executable()
        << "\nNoDisplay=true\n"
           "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n"
           "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n";
    // No hot corners: the tests put the pointer in every corner, and the
    // overview that the top-left one opens would take the pointer.
    std::ofstream(root_ + "/config/kwinrc")
        << "[Plugins]\noverviewEnabled=false\nwindowviewEnabled=false\n"
           "[ElectricBorders]\nTop=None\nTopLeft=None\nTopRight=None\nRight=None\n"
           "BottomRight=None\nBottom=None\nBottomLeft=None\nLeft=None\n";
    // The installed KWin carries a file capability, which a container
    // refuses to grant: a plain copy runs.
    fs::copy_file("/usr/bin/kwin_wayland", root_ + "/kwin_wayland");
    std::ofstream script(root_ + "/session.sh");
    script << session_bus_line(root_) << "kbuildsycoca5 >/dev/null 2>&1\n"
           << "pipewire &\n"
           << "exec " << root_ << "/kwin_wayland --virtual --socket wayland-kde --width "
           << options.width << " --height " << options.height << " --scale " << options.scale
           << "\n";
    script.close();

    system_bus_ = start_system_bus(root_);
    auto environment_before = environment();
    environment_before["NO_AT_BRIDGE"] = "1";
    // The portal's share dialog is Qt Quick, whose render thread crashed
    // now and then in Mesa's EGL as the dialog closed (software rendering,
    // Qt 5.15): the services the bus starts render on their main thread.
    environment_before["QSG_RENDER_LOOP"] = "basic";
    // KWin prints what its scripts print only with this.
    environment_before["QT_LOGGING_RULES"] = "js=true";
    session_ = start_session_script(root_, {}, "", environment_before, bus_address_);
    const std::string log = root_ + "/session.log";
    const bool ready = eventually(
        [&] {
            return fs::exists(root_ + "/run/wayland-kde") &&
                   run("gdbus call --session -d org.kde.KWin -o /Scripting -m "
                       "org.kde.kwin.Scripting.isScriptLoaded x 2>/dev/null")
                           .rfind("(false,)", 0) == 0;
        },
        120s);
    if (!ready) throw std::runtime_error("KWin did not start: " + read_text(log));
    input_ = std::make_unique<Input>(root_ + "/run/wayland-kde");
    start_session_manager();
}

void KdeSession::start_session_manager() {
    ::start_session_manager(
        session_manager_, root_ + "/run",
        [&](std::vector<std::string> argv) {
            return launch(argv, {{"WIREPLUMBER_DEBUG", "0"}});
        },
        [&](const std::string& command) { return run(command); });
}

KdeSession::~KdeSession() {
    input_.reset();
    end_session(root_, {&background_, &session_manager_, &session_, &system_bus_});
}

std::map<std::string, std::string> KdeSession::environment() const {
    auto environment = session_environment(root_, bus_address_, "KDE", "wayland-kde");
    environment["KDE_FULL_SESSION"] = "true";
    environment["KDE_SESSION_VERSION"] = "5";
    return environment;
}

Process KdeSession::launch(const std::vector<std::string>& argv,
                           std::map<std::string, std::string> extra) const {
    return launch_with(environment(), argv, extra);
}

std::string KdeSession::run(const std::string& command) const {
    return run_with(environment(), command);
}

void KdeSession::move_pointer(double x, double y) const {
    org_kde_kwin_fake_input_pointer_motion_absolute(input_->input, wl_fixed_from_double(x),
                                                    wl_fixed_from_double(y));
    input_->sync();
}

void KdeSession::point_at_pixel(int x, int y) const {
    // At a pixel's corner exactly: a pointer half-way between two pixels
    // is reported on either.
    move_pointer(x / scale_, y / scale_);
}

void KdeSession::click() const {
    // Pressed and released in two round trips, as a real button is.
    for (const std::uint32_t state : {1u, 0u}) {
        org_kde_kwin_fake_input_button(input_->input, BTN_LEFT, state);
        input_->sync();
    }
}

void KdeSession::tap(double x, double y) const {
    move_pointer(x - 3, y);
    move_pointer(x, y);
    click();
}

std::optional<std::pair<double, double>> KdeSession::in_dialog(double from_right, double from_edge,
                                                               bool from_bottom) const {
    // The dialog, like any new window, may be placed a moment after it
    // shows: its frame must stand still for two looks.
    std::optional<Rect> frame, last;
    if (!eventually([&] {
            last = frame;
            frame = window(share_dialog_title);
            return frame && last && frame->x == last->x && frame->y == last->y &&
                   frame->width == last->width && frame->height == last->height;
        })) {
        return std::nullopt;
    }
    return std::pair{frame->x + frame->width - from_right,
                     from_bottom ? frame->y + frame->height - from_edge : frame->y + from_edge};
}

bool KdeSession::press_until_dialog_goes(double from_right) const {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto button = in_dialog(from_right, buttons_from_bottom, true);
        if (!button) return !window(share_dialog_title);
        tap(button->first, button->second);
        if (eventually([&] { return !window(share_dialog_title); }, 5s)) return true;
    }
    return false;
}

bool KdeSession::share_screen() const {
    // A click that a busy desktop lost is made again, but a tile's click
    // toggles it: the tile is clicked until it shows as chosen (tinted,
    // where a tile not chosen is white), then Share until the dialog goes.
    const bool chosen = eventually([&] {
        const auto tile = in_dialog(screen_tile[0], screen_tile[1], false);
        if (!tile) return false;
        const auto tinted = [&] {
            const Rgb color = capture(static_cast<int>(std::lround(tile->first * scale_)),
                                      static_cast<int>(std::lround(tile->second * scale_)), 1, 1)
                                  .at(0, 0);
            return color.red < 240 && color.blue > color.red;
        };
        if (tinted()) return true;
        tap(tile->first, tile->second);
        return eventually(tinted, 5s);
    });
    return chosen && press_until_dialog_goes(share_button);
}

bool KdeSession::decline_sharing() const {
    return press_until_dialog_goes(cancel_button);
}

void KdeSession::press_key(unsigned code, bool control) const {
    if (control) org_kde_kwin_fake_input_keyboard_key(input_->input, KEY_LEFTCTRL, 1);
    org_kde_kwin_fake_input_keyboard_key(input_->input, code, 1);
    input_->sync();
    org_kde_kwin_fake_input_keyboard_key(input_->input, code, 0);
    if (control) org_kde_kwin_fake_input_keyboard_key(input_->input, KEY_LEFTCTRL, 0);
    input_->sync();
}

std::vector<std::string> KdeSession::script(const std::string& code) const {
    // KWin prints a script's output to its log; each run marks its lines.
    static int runs = 0;
    const std::string name = "tintora" + std::to_string(++runs);
    const std::string path = root_ + "/" + name + ".js";
    std::ofstream(path) << "const mark = '@@ " << name << " ';\n"
                        << code << "\nprint(mark + 'end');\n";
    const std::string call =
        "gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.";
    run(call + "loadScript " + shell_quoted(path) + " " + name + " >/dev/null 2>&1 && " + call +
        "start >/dev/null 2>&1");
    const std::string head = "js: @@ " + name + " ";
    std::vector<std::string> lines;
    const bool ended = eventually([&] {
        lines.clear();
        std::istringstream log(read_text(root_ + "/session.log"));
        for (std::string line; std::getline(log, line);) {
            if (line.rfind(head, 0) != 0) continue;
            if (line == head + "end") return true;
            lines.push_back(line.substr(head.size()));
        }
        return false;
    });
    run(call + "unloadScript " + name + " >/dev/null 2>&1");
    if (!ended) throw std::runtime_error("KWin did not run the script " + name);
    return lines;
}

std::optional<KdeSession::Rect> KdeSession::window(const std::string& prefix) const {
    const auto found = script(
        "for (const c of workspace.clientList()) if (c.caption.startsWith(" + shell_quoted(prefix) +
        ")) { print(mark + [c.x, c.y, c.width, c.height].join(' ')); break; }");
    if (found.empty()) return std::nullopt;
    Rect rect{};
    std::istringstream(found.front()) >> rect.x >> rect.y >> rect.width >> rect.height;
    return rect;
}

std::vector<std::string> KdeSession::window_titles() const {
    return script("for (const c of workspace.clientList()) print(mark + c.caption);");
}

void KdeSession::close_window(const std::string& prefix) const {
    script("for (const c of workspace.clientList()) if (c.caption.startsWith(" +
           shell_quoted(prefix) + ")) c.closeWindow();");
}

std::string KdeSession::active_window() const {
    const auto found =
        script("const c = workspace.activeClient; print(mark + (c ? c.caption : ''));");
    return found.empty() ? std::string() : found.front();
}

std::string KdeSession::clipboard() const {
    return run("timeout 10 wl-paste --no-newline 2>/dev/null");
}

void KdeSession::set_clipboard(const std::string& text) const {
    run("wl-copy -- " + shell_quoted(text) + " >/dev/null 2>&1");
}

Picture KdeSession::capture(int x, int y, int width, int height) const {
    // KWin takes an area in logical units and, asked for its native
    // resolution, answers with physical pixels through a pipe.
    const int left = static_cast<int>(std::floor(x / scale_));
    const int top = static_cast<int>(std::floor(y / scale_));
    const int across = static_cast<int>(std::ceil((x + width) / scale_)) - left;
    const int down = static_cast<int>(std::ceil((y + height) / scale_)) - top;
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(bus_address_),
                                                        QString::fromStdString(root_));
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) throw std::runtime_error("no pipe for a screenshot");
    QDBusMessage call = QDBusMessage::createMethodCall("org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                                       "org.kde.KWin.ScreenShot2", "CaptureArea");
    QVariantMap options;
    options["native-resolution"] = true;
    options["include-cursor"] = false;
    call << left << top << static_cast<uint>(across) << static_cast<uint>(down) << options
         << QVariant::fromValue(QDBusUnixFileDescriptor(pipe_ends[1]));
    close(pipe_ends[1]);
    // KWin answers first and then writes the image from a thread of its
    // own; the pipe's write end stays open in the message, so the image is
    // read by its announced size, not to the end.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 30000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        close(pipe_ends[0]);
        throw std::runtime_error("KWin took no screenshot: " + reply.errorMessage().toStdString());
    }
    const QVariantMap results = qdbus_cast<QVariantMap>(reply.arguments().front());
    const int image_width = results.value("width").toInt();
    const int image_height = results.value("height").toInt();
    const int stride = results.value("stride").toInt();
    const auto format = static_cast<QImage::Format>(results.value("format").toInt());
    const std::size_t size =
        static_cast<std::size_t>(stride) * static_cast<std::size_t>(image_height);
    std::string data;
    char buffer[65536];
    while (data.size() < size) {
        pollfd ready{pipe_ends[0], POLLIN, 0};
        if (poll(&ready, 1, 30000) <= 0) break;
        const ssize_t got =
            ::read(pipe_ends[0], buffer, std::min(sizeof buffer, size - data.size()));
        if (got <= 0) break;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipe_ends[0]);
    if (data.size() < size) throw std::runtime_error("KWin's screenshot was cut short");
    const QImage image = QImage(reinterpret_cast<const uchar*>(data.data()), image_width,
                                image_height, stride, format)
                             .convertToFormat(QImage::Format_RGB32)
                             .copy(x - static_cast<int>(std::lround(left * scale_)),
                                   y - static_cast<int>(std::lround(top * scale_)), width, height);
    return picture_of(image);
}

Rgb KdeSession::pattern_color(int i, int j) {
    return desktop_pattern_color(i, j);
}

void KdeSession::show_pattern() const {
    const std::string path = root_ + "/pattern.ppm";
    {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << width_ << " " << height_ << "\n255\n";
        for (int j = 0; j < height_; ++j) {
            for (int i = 0; i < width_; ++i) {
                const Rgb color = pattern_color(i, j);
                out.put(static_cast<char>(color.red));
                out.put(static_cast<char>(color.green));
                out.put(static_cast<char>(color.blue));
            }
        }
    }
    // swaybg draws on KWin's background layer, below every window.
    background_ = launch({"swaybg", "-i", path, "-m", "tile"});
    const bool shown = eventually([&] {
        const Picture corner = capture(0, height_ - 2, 2, 2);
        return corner.at(1, 1) == pattern_color(1, height_ - 1);
    });
    if (!shown) throw std::runtime_error("the pattern did not show");
}

int KdeSession::streams_of(pid_t pid) const {
    const std::string dump = run("pw-dump 2>/dev/null");
    const std::string key = "\"application.process.id\": " + std::to_string(pid);
    int count = 0;
    for (std::size_t at = dump.find(key); at != std::string::npos; at = dump.find(key, at + 1))
        ++count;
    return count;
}
