// The X11 screen, read over a connection of our own beside Qt's: the pointer
// on the root window and a 1x1 image of the root window under it. Both are
// in the server's physical pixels, whatever scaling Qt applies.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xinerama.h>

#include "picking/root_format.h"
#include "picking/screen_backend.h"
#include "picking/xcb_changes.h"

struct XcbScreen {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    PixelLayout format{};
    // With several screens joined into one desktop, the parts of the root
    // window that no screen covers hold no picture: reads there are refused.
    bool joined_screens = false;
    std::vector<xcb_xinerama_screen_info_t> heads;
    // While picking, where the server tells of changes, the reader is read
    // only after one.
    XcbChanges changes;
    bool tells_changes = false;
};

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> own(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

void read_heads(XcbScreen& dc) {
    dc.heads.clear();
    const auto reply = own(xcb_xinerama_query_screens_reply(
        dc.connection, xcb_xinerama_query_screens(dc.connection), nullptr));
    if (!reply) return;
    const xcb_xinerama_screen_info_t* info = xcb_xinerama_query_screens_screen_info(reply.get());
    dc.heads.assign(info, info + xcb_xinerama_query_screens_screen_info_length(reply.get()));
}

void find_heads(XcbScreen& dc) {
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(dc.connection, &xcb_xinerama_id);
    if (!extension || !extension->present) return;
    const auto active = own(xcb_xinerama_is_active_reply(
        dc.connection, xcb_xinerama_is_active(dc.connection), nullptr));
    dc.joined_screens = active && active->state != 0;
    if (dc.joined_screens) read_heads(dc);
}

bool on_a_head(const XcbScreen& dc, int x, int y) {
    for (const auto& head : dc.heads) {
        if (x >= head.x_org && y >= head.y_org && x < head.x_org + head.width &&
            y < head.y_org + head.height) {
            return true;
        }
    }
    return false;
}

void* open_screen() {
    int number = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    auto screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < number && screens.rem; ++i)
        xcb_screen_next(&screens);
    const std::optional<PixelLayout> format =
        screens.rem ? root_format(setup, screens.data) : std::nullopt;
    if (!format) {
        xcb_disconnect(connection);
        return nullptr;
    }
    auto dc = std::make_unique<XcbScreen>();
    dc->connection = connection;
    dc->root = screens.data->root;
    dc->format = *format;
    find_heads(*dc);
    return dc.release();
}

void close_screen(void* state) {
    auto* screen = static_cast<XcbScreen*>(state);
    if (screen->tells_changes && screen_descriptor_watch) {
        screen_descriptor_watch(-1, nullptr, nullptr);
    }
    xcb_disconnect(screen->connection);
    delete screen;
}

std::optional<ScreenPoint> read_cursor(void* state) {
    auto* screen = static_cast<XcbScreen*>(state);
    const auto reply = own(xcb_query_pointer_reply(
        screen->connection, xcb_query_pointer(screen->connection, screen->root), nullptr));
    // On a multi-screen display without Xinerama the pointer may be on
    // another screen, where the root coordinates mean nothing for ours.
    if (!reply || !reply->same_screen) return std::nullopt;
    return ScreenPoint{reply->root_x, reply->root_y};
}

std::optional<std::uint32_t> read_one_pixel(XcbScreen* screen, int x, int y) {
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767) return std::nullopt;
    if (screen->joined_screens && !on_a_head(*screen, x, y)) {
        // A screen may have been added since the layout was last read.
        read_heads(*screen);
        if (!on_a_head(*screen, x, y)) return std::nullopt;
    }
    // Outside the screen the server answers with an error and no image.
    const auto reply = own(
        xcb_get_image_reply(screen->connection,
                            xcb_get_image(screen->connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                          screen->root, static_cast<std::int16_t>(x),
                                          static_cast<std::int16_t>(y), 1, 1, ~std::uint32_t{0}),
                            nullptr));
    if (!reply || xcb_get_image_data_length(reply.get()) < screen->format.bytes_per_pixel) {
        return std::nullopt;
    }
    return packed_pixel(screen->format, xcb_get_image_data(reply.get()));
}

std::optional<std::uint32_t> read_pixel(void* state, int x, int y) {
    auto* screen = static_cast<XcbScreen*>(state);
    const auto pixel = read_one_pixel(screen, x, y);
    // A pixel that could not be read is tried again a frame later, as
    // before anything told of changes.
    if (pixel) {
        note_read(screen->changes, x, y);
    } else {
        put_off_read(screen->changes);
    }
    return pixel;
}

// The loupe's pixels in one request: the part of the block that lies on
// the root window, each pixel kept only where a screen shows it.
bool read_block(void* state, int x, int y, PixelBlock& block) {
    auto* screen = static_cast<XcbScreen*>(state);
    block = PixelBlock{{x, y}, {}};
    if (xcb_connection_has_error(screen->connection)) return false;
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(screen->connection)).data;
    const int left = std::max(x - loupe_reach, 0);
    const int top = std::max(y - loupe_reach, 0);
    const int right = std::min(x + loupe_reach + 1, static_cast<int>(root->width_in_pixels));
    const int bottom = std::min(y + loupe_reach + 1, static_cast<int>(root->height_in_pixels));
    if (left >= right || top >= bottom) return false;
    const auto reply = own(xcb_get_image_reply(
        screen->connection,
        xcb_get_image(screen->connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                      static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                      static_cast<std::uint16_t>(right - left),
                      static_cast<std::uint16_t>(bottom - top), ~std::uint32_t{0}),
        nullptr));
    if (!reply) return false;
    const int length = xcb_get_image_data_length(reply.get());
    const int stride = length / (bottom - top);
    if (stride < (right - left) * screen->format.bytes_per_pixel) return false;
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    // A screen may have been added since the layout was last read.
    if (screen->joined_screens && !on_a_head(*screen, x, y)) read_heads(*screen);
    for (int row = top; row < bottom; ++row) {
        for (int column = left; column < right; ++column) {
            if (screen->joined_screens && !on_a_head(*screen, column, row)) continue;
            const std::uint8_t* pixel =
                data + (row - top) * stride + (column - left) * screen->format.bytes_per_pixel;
            block.pixels[static_cast<std::size_t>((row - y + loupe_reach) * loupe_cells + column -
                                                  x + loupe_reach)] =
                packed_pixel(screen->format, pixel);
        }
    }
    note_read(screen->changes, x, y);
    return true;
}

bool on_readable(void* state) {
    auto* screen = static_cast<XcbScreen*>(state);
    return take_change_events(screen->connection, screen->changes);
}

void begin_picking(void* state) {
    auto* screen = static_cast<XcbScreen*>(state);
    // Without a loop to wake, changes would go unread: read once a frame.
    screen->tells_changes =
        screen_descriptor_watch && watch_changes(screen->connection, screen->root, screen->changes);
    if (screen->tells_changes) {
        screen_descriptor_watch(xcb_get_file_descriptor(screen->connection), on_readable, screen);
    }
}

void end_picking(void* state) {
    auto* screen = static_cast<XcbScreen*>(state);
    if (!screen->tells_changes) return;
    screen_descriptor_watch(-1, nullptr, nullptr);
    stop_watching_changes(screen->connection, screen->root, screen->changes);
    screen->tells_changes = false;
}

bool tells_changes(void* state) {
    return static_cast<XcbScreen*>(state)->tells_changes;
}

int wait_ms(void* state, int idle_ms, double frame_ms) {
    auto* screen = static_cast<XcbScreen*>(state);
    return wait_for_change_ms(screen->connection, screen->changes, idle_ms, frame_ms);
}

bool changed(void* state) {
    auto* screen = static_cast<XcbScreen*>(state);
    return changed_since_read(screen->connection, screen->root, screen->changes);
}

void read_later(void* state) {
    put_off_read(static_cast<XcbScreen*>(state)->changes);
}

}  // namespace

const ScreenBackend xcb_screen_backend = {
    .name = "xcb",
    .for_wayland = false,
    .open = open_screen,
    .close = close_screen,
    .cursor = read_cursor,
    .pixel = read_pixel,
    .block = read_block,
    .begin_picking = begin_picking,
    .end_picking = end_picking,
    .changes = {tells_changes, wait_ms, changed, read_later},
};
