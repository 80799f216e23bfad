// Picking: while active, every pass of the main loop reads the screen pixel
// under the cursor into ColorState and the preview; stopping hands the color
// to the fields, the sliders and the hex field.
#pragma once

struct ScreenDc;

extern int picking_active;
extern int cursor_x;
extern int cursor_y;
extern ScreenDc* screen_dc;
// Whether the last sample read the pixel at (cursor_x, cursor_y): a read
// that fails, or waits a pass for the loupe to step aside, leaves an older
// sample in ColorState.
extern bool sample_is_current;
// How picking last ended on the screen's own request (a click or a key on
// its overlay, the desktop's picker answering or being cancelled).
enum PickingEnd { PICKING_NOT_ENDED, PICKING_STOPPED, PICKING_DROPPED };
extern PickingEnd picking_end;

void start_picking();
void stop_picking();
void sample_desktop_pixel();

// For a single pick, see screen_open.
void acquire_screen_dc(bool single_pick = false);
void release_screen_dc();
