// The screen of a wlroots compositor (sway, Hyprland, river, labwc, Wayfire),
// over a Wayland connection of our own beside Qt's. A Wayland client can
// neither ask where the pointer is nor read the screen, so while picking a
// transparent overlay covers every output: pointer motion over it gives the
// position, and each sample is a screen copy of the one pixel under it. The
// overlay takes the keyboard, so S reaches us, and takes clicks, so none
// reaches another window. It dies with the connection if we do.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <linux/input-event-codes.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "picking/output_pixels.h"
#include "picking/screen_backend.h"
#include "picking/shm_format.h"
// The layer shell names an argument "namespace", a C++ keyword.
#define namespace name_space
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

// Declared ahead so that each Output can point back to the screen that owns it, which its layer
// callbacks need for the shm global and for clearing the pointer's output.
struct WlrScreen;

// Each wl_output global gets one of these. `name` is the registry name, which on_global_remove
// matches to find the output to drop. The overlay fields are null whenever picking is off.
struct Output {
    WlrScreen* screen = nullptr;
    std::uint32_t name = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdg_output = nullptr;
    int pixels_wide = 0, pixels_high = 0;     // the current mode
    int x = 0, y = 0, width = 0, height = 0;  // logical, in the desktop layout
    // The overlay while picking.
    wl_surface* surface = nullptr;
    // The layer-shell role of `surface`. hide_overlay_on destroys it before the surface it was
    // made from.
    zwlr_layer_surface_v1* layer = nullptr;
    // Made on the first usable configure. Once it exists, later configures are only acknowledged
    // and nothing is repainted.
    wl_buffer* buffer = nullptr;

    // Physical pixels per logical pixel. For example, a 3840-wide mode laid out 1920 logical wide
    // gives 2.0. Until xdg_output has reported a size, width is 0 and the ratio falls back to 1.0
    // rather than dividing by zero.
    double scale_x() const { return width > 0 ? double(pixels_wide) / width : 1.0; }
    double scale_y() const { return height > 0 ? double(pixels_high) / height : 1.0; }
};

// One capture of a screen copy, from request to its answer.
struct Capture {
    // The compositor's shm format code, handed back unchanged when the buffer is made. `layout` is
    // meaningful only when known_format is true.
    std::uint32_t format = 0;
    PixelLayout layout{};
    bool known_format = false;
    // copy_pixel tests for a width above zero to learn that the buffer event has arrived.
    int width = 0, height = 0, stride = 0;
    bool y_invert = false;
    // `done` is set by either the ready or the failed event, `ready` only by success. So done
    // without ready means the copy failed.
    bool done = false, ready = false;
};

// Everything on our own Wayland connection, behind the opaque state pointer the backend functions
// receive. close_screen releases all of it.
struct WlrScreen {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    zwlr_layer_shell_v1* layer_shell = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    zxdg_output_manager_v1* xdg_output_manager = nullptr;
    // Listeners keep raw Output pointers as their user data. unique_ptr keeps each address fixed
    // while the vector grows or erases.
    std::vector<std::unique_ptr<Output>> outputs;

    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    // The output whose overlay the pointer is currently over. While it is null, read_cursor and
    // read_pixel return nothing.
    Output* pointer_output = nullptr;
    double pointer_x = 0, pointer_y = 0;  // logical, on pointer_output

    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    // Null until the first keymap is compiled. Until then on_key and on_modifiers do nothing.
    xkb_state* keys = nullptr;

    wl_surface* cursor_surface = nullptr;
    wl_buffer* cursor_buffer = nullptr;

    // Scratch memory that every capture is copied into.
    int scratch_fd = -1;
    // Mapped to the memfd behind scratch_pool. A capture needing more than scratch_size bytes is
    // not copied.
    std::uint8_t* scratch = nullptr;
    wl_shm_pool* scratch_pool = nullptr;

    bool overlay_shown = false;
    // Becomes SCREEN_STOP on a click or a plain S over the overlay. begin_picking and end_picking
    // put it back to SCREEN_GO_ON.
    ScreenRequest request = SCREEN_GO_ON;
};

constexpr int scratch_size = 64 * 1024;
// Odd, so the crosshair has a centre pixel, at index 10, to use as the hotspot.
constexpr int cursor_size = 21;

// --- shared memory -------------------------------------------------------

int memory_file(std::size_t size) {
    // An anonymous file that children do not inherit. ftruncate gives it its size, and the new
    // bytes read as zero.
    const int fd = memfd_create("tintora", MFD_CLOEXEC);
    if (fd < 0) return -1;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A buffer of `width` x `height` ARGB pixels filled by `paint`, or null.
template <typename Paint>
wl_buffer* painted_buffer(wl_shm* shm, int width, int height, Paint paint) {
    // Four bytes per ARGB pixel. The 21 by 21 cursor takes 1764 bytes.
    const std::size_t size = std::size_t(width) * std::size_t(height) * 4;
    const int fd = memory_file(size);
    if (fd < 0) return nullptr;
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    paint(static_cast<std::uint32_t*>(data));
    // The compositor reads through its own mapping of the fd, so ours can go as soon as painting
    // is done.
    munmap(data, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
    // Destroying the pool and closing the fd leave the buffer usable. Only the returned wl_buffer
    // has to be released later.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// A crosshair with an open centre, so the pixel under the hotspot stays in
// view: black lines edged in white, readable on any color.
void paint_crosshair(std::uint32_t* pixels) {
    // With middle at 10, the arms are black from 3 pixels out to the border. White pixels flank
    // each arm and cap its inner end at distance 2. The 3 by 3 square around the hotspot stays
    // transparent, so (10,10) is clear, (12,10) is white and (13,10) is black.
    const int middle = cursor_size / 2;
    for (int y = 0; y < cursor_size; ++y) {
        for (int x = 0; x < cursor_size; ++x) {
            const int dx = std::abs(x - middle), dy = std::abs(y - middle);
            const bool line = (dx == 0 || dy == 0) && std::max(dx, dy) >= 3;
            const bool edge = (dx <= 1 || dy <= 1) && std::max(dx, dy) >= 2;
            pixels[y * cursor_size + x] = line ? 0xFF000000 : edge ? 0xFFFFFFFF : 0;
        }
    }
}

// --- events --------------------------------------------------------------

Output* output_of_surface(WlrScreen& screen, wl_surface* surface) {
    // The null check keeps a null surface from matching an output that has no overlay.
    for (auto& output : screen.outputs) {
        if (output->surface && output->surface == surface) return output.get();
    }
    return nullptr;
}

// The pointer only enters our own surfaces, and on this connection those are the overlays. The
// crosshair has to be set again on each enter, with that enter's serial. Its hotspot is the hole's
// centre, so the sampled pixel is the one in view.
void on_pointer_enter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface,
                      wl_fixed_t x, wl_fixed_t y) {
    auto& screen = *static_cast<WlrScreen*>(data);
    screen.pointer_output = output_of_surface(screen, surface);
    // Surface-local logical coordinates. Since the overlay covers its whole output, these are also
    // positions within the output.
    screen.pointer_x = wl_fixed_to_double(x);
    screen.pointer_y = wl_fixed_to_double(y);
    const int middle = cursor_size / 2;
    wl_pointer_set_cursor(pointer, serial, screen.cursor_surface, middle, middle);
}

// With no output under the pointer, reads return nothing until the next enter.
void on_pointer_leave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    static_cast<WlrScreen*>(data)->pointer_output = nullptr;
}

// Only the position is kept. Sampling happens when the picker asks, not on every motion.
void on_pointer_motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto& screen = *static_cast<WlrScreen*>(data);
    screen.pointer_x = wl_fixed_to_double(x);
    screen.pointer_y = wl_fixed_to_double(y);
}

// Any button counts, on press rather than release, and only while the overlay is up.
void on_pointer_button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t,
                       std::uint32_t state) {
    auto& screen = *static_cast<WlrScreen*>(data);
    // A click on the overlay picks the color under it.
    if (state == WL_POINTER_BUTTON_STATE_PRESSED && screen.overlay_shown) {
        screen.request = SCREEN_STOP;
    }
}

// Scrolling over the overlay is ignored.
void on_pointer_axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}

// The seat is bound at version 2, so the later pointer events never come.
const wl_pointer_listener pointer_listener = {
    .enter = on_pointer_enter,
    .leave = on_pointer_leave,
    .motion = on_pointer_motion,
    .button = on_pointer_button,
    .axis = on_pointer_axis,
    .frame = nullptr,
    .axis_source = nullptr,
    .axis_stop = nullptr,
    .axis_discrete = nullptr,
    .axis_value120 = nullptr,
};

// The keymap text arrives with a terminating NUL, hence `size - 1`. The old keymap and state are
// replaced only if the new one compiles. We own the fd in every case, so it is always closed.
void on_keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
               std::uint32_t size) {
    auto& screen = *static_cast<WlrScreen*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 1) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            xkb_keymap* keymap =
                xkb_keymap_new_from_buffer(screen.xkb, static_cast<const char*>(text), size - 1,
                                           XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(text, size);
            if (keymap) {
                xkb_state_unref(screen.keys);
                xkb_keymap_unref(screen.keymap);
                screen.keymap = keymap;
                screen.keys = xkb_state_new(keymap);
            }
        }
    }
    close(fd);
}

// Focus changes need no handling: keys only count while the overlay is shown.
void on_keyboard_enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void on_keyboard_leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}

void on_key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
            std::uint32_t state) {
    auto& screen = *static_cast<WlrScreen*>(data);
    // Releases are ignored, so holding S stops picking only once.
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED || !screen.keys || !screen.overlay_shown) return;
    // Plain S, as on the main window: no Shift, Ctrl or Alt held.
    for (const char* modifier : {XKB_MOD_NAME_SHIFT, XKB_MOD_NAME_CTRL, XKB_MOD_NAME_ALT}) {
        // The call returns -1 for an unknown modifier name, so only a positive result means the
        // modifier is held.
        if (xkb_state_mod_name_is_active(screen.keys, modifier, XKB_STATE_MODS_EFFECTIVE) > 0) {
            return;
        }
    }
    // Evdev key codes are X key codes less 8.
    const xkb_keysym_t symbol = xkb_state_key_get_one_sym(screen.keys, key + 8);
    if (symbol == XKB_KEY_s || symbol == XKB_KEY_S) screen.request = SCREEN_STOP;
}

// Keeps the xkb state in step with the compositor, so that both the modifier test and the keysym
// in on_key reflect what is really held or locked.
void on_modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                  std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    auto& screen = *static_cast<WlrScreen*>(data);
    if (screen.keys) xkb_state_update_mask(screen.keys, depressed, latched, locked, 0, 0, group);
}

// Repeat settings play no part: only presses are acted on.
void on_repeat_info(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener keyboard_listener = {
    on_keymap, on_keyboard_enter, on_keyboard_leave, on_key, on_modifiers, on_repeat_info,
};

// This event can come again as devices appear or vanish, so pointer and keyboard objects are made
// or destroyed to match. Losing the pointer also clears pointer_output, so reads stop.
void on_seat_capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto& screen = *static_cast<WlrScreen*>(data);
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !screen.pointer) {
        screen.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(screen.pointer, &pointer_listener, &screen);
    } else if (!pointer && screen.pointer) {
        wl_pointer_destroy(screen.pointer);
        screen.pointer = nullptr;
        screen.pointer_output = nullptr;
    }
    if (keyboard && !screen.keyboard) {
        screen.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(screen.keyboard, &keyboard_listener, &screen);
    } else if (!keyboard && screen.keyboard) {
        wl_keyboard_destroy(screen.keyboard);
        screen.keyboard = nullptr;
    }
}

// The seat's name is not used.
void on_seat_name(void*, wl_seat*, const char*) {}

const wl_seat_listener seat_listener = {on_seat_capabilities, on_seat_name};

// The output's place comes from xdg_output in logical coordinates, so the physical geometry here
// is ignored.
void on_output_geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t, const char*, const char*, std::int32_t) {}

// Outputs may list several modes. Only the one flagged current gives the output's physical size.
void on_output_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                    std::int32_t height, std::int32_t) {
    auto& output = *static_cast<Output*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        output.pixels_wide = width;
        output.pixels_high = height;
    }
}

// Neither the done event nor the integer scale is used: the scale is derived from the mode and the
// logical size.
void on_output_done(void*, wl_output*) {}
void on_output_scale(void*, wl_output*, std::int32_t) {}

// Bound at version 2: no name or description events.
const wl_output_listener output_listener = {
    .geometry = on_output_geometry,
    .mode = on_output_mode,
    .done = on_output_done,
    .scale = on_output_scale,
    .name = nullptr,
    .description = nullptr,
};

// The output's top-left corner in the logical desktop layout. read_cursor adds it and read_pixel
// subtracts it.
void on_logical_position(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    auto& output = *static_cast<Output*>(data);
    output.x = x;
    output.y = y;
}

// For example, a 3840 by 2160 mode at scale 2 reports 1920 by 1080 here.
void on_logical_size(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    auto& output = *static_cast<Output*>(data);
    output.width = width;
    output.height = height;
}

void on_xdg_output_done(void*, zxdg_output_v1*) {}
void on_xdg_output_name(void*, zxdg_output_v1*, const char*) {}

// The name handler fills the description slot too. Both take a string, and neither is needed.
const zxdg_output_v1_listener xdg_output_listener = {
    on_logical_position, on_logical_size,    on_xdg_output_done,
    on_xdg_output_name,  on_xdg_output_name,
};

// Called both when an output arrives and when the manager arrives, whichever comes second. The
// guard makes any repeat call do nothing.
void watch_output(WlrScreen& screen, Output& output) {
    if (output.xdg_output || !screen.xdg_output_manager) return;
    output.xdg_output =
        zxdg_output_manager_v1_get_xdg_output(screen.xdg_output_manager, output.output);
    zxdg_output_v1_add_listener(output.xdg_output, &xdg_output_listener, &output);
}

// Does nothing for an output without an overlay, so end_picking and forget_output can call it on
// every output.
void hide_overlay_on(Output& output) {
    if (output.layer) zwlr_layer_surface_v1_destroy(output.layer);
    if (output.surface) wl_surface_destroy(output.surface);
    if (output.buffer) wl_buffer_destroy(output.buffer);
    output.layer = nullptr;
    output.surface = nullptr;
    output.buffer = nullptr;
}

// The acknowledgement must come before any commit that follows a configure. With size 0 and all
// four anchors, the compositor chooses the size, the whole output. A zero size means it has not
// chosen yet, so drawing waits for a later configure.
void on_layer_configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                        std::uint32_t width, std::uint32_t height) {
    auto& output = *static_cast<Output*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    if (output.buffer || width == 0 || height == 0) return;
    // Fully transparent: the overlay must not change what is sampled.
    // The memory stays untouched, so it costs nothing until the compositor
    // reads it.
    output.buffer =
        painted_buffer(output.screen->shm, int(width), int(height), [](std::uint32_t*) {});
    if (!output.buffer) return;
    wl_surface_attach(output.surface, output.buffer, 0, 0);
    wl_surface_damage(output.surface, 0, 0, std::int32_t(width), std::int32_t(height));
    wl_surface_commit(output.surface);
}

// The compositor may close an overlay on its own. The pointer's output is cleared first so that no
// read uses it afterwards.
void on_layer_closed(void* data, zwlr_layer_surface_v1*) {
    auto& output = *static_cast<Output*>(data);
    if (output.screen->pointer_output == &output) output.screen->pointer_output = nullptr;
    hide_overlay_on(output);
}

const zwlr_layer_surface_v1_listener layer_listener = {on_layer_configure, on_layer_closed};

// Nothing is attached yet. This first commit asks the compositor for a configure, and
// on_layer_configure attaches the buffer. Anchoring all edges at size 0 stretches the surface over
// the output. An exclusive zone of -1 lets it cover panels too, and exclusive keyboard
// interactivity sends keys to us.
void show_overlay_on(WlrScreen& screen, Output& output) {
    if (output.surface) return;
    output.surface = wl_compositor_create_surface(screen.compositor);
    output.layer =
        zwlr_layer_shell_v1_get_layer_surface(screen.layer_shell, output.surface, output.output,
                                              ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "tintora-picker");
    zwlr_layer_surface_v1_add_listener(output.layer, &layer_listener, &output);
    zwlr_layer_surface_v1_set_anchor(
        output.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                          ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(output.layer, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(output.layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        output.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    wl_surface_commit(output.surface);
}

// Binds each global at the lower of the offered version and the highest this code handles. That
// keeps the events sent to the listener tables above within what they expect.
void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) {
    auto& screen = *static_cast<WlrScreen*>(data);
    const auto bind = [&](const wl_interface* wanted, std::uint32_t highest) {
        return wl_registry_bind(registry, name, wanted, std::min(version, highest));
    };
    const std::string_view kind = interface;
    if (kind == wl_compositor_interface.name) {
        screen.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (kind == wl_shm_interface.name) {
        screen.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (kind == wl_seat_interface.name && !screen.seat) {
        screen.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 2));
        wl_seat_add_listener(screen.seat, &seat_listener, &screen);
    } else if (kind == zwlr_layer_shell_v1_interface.name) {
        screen.layer_shell =
            static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 1));
    } else if (kind == zwlr_screencopy_manager_v1_interface.name) {
        screen.screencopy = static_cast<zwlr_screencopy_manager_v1*>(
            bind(&zwlr_screencopy_manager_v1_interface, 1));
    } else if (kind == zxdg_output_manager_v1_interface.name) {
        screen.xdg_output_manager =
            static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 2));
        // Outputs announced before the manager get their xdg_output now.
        for (auto& output : screen.outputs)
            watch_output(screen, *output);
    } else if (kind == wl_output_interface.name) {
        auto output = std::make_unique<Output>();
        output->screen = &screen;
        output->name = name;
        output->output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        wl_output_add_listener(output->output, &output_listener, output.get());
        watch_output(screen, *output);
        // An output that appears while picking gets its overlay straight away.
        if (screen.overlay_shown) show_overlay_on(screen, *output);
        screen.outputs.push_back(std::move(output));
    }
}

// The overlay objects go first, then the xdg_output made from this output, then the output itself.
void forget_output(Output& output) {
    hide_overlay_on(output);
    if (output.xdg_output) zxdg_output_v1_destroy(output.xdg_output);
    wl_output_destroy(output.output);
}

// Only outputs are tracked by registry name. Removal of any other global is ignored.
void on_global_remove(void* data, wl_registry*, std::uint32_t name) {
    auto& screen = *static_cast<WlrScreen*>(data);
    std::erase_if(screen.outputs, [&](const std::unique_ptr<Output>& output) {
        if (output->name != name) return false;
        if (screen.pointer_output == output.get()) screen.pointer_output = nullptr;
        forget_output(*output);
        return true;
    });
}

const wl_registry_listener registry_listener = {on_global, on_global_remove};

// --- the connection ------------------------------------------------------

// Reads and handles what the compositor has sent, waiting at most
// `timeout_ms` for something to arrive. False once the connection is lost.
bool pump(WlrScreen& screen, int timeout_ms) {
    wl_display* display = screen.display;
    // prepare_read fails while events are already queued. Those are dispatched first, then it is
    // tried again.
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) return false;
    }
    // Sends our pending requests before waiting, since the answer we wait for may depend on them.
    wl_display_flush(display);
    pollfd ready{wl_display_get_fd(display), POLLIN, 0};
    // A timeout of 0 only checks for data. When nothing is read, cancel_read has to release the
    // read that was prepared.
    if (poll(&ready, 1, timeout_ms) > 0) {
        if (wl_display_read_events(display) < 0) return false;
    } else {
        wl_display_cancel_read(display);
    }
    return wl_display_dispatch_pending(display) >= 0;
}

void on_capture_buffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format,
                       std::uint32_t width, std::uint32_t height, std::uint32_t stride) {
    auto& capture = *static_cast<Capture*>(data);
    const auto layout = shm_layout(format);
    capture.format = format;
    capture.known_format = layout.has_value();
    if (layout) capture.layout = *layout;
    capture.width = int(width);
    capture.height = int(height);
    capture.stride = int(stride);
}

void on_capture_flags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    static_cast<Capture*>(data)->y_invert = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}

void on_capture_ready(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                      std::uint32_t) {
    auto& capture = *static_cast<Capture*>(data);
    capture.done = capture.ready = true;
}

void on_capture_failed(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<Capture*>(data)->done = true;
}

const zwlr_screencopy_frame_v1_listener capture_listener = {
    on_capture_buffer,
    on_capture_flags,
    on_capture_ready,
    on_capture_failed,
};

// Waits for `capture` to be answered, at most a fifth of a second: a
// compositor that copies on its next frame answers within one refresh.
bool await(WlrScreen& screen, const Capture& capture, bool (*answered)(const Capture&)) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(200);
    while (!answered(capture)) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !pump(screen, int(left))) return false;
    }
    return true;
}

// Copies a small region of the output around physical pixel (px, py) into scratch and reads the
// one pixel back. The region is asked for in logical coordinates, and span_holding also gives the
// pixel's offset within it. The frame is destroyed on every path.
std::optional<std::uint32_t> copy_pixel(WlrScreen& screen, Output& output, int px, int py) {
    const CaptureSpan column = span_holding(px, output.scale_x(), output.width);
    const CaptureSpan row = span_holding(py, output.scale_y(), output.height);
    Capture capture;
    zwlr_screencopy_frame_v1* frame = zwlr_screencopy_manager_v1_capture_output_region(
        screen.screencopy, 0, output.output, column.start, row.start, column.length, row.length);
    zwlr_screencopy_frame_v1_add_listener(frame, &capture_listener, &capture);
    std::optional<std::uint32_t> pixel;
    // First stage: wait until the compositor has described the buffer it wants, or has failed.
    const bool described =
        await(screen, capture, [](const Capture& c) { return c.width > 0 || c.done; });
    const std::size_t bytes = std::size_t(capture.stride) * std::size_t(capture.height);
    // The copy goes ahead only if there is a description, no failure, a format shm_layout knows, a
    // size that fits scratch, and an offset that lies inside the buffer it described.
    if (described && !capture.done && capture.known_format && bytes <= scratch_size &&
        column.offset < capture.width && row.offset < capture.height) {
        // Every capture uses offset 0 of the same pool. That works because captures are strictly
        // one at a time.
        wl_buffer* buffer = wl_shm_pool_create_buffer(
            screen.scratch_pool, 0, capture.width, capture.height, capture.stride, capture.format);
        zwlr_screencopy_frame_v1_copy(frame, buffer);
        if (await(screen, capture, [](const Capture& c) { return c.done; }) && capture.ready) {
            const int line = capture.y_invert ? capture.height - 1 - row.offset : row.offset;
            pixel =
                packed_pixel(capture.layout, screen.scratch + line * capture.stride +
                                                 column.offset * capture.layout.bytes_per_pixel);
        }
        // Destroyed after the copy has finished or timed out.
        wl_buffer_destroy(buffer);
    }
    zwlr_screencopy_frame_v1_destroy(frame);
    return pixel;
}

// --- the reader ----------------------------------------------------------

void close_screen(void* state) {
    // open_screen also calls this on a partly built screen, so each object is checked before it is
    // released. Objects go before the globals that made them.
    auto* screen = static_cast<WlrScreen*>(state);
    for (auto& output : screen->outputs)
        forget_output(*output);
    screen->outputs.clear();
    if (screen->scratch_pool) wl_shm_pool_destroy(screen->scratch_pool);
    if (screen->scratch) munmap(screen->scratch, scratch_size);
    if (screen->scratch_fd >= 0) close(screen->scratch_fd);
    if (screen->cursor_buffer) wl_buffer_destroy(screen->cursor_buffer);
    if (screen->cursor_surface) wl_surface_destroy(screen->cursor_surface);
    if (screen->pointer) wl_pointer_destroy(screen->pointer);
    if (screen->keyboard) wl_keyboard_destroy(screen->keyboard);
    if (screen->seat) wl_seat_destroy(screen->seat);
    if (screen->xdg_output_manager) zxdg_output_manager_v1_destroy(screen->xdg_output_manager);
    if (screen->screencopy) zwlr_screencopy_manager_v1_destroy(screen->screencopy);
    if (screen->layer_shell) zwlr_layer_shell_v1_destroy(screen->layer_shell);
    if (screen->shm) wl_shm_destroy(screen->shm);
    if (screen->compositor) wl_compositor_destroy(screen->compositor);
    if (screen->registry) wl_registry_destroy(screen->registry);
    xkb_state_unref(screen->keys);
    xkb_keymap_unref(screen->keymap);
    xkb_context_unref(screen->xkb);
    // The compositor drops every object of ours with the connection.
    if (screen->display) wl_display_disconnect(screen->display);
    delete screen;
}

// Returns null when the compositor lacks any global this backend needs, or when shared memory
// cannot be set up.
void* open_screen() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return nullptr;
    auto* screen = new WlrScreen;
    screen->display = display;
    screen->xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    screen->registry = wl_display_get_registry(display);
    wl_registry_add_listener(screen->registry, &registry_listener, screen);
    // The globals, then what the outputs and the seat say of themselves.
    const bool answered = wl_display_roundtrip(display) >= 0 && wl_display_roundtrip(display) >= 0;
    const bool capable = answered && screen->compositor && screen->shm && screen->seat &&
                         screen->layer_shell && screen->screencopy && screen->xdg_output_manager &&
                         screen->xkb;
    if (capable) {
        screen->scratch_fd = memory_file(scratch_size);
        void* scratch = screen->scratch_fd < 0 ? MAP_FAILED
                                               : mmap(nullptr, scratch_size, PROT_READ | PROT_WRITE,
                                                      MAP_SHARED, screen->scratch_fd, 0);
        if (scratch != MAP_FAILED) {
            screen->scratch = static_cast<std::uint8_t*>(scratch);
            screen->scratch_pool =
                wl_shm_create_pool(screen->shm, screen->scratch_fd, scratch_size);
            screen->cursor_surface = wl_compositor_create_surface(screen->compositor);
            screen->cursor_buffer =
                painted_buffer(screen->shm, cursor_size, cursor_size, paint_crosshair);
            if (screen->cursor_buffer) {
                wl_surface_attach(screen->cursor_surface, screen->cursor_buffer, 0, 0);
                wl_surface_damage(screen->cursor_surface, 0, 0, cursor_size, cursor_size);
                wl_surface_commit(screen->cursor_surface);
                // Sends the cursor's content now, so it is in place before the first pointer
                // enter.
                wl_display_flush(display);
                return screen;
            }
        }
    }
    close_screen(screen);
    return nullptr;
}

std::optional<ScreenPoint> read_cursor(void* state) {
    auto& screen = *static_cast<WlrScreen*>(state);
    // Handles any pending motion without waiting. Outside every overlay there is no position.
    if (!pump(screen, 0) || !screen.pointer_output) return std::nullopt;
    const Output& output = *screen.pointer_output;
    // The result is the output's logical origin plus a physical pixel index within it, the same
    // form read_pixel takes apart again.
    return ScreenPoint{
        output.x + physical_pixel(screen.pointer_x, output.scale_x(), output.pixels_wide),
        output.y + physical_pixel(screen.pointer_y, output.scale_y(), output.pixels_high)};
}

// Positions are the output's place in the desktop plus the physical pixel
// within it, so they are exact on every output whatever its scale.
std::optional<std::uint32_t> read_pixel(void* state, int x, int y) {
    // Only the output under the pointer is sampled. A position outside its physical size returns
    // nothing.
    auto& screen = *static_cast<WlrScreen*>(state);
    Output* output = screen.pointer_output;
    if (!output) return std::nullopt;
    const int px = x - output->x, py = y - output->y;
    if (px < 0 || py < 0 || px >= output->pixels_wide || py >= output->pixels_high) {
        return std::nullopt;
    }
    return copy_pixel(screen, *output, px, py);
}

void begin_picking(void* state) {
    auto& screen = *static_cast<WlrScreen*>(state);
    // Set before the loop, so on_global also covers outputs that arrive while picking, and so that
    // clicks and S start to count.
    screen.overlay_shown = true;
    screen.request = SCREEN_GO_ON;
    for (auto& output : screen.outputs)
        show_overlay_on(screen, *output);
    // The overlay is up, and the pointer over it, before the first sample.
    wl_display_roundtrip(screen.display);
}

void end_picking(void* state) {
    auto& screen = *static_cast<WlrScreen*>(state);
    screen.overlay_shown = false;
    screen.request = SCREEN_GO_ON;
    // Its overlay is about to go, so no read may use it.
    screen.pointer_output = nullptr;
    for (auto& output : screen.outputs)
        hide_overlay_on(*output);
    // Sends the destroy requests at once instead of at the next pump, so the overlays leave the
    // screen now.
    wl_display_flush(screen.display);
}

ScreenRequest pending_request(void* state) {
    auto& screen = *static_cast<WlrScreen*>(state);
    // Handles events first, so a click or S that has arrived since the last call is reported.
    pump(screen, 0);
    return screen.request;
}

}  // namespace

// Positional: name, open, close, cursor, pixel, begin, end, request. This backend fills every
// slot.
const ScreenBackend wlroots_screen_backend = {
    "wlroots",  open_screen,   close_screen, read_cursor,
    read_pixel, begin_picking, end_picking,  pending_request,
};
