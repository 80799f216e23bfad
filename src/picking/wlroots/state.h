// The state of the wlroots screen reader, shared by its parts: the
// connection and its globals, the outputs with their overlays while picking,
// the seat's pointer and keyboard, and the memory captures are copied into.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "picking/read_pacer.h"
#include "picking/screen.h"
#include "picking/wlroots/output_pixels.h"
#include "ui/loupe.h"
#include "viewporter-client-protocol.h"
// The layer shell names an argument "namespace", a C++ keyword.
#define namespace name_space
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace wlroots {

struct WlrScreen;

struct Output {
    WlrScreen* screen = nullptr;
    std::uint32_t name = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdg_output = nullptr;
    int pixels_wide = 0, pixels_high = 0;  // the current mode
    std::int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
    int x = 0, y = 0, width = 0, height = 0;  // logical, in the desktop layout
    // The overlay while picking.
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    wl_buffer* buffer = nullptr;

    // The scale the compositor draws at, where the two sizes tell it
    // exactly; else their ratio, which is off by the logical size's rounding.
    double scale_x() const { return scale(pixels_wide, width); }
    double scale_y() const { return scale(pixels_high, height); }
    double scale(int pixels, int logical) const {
        if (const auto exact = exact_scale(pixels_wide, width, pixels_high, height)) {
            return double(exact->pixels) / exact->logical;
        }
        return logical > 0 ? double(pixels) / logical : 1.0;
    }
};

struct WlrScreen {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    zwlr_layer_shell_v1* layer_shell = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    std::uint32_t screencopy_version = 0;
    zxdg_output_manager_v1* xdg_output_manager = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;

    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    Output* pointer_output = nullptr;
    double pointer_x = 0, pointer_y = 0;  // logical, on pointer_output

    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keys = nullptr;

    wl_surface* cursor_surface = nullptr;
    wl_buffer* cursor_buffer = nullptr;

    // Scratch memory that every capture is copied into.
    int scratch_fd = -1;
    std::uint8_t* scratch = nullptr;
    wl_shm_pool* scratch_pool = nullptr;
    // Memory for a copy of a whole output, made the first time one is
    // needed (the last pixels of an output whose size the scale does not
    // divide) and kept.
    struct Whole {
        int fd = -1;
        std::uint8_t* memory = nullptr;
        std::size_t size = 0;
        wl_shm_pool* pool = nullptr;
    } whole;

    bool overlay_shown = false;
    ScreenRequest request = SCREEN_GO_ON;
    // While picking, where the compositor copies on change (the screen
    // copy's version 2), the screen is read only after a change: the
    // pointer's motion over the overlay, or damage the watch reports
    // around the pixels last read. The watch is a copy of those pixels
    // made only once the output has changed.
    bool tells_changes = false;
    bool pending = true;
    // Changes counted as they come, and the count when the pointer was
    // last read: one that comes while a read is being made is not lost.
    std::uint64_t changes = 0, changes_at_read = 0;
    ReadPacer pacer;
    struct Watch {
        zwlr_screencopy_frame_v1* frame = nullptr;
        wl_buffer* buffer = nullptr;
        Output* output = nullptr;
        ScreenRect read{};  // the pixels last read, physical, on `output`
    } watch;
    // A single pick from the command line: the overlay takes its keys.
    bool single_pick = false;
    // Where the compositor offers one, a pointer of the program's own, for
    // the arrow keys of a single pick.
    zwlr_virtual_pointer_manager_v1* virtual_pointers = nullptr;
    zwlr_virtual_pointer_v1* virtual_pointer = nullptr;

    // The loupe while picking: a surface of its own above the overlay of
    // the pointer's output, scaled by the viewporter to whole pixels.
    wl_subcompositor* subcompositor = nullptr;
    wp_viewporter* viewporter = nullptr;
    struct Loupe {
        Output* output = nullptr;
        wl_surface* surface = nullptr;
        wl_subsurface* subsurface = nullptr;
        wp_viewport* viewport = nullptr;
        // Two pictures' memory, so one can be drawn while the compositor
        // still holds the other.
        int fd = -1;
        std::uint32_t* memory = nullptr;
        std::size_t size = 0;
        wl_shm_pool* pool = nullptr;
        struct Picture {
            wl_buffer* buffer = nullptr;
            bool held = false;  // by the compositor, until it lets go
            int width = 0, height = 0;
        };
        std::array<Picture, 2> pictures{};
        std::size_t slot_words = 0;
        // What is shown, and where, in desktop pixels.
        PixelBlock block{};
        bool has_block = false;
        bool drawn = false;  // the block is on the surface
        ScreenRect place{};
        int logical_x = 0, logical_y = 0;
    } loupe;
};

constexpr int scratch_size = 64 * 1024;
constexpr int cursor_size = 21;

// Shared memory (buffers.cpp).
int memory_file(std::size_t size);
// A fully transparent ARGB buffer; its memory is never touched, so it costs
// nothing until the compositor reads it.
wl_buffer* clear_buffer(wl_shm* shm, int width, int height);
wl_buffer* crosshair_buffer(wl_shm* shm);

// The overlay and the input it takes while picking (overlay.cpp).
extern const wl_seat_listener seat_listener;
void show_overlay_on(WlrScreen& screen, Output& output);
void hide_overlay_on(Output& output);

// Talking to the compositor (capture.cpp).
// Reads and handles what the compositor has sent, waiting at most
// `timeout_ms` for something to arrive. False once the connection is lost.
bool pump(WlrScreen& screen, int timeout_ms);
// Physical pixel px, py of an output, by a screen copy; nothing if it fails.
std::optional<std::uint32_t> copy_pixel(WlrScreen& screen, Output& output, int px, int py);
// Physical pixels `columns` x `rows` of an output from px, py on, by one
// screen copy, each handed to `take`; false if the copy fails.
void forget_whole_copies(WlrScreen& screen);
bool copy_pixels(WlrScreen& screen, Output& output, int px, int py, int columns, int rows,
                 const std::function<void(int column, int row, std::uint32_t pixel)>& take);

// What tells the reader of changes while picking (changes.cpp).
// Something changed that a read could show.
void mark_change(WlrScreen& screen);
bool watch_changes(WlrScreen& screen);
void stop_watching_changes(WlrScreen& screen);
// A read of `area` (physical pixels of `output`) was made: the watch goes
// over it until something there changes.
void note_read(WlrScreen& screen, Output& output, ScreenRect area);
// Nothing was read, but a read is owed a frame from now.
void put_off_read(WlrScreen& screen);
// Whether a change waits to be read (and may be, by the pacer's leave).
bool change_waiting(WlrScreen& screen);
// How long the pass may wait (screen.h's screen_wait_ms).
int wait_for_change_ms(WlrScreen& screen, int idle_ms, double frame_ms);
// The wait is over: a change came that the pacer lets be read now, or the
// overlay asks to end picking.
bool should_wake(const WlrScreen& screen);

// The loupe beside the pointer (loupe.cpp). Whether it can be shown at all:
// the compositor must let a surface be scaled to whole pixels.
bool can_show_loupe(const WlrScreen& screen);
void show_loupe(WlrScreen& screen, const PixelBlock& block);
void move_loupe(WlrScreen& screen, ScreenPoint pointer);
bool loupe_in_the_way(const WlrScreen& screen, ScreenPoint pointer);
void hide_loupe(WlrScreen& screen);

}  // namespace wlroots
