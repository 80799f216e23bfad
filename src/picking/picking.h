// Picking: while active, every pass of the main loop reads the screen pixel
// under the cursor into ColorState and the preview; stopping hands the color
// to the fields, the sliders and the hex field.
#pragma once

struct ScreenDc;

extern int picking_active;
extern int cursor_x;
extern int cursor_y;
extern ScreenDc* screen_dc;

void start_picking();
void stop_picking();
void sample_desktop_pixel();

void acquire_screen_dc();
void release_screen_dc();
