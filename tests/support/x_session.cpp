/*
 * Starts a private X server and connects to it over XCB. The server is either an Xvfb with one or
 * more screens, or an Xephyr with several screens joined by Xinerama inside a host Xvfb. Setup
 * then goes in order: connection, root pixel format, RandR monitors, openbox, then a compositor.
 * Each step needs the ones before it, and the destructor takes them down in reverse. The remaining
 * methods read and paint root pixels through format_ and walk the window tree. They are all round
 * trips on the one connection_.
 */
#include "support/x_session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

#include "picking/pixel_format.h"
#include "picking/root_format.h"
#include "support/waiting.h"

namespace {

// only_if_exists is 0, so the atom is created if it is new; XCB_ATOM_NONE comes back only when the
// request fails.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Reads up to 1024 four-byte units of _NET_WM_NAME of any type; a window without the property, or
// a failed request, gives an empty title.
std::string window_title(xcb_connection_t* c, xcb_window_t window) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, window, atom(c, "_NET_WM_NAME"),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr),
        &std::free);
    if (!reply) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

}  // namespace

namespace {

// Starts an X server that reports its display number when it is ready.
std::string start_server(Process& server, std::vector<std::string> argv,
                         const std::map<std::string, std::string>& env) {
    // -displayfd makes the server write its display number and a newline to the pipe once it
    // accepts connections; the flags go right after argv[0].
    int ready[2];
    if (pipe(ready) != 0) throw std::runtime_error("pipe");
    argv.insert(argv.begin() + 1, {"-displayfd", std::to_string(ready[1]), "-nolisten", "tcp"});
    server = Process(argv, env);
    // The parent closes its write end, so the read below sees end of file, not a hang, once no
    // process holds that end any more.
    close(ready[1]);
    std::string number;
    char c = 0;
    // Example: the server writes "3\n", so the function returns ":3"; a server that exits first
    // leaves the number empty and throws.
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number.push_back(c);
    close(ready[0]);
    if (number.empty()) throw std::runtime_error(argv[0] + " did not start");
    return ":" + number;
}

// A screen given as WxHxD: its width and height.
std::pair<int, int> screen_size(const std::string& screen) {
    // stoi stops at the first non-digit: "1600x900x24" gives 1600 and, from "900x24", 900.
    return {std::stoi(screen), std::stoi(screen.substr(screen.find('x') + 1))};
}

}  // namespace

XSession::XSession(const XSessionOptions& options) {
    // The first screen stands at the origin.
    const auto [first_width, first_height] = screen_size(options.screens.front());
    // The first screen is the primary unless the first monitor replaces it below.
    primary_ = {0, 0, first_width, first_height};
    if (options.xinerama) {
        // Screens given as WxHxD go side by side, left to right.
        std::vector<std::string> argv = {"Xephyr", "+xinerama", "-noreset"};
        // Example: screens 1024x768x24 and 800x600x24 become -screen 1024x768+0+0 and -screen
        // 800x600+1024+0, in a host Xvfb of 1874x818x24.
        int x = 0;
        int height = 0;
        for (const std::string& screen : options.screens) {
            const auto [w, h] = screen_size(screen);
            argv.insert(argv.end(), {"-screen", std::to_string(w) + "x" + std::to_string(h) + "+" +
                                                    std::to_string(x) + "+0"});
            x += w;
            height = std::max(height, h);
        }
        const std::string host_size =
            std::to_string(x + 50) + "x" + std::to_string(height + 50) + "x24";
        const std::string host = start_server(host_, {"Xvfb", "-screen", "0", host_size}, {});
        // Xephyr draws into the host server, so it gets the host's display as its DISPLAY.
        display_ = start_server(server_, argv, {{"DISPLAY", host}});
    } else {
        std::vector<std::string> argv = {"Xvfb", "-noreset"};
        // Xvfb numbers its screens 0, 1, ... in the order given, each with its WxHxD text as is.
        for (std::size_t i = 0; i < options.screens.size(); ++i) {
            argv.insert(argv.end(), {"-screen", std::to_string(i), options.screens[i]});
        }
        display_ = start_server(server_, argv, {});
    }
    connection_ = xcb_connect(display_.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) throw std::runtime_error("cannot reach Xvfb");
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // Only the first root screen is used, for root_, format_ and the size getters.
    screen_ = xcb_setup_roots_iterator(setup).data;
    root_ = screen_->root;
    format_ = *root_format(setup, screen_);
    for (std::size_t i = 0; i < options.monitors.size(); ++i) {
        int w = 0, h = 0, x = 0, y = 0;
        if (std::sscanf(options.monitors[i].c_str(), "%dx%d+%d+%d", &w, &h, &x, &y) != 4) {
            throw std::invalid_argument("a monitor is WxH+X+Y, not " + options.monitors[i]);
        }
        // Xvfb's one output goes with the first monitor; millimetres at 96 dpi.
        run("xrandr --setmonitor tintora-test-" + std::to_string(i) + " " + std::to_string(w) +
            "/" + std::to_string(w * 254 / 960) + "x" + std::to_string(h) + "/" +
            std::to_string(h * 254 / 960) + "+" + std::to_string(x) + "+" + std::to_string(y) +
            (i == 0 ? " screen" : " none"));
        if (i == 0) primary_ = {x, y, w, h};
    }
    if (options.window_manager) {
        window_manager_ = launch({"openbox", "--sm-disable"});
        const xcb_atom_t check = atom(connection_, "_NET_SUPPORTING_WM_CHECK");
        // openbox sets _NET_SUPPORTING_WM_CHECK on the root once it has started; this waits for a
        // non-empty window value.
        const bool up = eventually([&] {
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
                xcb_get_property_reply(
                    connection_,
                    xcb_get_property(connection_, 0, root_, check, XCB_ATOM_WINDOW, 0, 1), nullptr),
                &std::free);
            return reply && xcb_get_property_value_length(reply.get()) > 0;
        });
        if (!up) throw std::runtime_error("openbox did not start");
        // openbox announces itself before it has finished starting, and a
        // window mapped meanwhile is never managed; on a busy machine that
        // window was once the program under test. A probe window is mapped
        // until openbox frames one.
        if (!window_manager_ready()) throw std::runtime_error("openbox manages no window");
    }
    if (!options.compositor.empty()) {
        compositor_ = launch(options.compositor);
        // A compositing manager owns the _NET_WM_CM_S0 selection; this waits up to 20 seconds for
        // an owner.
        if (!eventually([&] { return composited(); }, std::chrono::seconds(20))) {
            throw std::runtime_error(options.compositor.front() +
                                     " did not take the screen to composite it");
        }
    }
}

bool XSession::composited() const {
    // Only screen 0's selection is asked about, matching the single root screen used.
    const xcb_atom_t selection = atom(connection_, "_NET_WM_CM_S0");
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection),
                                      nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool XSession::window_manager_ready() const {
    using namespace std::chrono_literals;
    // Each round uses a new probe, and all rounds share one 20-second deadline.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        const xcb_window_t probe = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe, root_, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(connection_, probe);
        xcb_flush(connection_);
        const bool framed = eventually(
            [&] {
                std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
                    xcb_query_tree_reply(connection_, xcb_query_tree(connection_, probe), nullptr),
                    &std::free);
                // openbox reparents a window it manages into its frame, so any parent but the root
                // means it was managed.
                return tree && tree->parent != root_;
            },
            2s);
        // The probe is destroyed whether or not it was framed, so no test window is left behind.
        xcb_destroy_window(connection_, probe);
        xcb_flush(connection_);
        if (framed) return true;
    }
    return false;
}

XSession::~XSession() {
    // Clients go before their server, and the host Xvfb goes last because Xephyr is drawn inside
    // it.
    compositor_.kill();
    window_manager_.kill();
    if (connection_) xcb_disconnect(connection_);
    server_.kill();
    host_.kill();
}

int XSession::width() const {
    return screen_->width_in_pixels;
}
int XSession::height() const {
    return screen_->height_in_pixels;
}
int XSession::depth() const {
    return screen_->root_depth;
}

std::map<std::string, std::string> XSession::environment() const {
    // Config, runtime and home directories come from the session's scratch dirs, and
    // QT_QPA_PLATFORM makes Qt programs use X11.
    return {{"DISPLAY", display_},
            {"QT_QPA_PLATFORM", "xcb"},
            {"XDG_CONFIG_HOME", dirs_.config.string()},
            {"XDG_RUNTIME_DIR", dirs_.runtime.string()},
            {"HOME", dirs_.root.string()}};
}

Process XSession::launch(const std::vector<std::string>& argv,
                         std::map<std::string, std::string> extra) const {
    auto env = environment();
    // Entries in `extra` replace the session's own, DISPLAY included.
    for (auto& [key, value] : extra)
        env[key] = value;
    return Process(argv, env);
}

std::string XSession::run(const std::string& command) const {
    // The command runs through a shell, so `command` may hold several commands or redirections.
    return command_output("export DISPLAY=" + display_ + "; " + command);
}

void XSession::xdotool(const std::string& arguments) const {
    run("xdotool " + arguments);
}

Rgb XSession::decode(std::uint32_t raw) const {
    // Each channel is taken out of the raw value with the root format's mask for that colour.
    return {static_cast<int>(channel_from_mask(raw, format_.red_mask)),
            static_cast<int>(channel_from_mask(raw, format_.green_mask)),
            static_cast<int>(channel_from_mask(raw, format_.blue_mask))};
}

Rgb XSession::pixel(int x, int y) const {
    // A 1x1 Z-pixmap read of every plane; the coordinates are narrowed to 16 bits.
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_,
                          static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 1, 1, ~0u),
            nullptr),
        &std::free);
    // A failed request, such as a point off the screen, gives -1 in every channel.
    if (!reply) return {-1, -1, -1};
    return rgb_of(packed_pixel(format_, xcb_get_image_data(reply.get())));
}

Picture XSession::screenshot() const {
    Picture shot{width(), height(), {}};
    shot.pixels.reserve(std::size_t(shot.width) * std::size_t(shot.height));
    // In bands, each well within a request's largest reply.
    const int rows_per_request = std::max(1, (4 << 20) / (shot.width * format_.bytes_per_pixel));
    for (int top = 0; top < shot.height; top += rows_per_request) {
        const int rows = std::min(rows_per_request, shot.height - top);
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, 0,
                                              static_cast<std::int16_t>(top),
                                              static_cast<std::uint16_t>(shot.width),
                                              static_cast<std::uint16_t>(rows), ~0u),
                                nullptr),
            &std::free);
        const std::uint8_t* data = reply ? xcb_get_image_data(reply.get()) : nullptr;
        // The stride comes from the reply, since rows may carry padding past width times bytes per
        // pixel.
        const int stride = reply ? xcb_get_image_data_length(reply.get()) / rows : 0;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                // A missing or short band still adds width x rows pixels of -1, so the picture
                // always holds width x height entries.
                if (!data || stride < shot.width * format_.bytes_per_pixel) {
                    shot.pixels.push_back({-1, -1, -1});
                    continue;
                }
                const std::uint32_t packed =
                    packed_pixel(format_, data + y * stride + x * format_.bytes_per_pixel);
                shot.pixels.push_back(rgb_of(packed));
            }
        }
    }
    return shot;
}

void XSession::paint_root(const std::function<std::uint32_t(int, int)>& raw) const {
    const int w = width();
    const int h = height();
    const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, screen_->root_depth, pixmap, root_,
                      static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
    const xcb_gcontext_t gc = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc, pixmap, 0, nullptr);
    const bool msb = format_.most_significant_first;
    const int bytes = format_.bytes_per_pixel;
    // About 60000 bytes a request: at 1024 wide and 4 bytes a pixel that is 14 rows for each
    // PutImage.
    const int rows_per_request = std::max(1, 60000 / (w * bytes));
    std::vector<std::uint8_t> data;
    for (int top = 0; top < h; top += rows_per_request) {
        const int rows = std::min(rows_per_request, h - top);
        data.assign(static_cast<std::size_t>(rows * w * bytes), 0);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t value = raw(x, top + y);
                std::uint8_t* out = &data[static_cast<std::size_t>((y * w + x) * bytes)];
                for (int b = 0; b < bytes; ++b) {
                    // Example: 0x00AABBCC at 4 bytes is stored CC BB AA 00 when the least
                    // significant byte comes first, and 00 AA BB CC otherwise.
                    const int shift = 8 * (msb ? bytes - 1 - b : b);
                    out[b] = static_cast<std::uint8_t>(value >> shift);
                }
            }
        }
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc,
                      static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(rows), 0,
                      static_cast<std::int16_t>(top), 0, screen_->root_depth,
                      static_cast<std::uint32_t>(data.size()), data.data());
    }
    // The pixmap becomes the root's background; a clear of width and height 0 covers the whole
    // window, so it repaints at once.
    xcb_change_window_attributes(connection_, root_, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(connection_, 0, root_, 0, 0, 0, 0);
    xcb_free_gc(connection_, gc);
    // A compositing manager draws the root window's picture itself, from
    // the pixmap these properties name, which must therefore stay.
    for (const char* name : {"_XROOTPMAP_ID", "_XSETROOT_ID"}) {
        const auto atom = std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)>(
            xcb_intern_atom_reply(
                connection_,
                xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)),
                                name),
                nullptr),
            &std::free);
        if (atom) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, atom->atom,
                                XCB_ATOM_PIXMAP, 32, 1, &pixmap);
        }
    }
    // The previous pixmap is freed only once nothing names it, and the new one is kept until the
    // next call.
    if (root_pixmap_) xcb_free_pixmap(connection_, root_pixmap_);
    root_pixmap_ = pixmap;
    // The GetInputFocus round trip returns only after the server has handled every request above,
    // so the new background is in place before the method returns.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

std::optional<xcb_window_t> XSession::find_window(const std::string& prefix) const {
    // A depth-first search from the root. Children pushed last are popped first, so higher windows
    // are searched before lower ones.
    std::vector<xcb_window_t> pending = {root_};
    while (!pending.empty()) {
        const xcb_window_t window = pending.back();
        pending.pop_back();
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, window), nullptr),
            &std::free);
        // An empty prefix matches the first window checked, the root itself.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            window_title(connection_, window).rfind(prefix, 0) == 0) {
            return window;
        }
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr),
            &std::free);
        if (!tree) continue;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        pending.insert(pending.end(), children,
                       children + xcb_query_tree_children_length(tree.get()));
    }
    return std::nullopt;
}

XSession::Rect XSession::geometry(xcb_window_t window) const {
    // The size is the inner area without the border, and the origin is the window's (0, 0)
    // translated into root coordinates; all zeros if either request fails.
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr),
        &std::free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
        xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr),
        &std::free);
    if (!size || !place) return {0, 0, 0, 0};
    return {place->dst_x, place->dst_y, size->width, size->height};
}

xcb_window_t XSession::top_level_at(int x, int y) const {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr), &std::free);
    if (!tree) return XCB_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // Children come bottom first.
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, children[i]), nullptr),
            &std::free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        const Rect area = geometry(children[i]);
        // The area is the inner one from geometry(), so a point on a window's border does not hit
        // it.
        if (x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height) {
            return children[i];
        }
    }
    return XCB_NONE;
}

xcb_window_t XSession::top_level_of(xcb_window_t window) const {
    while (true) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr),
            &std::free);
        // Climbs until the parent is the root. A top-level window, or a failed query, gives the
        // window itself back; the root, whose parent is none, gives the root back.
        if (!tree || tree->parent == root_ || tree->parent == XCB_NONE) return window;
        window = tree->parent;
    }
}

std::vector<std::uint32_t> XSession::cardinals(xcb_window_t window, const char* property) const {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, window, atom(connection_, property),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                               nullptr),
        &std::free);
    // Up to 64 four-byte units of a property of any type; the value length in bytes is divided by
    // 4, so 12 bytes give three values.
    if (!reply) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(values,
                                      values + xcb_get_property_value_length(reply.get()) / 4);
}
