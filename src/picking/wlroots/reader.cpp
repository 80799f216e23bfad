// The screen of a wlroots compositor (sway, Hyprland, river, labwc, Wayfire),
// over a Wayland connection of our own beside Qt's. A Wayland client can
// neither ask where the pointer is nor read the screen, so while picking a
// transparent overlay covers every output: pointer motion over it gives the
// position, and each sample is a screen copy of the one pixel under it. The
// overlay takes the keyboard, so S reaches us, and takes clicks, so none
// reaches another window. It dies with the connection if we do.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "picking/screen_backend.h"
#include "picking/wlroots/output_pixels.h"
#include "picking/wlroots/state.h"

namespace wlroots {
namespace {

// Of the geometry, only the transform is kept. The position, physical size and the two name
// strings are ignored.
void on_output_geometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t, std::int32_t, const char*, const char*,
                        std::int32_t transform) {
    static_cast<Output*>(data)->transform = transform;
}

// Only the current mode's size is kept. It gives the output's size in physical pixels, which
// bounds every pixel index and copy.
void on_output_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                    std::int32_t height, std::int32_t) {
    auto& output = *static_cast<Output*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        output.pixels_wide = width;
        output.pixels_high = height;
    }
}

// The integer scale event is ignored. It is rounded, and the scale is taken from the pixel and
// logical sizes instead.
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

// This is the output's place in the logical desktop. It is the origin that read_cursor adds
// physical offsets to.
void on_logical_position(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    auto& output = *static_cast<Output*>(data);
    output.x = x;
    output.y = y;
}

// The logical size bounds the span of absolute pointer motion in move_pointer.
void on_logical_size(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    auto& output = *static_cast<Output*>(data);
    output.width = width;
    output.height = height;
}

void on_xdg_output_done(void*, zxdg_output_v1*) {}
void on_xdg_output_name(void*, zxdg_output_v1*, const char*) {}

// The name and description events both carry one string, so the same empty handler serves both
// slots.
const zxdg_output_v1_listener xdg_output_listener = {
    on_logical_position, on_logical_size,    on_xdg_output_done,
    on_xdg_output_name,  on_xdg_output_name,
};

// The registry may announce outputs and the xdg output manager in either order, so both
// announcements call this function. The check stops a second xdg_output from being made.
void watch_output(WlrScreen& screen, Output& output) {
    if (output.xdg_output || !screen.xdg_output_manager) return;
    output.xdg_output =
        zxdg_output_manager_v1_get_xdg_output(screen.xdg_output_manager, output.output);
    zxdg_output_v1_add_listener(output.xdg_output, &xdg_output_listener, &output);
}

// Each global is bound at the lower of the offered version and the highest this code handles, so
// compositors offering older versions still work.
void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) {
    auto& screen = *static_cast<WlrScreen*>(data);
    const auto bind = [&](const wl_interface* wanted, std::uint32_t highest) {
        return wl_registry_bind(registry, name, wanted, std::min(version, highest));
    };
    const std::string_view kind = interface;
    if (kind == wl_compositor_interface.name) {
        screen.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (kind == wl_subcompositor_interface.name) {
        screen.subcompositor = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
    } else if (kind == wp_viewporter_interface.name) {
        screen.viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (kind == wl_shm_interface.name) {
        screen.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (kind == wl_seat_interface.name && !screen.seat) {
        screen.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 2));
        wl_seat_add_listener(screen.seat, &seat_listener, &screen);
    } else if (kind == zwlr_layer_shell_v1_interface.name) {
        screen.layer_shell =
            static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 1));
    } else if (kind == zwlr_screencopy_manager_v1_interface.name) {
        // Version 2 copies on change, which lets picking rest.
        screen.screencopy = static_cast<zwlr_screencopy_manager_v1*>(
            bind(&zwlr_screencopy_manager_v1_interface, 2));
        // This records the version actually bound, which is 1 when the compositor offers only 1.
        screen.screencopy_version = std::min(version, 2u);
    } else if (kind == zwlr_virtual_pointer_manager_v1_interface.name) {
        screen.virtual_pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            bind(&zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (kind == zxdg_output_manager_v1_interface.name) {
        screen.xdg_output_manager =
            static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 2));
        // Outputs announced before the manager get their logical geometry now.
        for (auto& output : screen.outputs)
            watch_output(screen, *output);
    } else if (kind == wl_output_interface.name) {
        // The registry name identifies the output in on_global_remove. The Output lives on the
        // heap, so the pointers given to its listeners stay valid while the vector grows.
        auto output = std::make_unique<Output>();
        output->screen = &screen;
        output->name = name;
        output->output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        wl_output_add_listener(output->output, &output_listener, output.get());
        watch_output(screen, *output);
        // An output that appears mid-pick is covered at once.
        if (screen.overlay_shown) show_overlay_on(screen, *output);
        screen.outputs.push_back(std::move(output));
    }
}

// The overlay goes first, then the xdg_output, then the wl_output it was made from. The caller
// removes the Output from the list.
void forget_output(Output& output) {
    hide_overlay_on(output);
    if (output.xdg_output) zxdg_output_v1_destroy(output.xdg_output);
    wl_output_destroy(output.output);
}

// Removals of globals other than outputs are ignored. pointer_output is cleared before the Output
// is freed, so it never dangles.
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

// open_screen also calls this on failure, so every step tolerates objects that were never made.
// The descriptor watch and change watching stop first, and the loupe goes before the outputs it
// stands on. The display is disconnected last, then the state is freed.
void close_screen(void* state) {
    auto* screen = static_cast<WlrScreen*>(state);
    if (screen->tells_changes && screen_descriptor_watch) {
        screen_descriptor_watch(-1, nullptr, nullptr);
    }
    stop_watching_changes(*screen);
    hide_loupe(*screen);
    for (auto& output : screen->outputs)
        forget_output(*output);
    screen->outputs.clear();
    forget_whole_copies(*screen);
    if (screen->scratch_pool) wl_shm_pool_destroy(screen->scratch_pool);
    if (screen->scratch) munmap(screen->scratch, scratch_size);
    if (screen->scratch_fd >= 0) close(screen->scratch_fd);
    if (screen->cursor_buffer) wl_buffer_destroy(screen->cursor_buffer);
    if (screen->cursor_surface) wl_surface_destroy(screen->cursor_surface);
    if (screen->pointer) wl_pointer_destroy(screen->pointer);
    if (screen->keyboard) wl_keyboard_destroy(screen->keyboard);
    if (screen->seat) wl_seat_destroy(screen->seat);
    if (screen->viewporter) wp_viewporter_destroy(screen->viewporter);
    if (screen->subcompositor) wl_subcompositor_destroy(screen->subcompositor);
    if (screen->xdg_output_manager) zxdg_output_manager_v1_destroy(screen->xdg_output_manager);
    if (screen->screencopy) zwlr_screencopy_manager_v1_destroy(screen->screencopy);
    if (screen->layer_shell) zwlr_layer_shell_v1_destroy(screen->layer_shell);
    if (screen->virtual_pointer) zwlr_virtual_pointer_v1_destroy(screen->virtual_pointer);
    if (screen->virtual_pointers) {
        zwlr_virtual_pointer_manager_v1_destroy(screen->virtual_pointers);
    }
    if (screen->shm) wl_shm_destroy(screen->shm);
    if (screen->compositor) wl_compositor_destroy(screen->compositor);
    if (screen->registry) wl_registry_destroy(screen->registry);
    // These xkb unref calls accept null, which is the case when no keymap ever arrived.
    xkb_state_unref(screen->keys);
    xkb_keymap_unref(screen->keymap);
    xkb_context_unref(screen->xkb);
    // The compositor drops every object of ours with the connection.
    if (screen->display) wl_display_disconnect(screen->display);
    delete screen;
}

// Connects to the default display. This connection is separate from Qt's, so the events it
// receives are read only through pump.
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
    // The virtual pointer manager, viewporter and subcompositor are optional. Everything listed
    // here is required, and lacking any one of them returns null.
    const bool capable = answered && screen->compositor && screen->shm && screen->seat &&
                         screen->layer_shell && screen->screencopy && screen->xdg_output_manager &&
                         screen->xkb;
    if (capable) {
        // The scratch memory is shared with the compositor as a pool for screen copies. It is
        // mapped here and freed only in close_screen.
        screen->scratch_fd = memory_file(scratch_size);
        void* scratch = screen->scratch_fd < 0 ? MAP_FAILED
                                               : mmap(nullptr, scratch_size, PROT_READ | PROT_WRITE,
                                                      MAP_SHARED, screen->scratch_fd, 0);
        if (scratch != MAP_FAILED) {
            screen->scratch = static_cast<std::uint8_t*>(scratch);
            screen->scratch_pool =
                wl_shm_create_pool(screen->shm, screen->scratch_fd, scratch_size);
            // This surface holds the crosshair that on_pointer_enter sets as the cursor.
            screen->cursor_surface = wl_compositor_create_surface(screen->compositor);
            screen->cursor_buffer = crosshair_buffer(screen->shm);
            if (screen->cursor_buffer) {
                wl_surface_attach(screen->cursor_surface, screen->cursor_buffer, 0, 0);
                wl_surface_damage(screen->cursor_surface, 0, 0, cursor_size, cursor_size);
                wl_surface_commit(screen->cursor_surface);
                // The flush sends the cursor surface before the first enter needs it. The returned
                // pointer is the opaque state passed to every other function here.
                wl_display_flush(display);
                return screen;
            }
        }
    }
    close_screen(screen);
    return nullptr;
}

// Pending events are read without waiting, and the change count is recorded as of this read. The
// result is the logical origin plus the physical pixel index. For example, an output at x 1920,
// scale 1.5 and pointer_x 100.4 gives 1920 + 150 = 2070.
std::optional<ScreenPoint> read_cursor(void* state) {
    auto& screen = *static_cast<WlrScreen*>(state);
    const bool connected = pump(screen, 0);
    screen.changes_at_read = screen.changes;
    if (!connected || !screen.pointer_output) return std::nullopt;
    const Output& output = *screen.pointer_output;
    return ScreenPoint{
        output.x + physical_pixel(screen.pointer_x, output.scale_x(), output.pixels_wide),
        output.y + physical_pixel(screen.pointer_y, output.scale_y(), output.pixels_high)};
}

// Positions are the output's place in the desktop plus the physical pixel
// within it, so they are exact on every output whatever its scale.
std::optional<std::uint32_t> read_pixel(void* state, int x, int y) {
    // Only the pointer's output is read. A position beyond it gives nothing, and no copy is made.
    auto& screen = *static_cast<WlrScreen*>(state);
    Output* output = screen.pointer_output;
    if (!output) return std::nullopt;
    const int px = x - output->x, py = y - output->y;
    if (px < 0 || py < 0 || px >= output->pixels_wide || py >= output->pixels_high) {
        return std::nullopt;
    }
    // A successful copy records the one-pixel region it read. A failed one puts off the next read
    // instead.
    const auto pixel = copy_pixel(screen, *output, px, py);
    if (pixel) {
        note_read(screen, *output, {px, py, 1, 1});
    } else {
        put_off_read(screen);
    }
    return pixel;
}

// The pixels around the pointer's, from its output, by one screen copy.
// Pixels beyond that output are left out.
bool read_block(void* state, int x, int y, PixelBlock& block) {
    // The block starts empty and centred on (x, y). The copy is clipped to the output, so near an
    // edge some cells stay empty. For example, px = 0 gives left = 0, and no cell with dx < 0 is
    // filled.
    auto& screen = *static_cast<WlrScreen*>(state);
    block = PixelBlock{{x, y}, {}};
    Output* output = screen.pointer_output;
    if (!output) return false;
    const int px = x - output->x, py = y - output->y;
    const int left = std::max(px - loupe_reach, 0);
    const int top = std::max(py - loupe_reach, 0);
    const int right = std::min(px + loupe_reach + 1, output->pixels_wide);
    const int bottom = std::min(py + loupe_reach + 1, output->pixels_high);
    if (px < 0 || py < 0 || px >= output->pixels_wide || py >= output->pixels_high) return false;
    const bool copied =
        copy_pixels(screen, *output, left, top, right - left, bottom - top,
                    [&](int column, int row, std::uint32_t pixel) {
                        // Maps a copied column and row to the block cell whose offset from the
                        // centre is dx, dy. Each offset lies between -loupe_reach and loupe_reach,
                        // and adding loupe_reach gives the cell index.
                        const int dx = left + column - px, dy = top + row - py;
                        block.pixels[static_cast<std::size_t>((dy + loupe_reach) * loupe_cells +
                                                              dx + loupe_reach)] = pixel;
                    });
    // A block that could not be copied is followed by a read of the pixel
    // alone, which tells the watch.
    if (copied) note_read(screen, *output, {left, top, right - left, bottom - top});
    return copied;
}

// The loupe functions pass the opaque state to the overlay's loupe.
bool overlay_has_loupe(void* state) {
    return can_show_loupe(*static_cast<WlrScreen*>(state));
}

void show_loupe_on_overlay(void* state, const PixelBlock& block) {
    show_loupe(*static_cast<WlrScreen*>(state), block);
}

void move_loupe_on_overlay(void* state, ScreenPoint pointer) {
    move_loupe(*static_cast<WlrScreen*>(state), pointer);
}

bool loupe_on_overlay_in_the_way(void* state, ScreenPoint pointer) {
    return loupe_in_the_way(*static_cast<WlrScreen*>(state), pointer);
}

void hide_loupe_on_overlay(void* state) {
    hide_loupe(*static_cast<WlrScreen*>(state));
}

// Called when the connection's descriptor is readable. It wakes picking when the connection has
// closed or when should_wake says so.
bool on_readable(void* state) {
    auto& screen = *static_cast<WlrScreen*>(state);
    return !pump(screen, 0) || should_wake(screen);
}

// overlay_shown is set before the overlays are shown, so an output announced mid-pick gets its
// overlay too. The request is reset so that an earlier stop does not end this pick.
void begin_picking(void* state) {
    auto& screen = *static_cast<WlrScreen*>(state);
    screen.overlay_shown = true;
    screen.request = SCREEN_GO_ON;
    for (auto& output : screen.outputs)
        show_overlay_on(screen, *output);
    // The overlay is up, and the pointer over it, before the first sample.
    wl_display_roundtrip(screen.display);
    // Without a loop to wake, changes would go unread: read once a frame.
    if (screen_descriptor_watch && watch_changes(screen)) {
        screen_descriptor_watch(wl_display_get_fd(screen.display), on_readable, &screen);
    }
}

void end_picking(void* state) {
    auto& screen = *static_cast<WlrScreen*>(state);
    // The descriptor watch is removed only if it was set.
    if (screen.tells_changes && screen_descriptor_watch) {
        screen_descriptor_watch(-1, nullptr, nullptr);
    }
    stop_watching_changes(screen);
    screen.overlay_shown = false;
    screen.request = SCREEN_GO_ON;
    // The pointer output is cleared before the overlays go, so reads after the pick return
    // nothing.
    screen.pointer_output = nullptr;
    for (auto& output : screen.outputs)
        hide_overlay_on(*output);
    // The flush sends the destroy requests at once, since no roundtrip follows.
    wl_display_flush(screen.display);
}

// end_picking leaves this flag set.
void single_pick(void* state) {
    static_cast<WlrScreen*>(state)->single_pick = true;
}

bool tells_changes(void* state) {
    return static_cast<WlrScreen*>(state)->tells_changes;
}

int wait_ms(void* state, int idle_ms, double frame_ms) {
    return wait_for_change_ms(*static_cast<WlrScreen*>(state), idle_ms, frame_ms);
}

bool changed(void* state) {
    return change_waiting(*static_cast<WlrScreen*>(state));
}

void read_later(void* state) {
    put_off_read(*static_cast<WlrScreen*>(state));
}

// Pending events are read first, so a click or key already sent is reflected in the request
// returned.
ScreenRequest pending_request(void* state) {
    auto& screen = *static_cast<WlrScreen*>(state);
    pump(screen, 0);
    return screen.request;
}

}  // namespace
}  // namespace wlroots

// Connects these functions to the backend table that the picker calls through, with the opaque
// state from open passed to each.
const ScreenBackend wlroots_screen_backend = {
    .name = "wlroots",
    .for_wayland = true,
    .open = wlroots::open_screen,
    .close = wlroots::close_screen,
    .cursor = wlroots::read_cursor,
    .pixel = wlroots::read_pixel,
    .block = wlroots::read_block,
    .begin_picking = wlroots::begin_picking,
    .end_picking = wlroots::end_picking,
    .request = wlroots::pending_request,
    .single_pick = wlroots::single_pick,
    .changes = {wlroots::tells_changes, wlroots::wait_ms, wlroots::changed, wlroots::read_later},
    .loupe = {wlroots::overlay_has_loupe, wlroots::show_loupe_on_overlay,
              wlroots::move_loupe_on_overlay, wlroots::loupe_on_overlay_in_the_way,
              wlroots::hide_loupe_on_overlay},
};
