#include "picking/picking.h"

#include "color/channel_handlers.h"
#include "color/color_state.h"
#include "color/preview.h"
#include "color/text_rules.h"
#include "picking/screen.h"

int picking_active = 0;
int cursor_x = 0;
int cursor_y = 0;
ScreenDc* screen_dc = nullptr;

void start_picking() {
    picking_active = 1;
}

void stop_picking() {
    picking_active = 0;
    // The swatch already shows the last sample.
    show_in_controls(red, green, blue);
}

void sample_desktop_pixel() {
    const auto cursor = screen_cursor(screen_dc);
    if (!cursor) return;
    cursor_x = cursor->x;
    cursor_y = cursor->y;
    // A pixel that cannot be read leaves the last good sample in place: it
    // would be wrong to show, or hand over, a color that is not on screen.
    const auto pixel = screen_pixel(screen_dc, cursor_x, cursor_y);
    if (!pixel) return;
    // Six digits in the order blue, green, red.
    const Text digits = pad_left(hex_digits(*pixel, 64), 6, U'0');
    red = parse_number(U"$" + right_part(digits, 2));
    green = parse_number(U"$" + middle_part(digits, 3, 2));
    blue = parse_number(U"$" + left_part(digits, 2));
    refresh_preview();
}

void acquire_screen_dc() {
    screen_dc = screen_open();
}

void release_screen_dc() {
    screen_close(screen_dc);
    screen_dc = nullptr;
}
