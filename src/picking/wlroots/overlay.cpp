// The overlay of the wlroots reader: one transparent surface on the overlay
// layer of every output while picking, taking the pointer (its position, and
// a click to stop) and the keyboard (plain S to stop).
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "picking/wlroots/state.h"

namespace wlroots {

namespace {

// Searches the outputs for the one whose overlay is `surface`. A null surface never matches,
// because outputs with no overlay are skipped before the comparison.
Output* output_of_surface(WlrScreen& screen, wl_surface* surface) {
    for (auto& output : screen.outputs) {
        if (output->surface && output->surface == surface) return output.get();
    }
    return nullptr;
}

// The overlay is anchored to all four edges of its output, so the surface-local position is the
// pointer's logical position within that output. The cursor has to be set again with each enter's
// serial. Its hotspot is the middle of the crosshair image, so the crosshair's centre marks the
// sampled pixel.
void on_pointer_enter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface,
                      wl_fixed_t x, wl_fixed_t y) {
    auto& screen = *static_cast<WlrScreen*>(data);
    // This is null when the surface is no output's overlay. In that case read_cursor, read_pixel
    // and read_block all return nothing until the next enter.
    screen.pointer_output = output_of_surface(screen, surface);
    screen.pointer_x = wl_fixed_to_double(x);
    screen.pointer_y = wl_fixed_to_double(y);
    mark_change(screen);
    const int middle = cursor_size / 2;
    wl_pointer_set_cursor(pointer, serial, screen.cursor_surface, middle, middle);
}

// Leaving clears the output, so nothing is sampled while the pointer is off every overlay.
void on_pointer_leave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    auto& screen = *static_cast<WlrScreen*>(data);
    screen.pointer_output = nullptr;
    mark_change(screen);
}

// Motion is reported only while the pointer is over the surface it entered, so pointer_output
// stays valid and only the position changes.
void on_pointer_motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto& screen = *static_cast<WlrScreen*>(data);
    screen.pointer_x = wl_fixed_to_double(x);
    screen.pointer_y = wl_fixed_to_double(y);
    mark_change(screen);
}

// Only presses count, and only while picking. The release of the same click is ignored, so a pick
// ends on the press and the release goes nowhere.
void on_pointer_button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                       std::uint32_t state) {
    auto& screen = *static_cast<WlrScreen*>(data);
    if (state != WL_POINTER_BUTTON_STATE_PRESSED || !screen.overlay_shown) return;
    // A click on the overlay picks the color under it; in a single pick the
    // secondary button cancels.
    constexpr std::uint32_t secondary = 0x111;  // BTN_RIGHT
    // In continuous picking every button stops. In a single pick the secondary button drops the
    // pick and any other button stops it.
    screen.request = screen.single_pick && button == secondary ? SCREEN_DROP : SCREEN_STOP;
}

// Scrolling is ignored, but the handler must exist because axis events can arrive at this version.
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

// The compositor sends the keymap as a file of `size` bytes whose text ends in a NUL, hence `size
// - 1`. Only a keymap that compiles replaces the current keymap and state. Otherwise the previous
// ones, or none before the first keymap, stay in use. A fresh xkb state starts with no modifiers
// until the next modifiers event.
void on_keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
               std::uint32_t size) {
    auto& screen = *static_cast<WlrScreen*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 1) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            xkb_keymap* keymap =
                xkb_keymap_new_from_buffer(screen.xkb, static_cast<const char*>(text), size - 1,
                                           XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
            // The mapping is released as soon as the keymap is compiled, because the compiled
            // keymap does not need the text.
            munmap(text, size);
            if (keymap) {
                xkb_state_unref(screen.keys);
                xkb_keymap_unref(screen.keymap);
                screen.keymap = keymap;
                screen.keys = xkb_state_new(keymap);
            }
        }
    }
    // The descriptor belongs to us once it is received, so it is closed whatever the format and
    // whether or not mapping succeeded.
    close(fd);
}

// Focus changes are ignored. Keys are acted on only while overlay_shown is set, and the exclusive
// keyboard interactivity gives the focus to the overlay.
void on_keyboard_enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void on_keyboard_leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}

// Moves the pointer by whole physical pixels of its output, through the
// compositor's virtual pointer: to the middle of the pixel, so that the
// logical position the compositor keeps falls inside it at every scale.
void move_pointer(WlrScreen& screen, int dx, int dy) {
    // The virtual pointer manager is optional in open_screen. Without it, or before the pointer is
    // on an overlay, the arrow keys do nothing.
    Output* output = screen.pointer_output;
    if (!output || !screen.virtual_pointers || !screen.seat) return;
    // The virtual pointer is created on first use and then reused. close_screen destroys it.
    if (!screen.virtual_pointer) {
        screen.virtual_pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(
            screen.virtual_pointers, screen.seat);
    }
    // Converts the logical position to the physical pixel under it, adds the step, and clamps the
    // result to the output, so moves stop at its edge. It then returns the pixel's centre in
    // logical units. For example, at scale 1.5 and logical 10.2: floor(15.3) = 15, plus 1 is 16,
    // and 16.5 / 1.5 = 11.0. That value maps back to pixel 16.
    const auto pixel = [](double logical, double scale, int step, int pixels) {
        const int at = static_cast<int>(std::floor(logical * scale)) + step;
        return (std::clamp(at, 0, pixels - 1) + 0.5) / scale;
    };
    const double x =
        output->x + pixel(screen.pointer_x, output->scale_x(), dx, output->pixels_wide);
    const double y =
        output->y + pixel(screen.pointer_y, output->scale_y(), dy, output->pixels_high);
    // Absolute motion spans the box around every output.
    int left = output->x, top = output->y, right = left + output->width,
        bottom = top + output->height;
    // The starting box is this output's own, and it is widened to cover every output. For example,
    // outputs spanning 0–1920 and 1920–3200 give an extent 3200 wide.
    for (const auto& other : screen.outputs) {
        left = std::min(left, other->x);
        top = std::min(top, other->y);
        right = std::max(right, other->x + other->width);
        bottom = std::max(bottom, other->y + other->height);
    }
    // Positions and extents are scaled by 256 so that the half-pixel centre survives the
    // protocol's integer coordinates. For example, 11.0 logical pixels from the left becomes 2816
    // out of 819200.
    constexpr std::uint32_t steps = 256;  // to a logical pixel
    zwlr_virtual_pointer_v1_motion_absolute(
        screen.virtual_pointer, 0, static_cast<std::uint32_t>(std::lround((x - left) * steps)),
        static_cast<std::uint32_t>(std::lround((y - top) * steps)),
        static_cast<std::uint32_t>((right - left) * steps),
        static_cast<std::uint32_t>((bottom - top) * steps));
    // The frame ends the event group. The flush sends it at once because no roundtrip follows. The
    // compositor's resulting motion over the overlay then updates pointer_x and pointer_y through
    // on_pointer_motion.
    zwlr_virtual_pointer_v1_frame(screen.virtual_pointer);
    wl_display_flush(screen.display);
}

// A single pick's keys: Enter and Space take, Escape cancels, the arrows
// move the pointer (ten pixels with Shift). True when the key was one.
bool single_pick_key(WlrScreen& screen, xkb_keysym_t symbol) {
    // Shift is read from the xkb state that on_modifiers keeps current, so it reflects the
    // modifiers at the time of the key.
    const bool far =
        xkb_state_mod_name_is_active(screen.keys, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0;
    const int step = far ? 10 : 1;
    switch (symbol) {
        case XKB_KEY_Return:
        case XKB_KEY_KP_Enter:
        case XKB_KEY_space:
            screen.request = SCREEN_STOP;
            return true;
        case XKB_KEY_Escape:
            screen.request = SCREEN_DROP;
            return true;
        case XKB_KEY_Left:
        case XKB_KEY_KP_Left:
            move_pointer(screen, -step, 0);
            return true;
        case XKB_KEY_Right:
        case XKB_KEY_KP_Right:
            move_pointer(screen, step, 0);
            return true;
        case XKB_KEY_Up:
        case XKB_KEY_KP_Up:
            move_pointer(screen, 0, -step);
            return true;
        case XKB_KEY_Down:
        case XKB_KEY_KP_Down:
            move_pointer(screen, 0, step);
            return true;
        default:
            return false;
    }
}

// The compositor's repeat settings are ignored and no repeat is generated here, so holding an
// arrow key moves the pointer once. Nothing is done until a keymap has arrived and created `keys`.
void on_key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
            std::uint32_t state) {
    auto& screen = *static_cast<WlrScreen*>(data);
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED || !screen.keys || !screen.overlay_shown) return;
    // Evdev key codes are X key codes less 8.
    if (screen.single_pick) {
        // In a single pick, modifiers do not block keys: Shift only lengthens the arrow steps.
        single_pick_key(screen, xkb_state_key_get_one_sym(screen.keys, key + 8));
        return;
    }
    // Plain S, as on the main window: no Shift, Ctrl or Alt held.
    for (const char* modifier : {XKB_MOD_NAME_SHIFT, XKB_MOD_NAME_CTRL, XKB_MOD_NAME_ALT}) {
        if (xkb_state_mod_name_is_active(screen.keys, modifier, XKB_STATE_MODS_EFFECTIVE) > 0) {
            return;
        }
    }
    // Evdev key codes are X key codes less 8.
    const xkb_keysym_t symbol = xkb_state_key_get_one_sym(screen.keys, key + 8);
    // Both cases are accepted, so S still stops the pick when Caps Lock turns it into the capital.
    if (symbol == XKB_KEY_s || symbol == XKB_KEY_S) screen.request = SCREEN_STOP;
}

// Copies the compositor's modifier masks into the xkb state. The group is passed as the locked
// layout. Before the first keymap, `keys` is null and the masks are dropped.
void on_modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                  std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    auto& screen = *static_cast<WlrScreen*>(data);
    if (screen.keys) xkb_state_update_mask(screen.keys, depressed, latched, locked, 0, 0, group);
}

void on_repeat_info(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener keyboard_listener = {
    on_keymap, on_keyboard_enter, on_keyboard_leave, on_key, on_modifiers, on_repeat_info,
};

// Each capability event gives the full set, so the pointer and keyboard are created when a
// capability appears and destroyed when it goes. A repeated set changes nothing. Losing the
// pointer also clears pointer_output, so no stale output is sampled.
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

void on_seat_name(void*, wl_seat*, const char*) {}

}  // namespace

// This listener is outside the anonymous namespace because on_global, where the seat is bound,
// uses it.
const wl_seat_listener seat_listener = {on_seat_capabilities, on_seat_name};

// Hiding can be called more than once. Each object is destroyed only if present and then nulled,
// so a later show_overlay_on starts afresh.
void hide_overlay_on(Output& output) {
    // The loupe stands on the overlay and goes first.
    if (output.screen->loupe.output == &output) hide_loupe(*output.screen);
    // The layer surface is destroyed before the surface it gives a role to.
    if (output.layer) zwlr_layer_surface_v1_destroy(output.layer);
    if (output.surface) wl_surface_destroy(output.surface);
    if (output.buffer) wl_buffer_destroy(output.buffer);
    output.layer = nullptr;
    output.surface = nullptr;
    output.buffer = nullptr;
}

namespace {

// Every configure must be acknowledged. The buffer is made only once, at the first configure with
// a real size, and later configures keep it. A configure of zero size is skipped.
void on_layer_configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                        std::uint32_t width, std::uint32_t height) {
    auto& output = *static_cast<Output*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    if (output.buffer || width == 0 || height == 0) return;
    // Fully transparent: the overlay must not change what is sampled.
    output.buffer = clear_buffer(output.screen->shm, int(width), int(height));
    // If making the buffer fails, the surface stays unmapped. Because `buffer` is still null, the
    // next configure tries again.
    if (!output.buffer) return;
    wl_surface_attach(output.surface, output.buffer, 0, 0);
    wl_surface_damage(output.surface, 0, 0, std::int32_t(width), std::int32_t(height));
    wl_surface_commit(output.surface);
}

// When the compositor closes the layer, pointer_output is cleared first so no read goes to an
// output whose overlay is being torn down.
void on_layer_closed(void* data, zwlr_layer_surface_v1*) {
    auto& output = *static_cast<Output*>(data);
    if (output.screen->pointer_output == &output) output.screen->pointer_output = nullptr;
    hide_overlay_on(output);
}

const zwlr_layer_surface_v1_listener layer_listener = {on_layer_configure, on_layer_closed};

}  // namespace

// Showing does nothing when the overlay is already up, so both begin_picking and on_global can
// call it for the same output.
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
    // Size 0 with all four anchors stretches the surface over the whole output. An exclusive zone
    // of -1 keeps it from being moved aside by panels, so it covers them too.
    zwlr_layer_surface_v1_set_size(output.layer, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(output.layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        output.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    // This first commit carries no buffer. It asks the compositor for the configure that
    // on_layer_configure answers with the transparent buffer.
    wl_surface_commit(output.surface);
}

}  // namespace wlroots
