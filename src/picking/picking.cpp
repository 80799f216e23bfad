#include "picking/picking.h"

#include "color/channel_handlers.h"
#include "color/color_state.h"
#include "color/preview.h"
#include "color/text_rules.h"
#include "picking/screen.h"
#include "ui/controls.h"
#include "ui/loupe.h"
#include "ui/toolkit.h"

int picking_active = 0;
int cursor_x = 0;
int cursor_y = 0;
ScreenDc* screen_dc = nullptr;
bool sample_is_current = false;
PickingEnd picking_end = PICKING_NOT_ENDED;

namespace {

// The loupe's window: on the reader's own overlay where it has one (Wayland
// lets no other window stand at the pointer), else the toolkit's.
struct LoupeWindow {
    void (*show)(const PixelBlock& block);
    void (*move)(ScreenPoint pointer);
    bool (*in_the_way)(ScreenPoint pointer);
    void (*hide)();
};

const LoupeWindow toolkit_loupe = {show_loupe, move_loupe, loupe_in_the_way, hide_loupe};

const LoupeWindow overlay_loupe = {
    [](const PixelBlock& block) { screen_show_loupe(screen_dc, block); },
    [](ScreenPoint pointer) { screen_move_loupe(screen_dc, pointer); },
    [](ScreenPoint pointer) { return screen_loupe_in_the_way(screen_dc, pointer); },
    [] { screen_hide_loupe(screen_dc); },
};

const LoupeWindow& loupe() {
    return screen_has_loupe(screen_dc) ? overlay_loupe : toolkit_loupe;
}

// The pixel under the pointer. Where the reader reads the pixels around it
// in the same request, the loupe shows them and the centre is the sample.
std::optional<std::uint32_t> read_sample(ScreenPoint pointer) {
    // The loupe must never be read into a sample: when it stands where this
    // read would look, it steps aside first and the read waits a pass, so
    // that what lay beneath it has been drawn again.
    if (loupe().in_the_way(pointer)) {
        loupe().move(pointer);
        screen_read_later(screen_dc);
        return std::nullopt;
    }
    PixelBlock block;
    if (screen_block(screen_dc, pointer.x, pointer.y, block)) {
        loupe().show(block);
        return block.at(0, 0);
    }
    // No block to show here: the loupe must not stand beside the pointer
    // with the pixels of an older place in it.
    loupe().hide();
    return screen_pixel(screen_dc, pointer.x, pointer.y);
}

void take_sample() {
    // Nothing has changed since the last read, which a reader told of every
    // change knows: the sample stands, and reading again would cost the
    // display server work for nothing.
    if (!screen_changed(screen_dc)) {
        refresh_preview();
        return;
    }
    sample_is_current = false;
    const auto cursor = screen_cursor(screen_dc);
    if (!cursor) return;
    cursor_x = cursor->x;
    cursor_y = cursor->y;
    // A pixel that cannot be read leaves the last good sample in place: it
    // would be wrong to show, or hand over, a color that is not on screen.
    const auto pixel = read_sample(*cursor);
    if (!pixel) return;
    sample_is_current = true;
    // Six digits in the order blue, green, red.
    const Text digits = pad_left(hex_digits(*pixel, 64), 6, U'0');
    red = parse_number(prefixed(U'$', right_part(digits, 2)));
    green = parse_number(prefixed(U'$', middle_part(digits, 3, 2)));
    blue = parse_number(prefixed(U'$', left_part(digits, 2)));
    refresh_preview();
}

}  // namespace

void start_picking() {
    // Pressing "Start Picking" again changes nothing.
    if (picking_active) return;
    picking_active = 1;
    picking_end = PICKING_NOT_ENDED;
    screen_begin_picking(screen_dc);
}

void stop_picking() {
    picking_active = 0;
    loupe().hide();
    screen_end_picking(screen_dc);
    // The swatch already shows the last sample. A pick from the command
    // line has no window and no controls.
    if (main_window) show_in_controls(red, green, blue);
}

void sample_desktop_pixel() {
    take_sample();
    // The screen may end picking itself: a key or a click on its overlay, or
    // the desktop's own picker answering or being cancelled.
    switch (screen_request(screen_dc)) {
        case SCREEN_GO_ON:
            return;
        case SCREEN_STOP:
            picking_end = PICKING_STOPPED;
            stop_picking();
            return;
        case SCREEN_DROP:
            picking_end = PICKING_DROPPED;
            picking_active = 0;
            loupe().hide();
            screen_end_picking(screen_dc);
            return;
    }
}

void acquire_screen_dc(bool single_pick) {
    screen_dc = screen_open(single_pick);
}

void release_screen_dc() {
    screen_close(screen_dc);
    screen_dc = nullptr;
}
