// What the program needs from a window toolkit beyond its controls: starting
// and stopping it, waiting for input, the two modal dialogs, the swatch's
// image and the display's refresh rate. One toolkit is built in, chosen when
// the program is configured.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/controls.h"
#include "ui/text.h"

// The exit code of a program that cannot start: 1 for the window, 2 for a
// pick from the command line, whose scripts tell a cancel (1) from a
// failure.
extern int start_failure_code;

// Starts the toolkit. When it cannot start (no display to open, say), says
// why in one line and ends the process with start_failure_code.
void start_toolkit();
// Says in one line why the program cannot start, and ends the process with
// start_failure_code, before anything has been made.
[[noreturn]] void refuse_to_start(const std::string& reason);
// Releases everything the toolkit still holds; the window is gone by then.
void stop_toolkit();

// Takes at most one input from the window system, waiting at most
// `timeout_ms` for one; the events it raises are queued (events.h).
void wait_for_input(int timeout_ms);

// A descriptor the wait watches beside the window system's: a screen
// reader's stream of frames. When it turns readable, `on_readable` runs
// inside the wait, which ends early if it returns true, so that what just
// arrived is sampled at once. It brings no input and raises no event.
// One descriptor at a time; -1 stops watching.
void watch_descriptor(int fd, bool (*on_readable)(void* data), void* data);

// A modal box with one OK button and no icon, owned by `owner`.
void show_message_box(Control owner, const Text& title, const Text& text);

// The system color dialog in its small form, opened on `initial` with
// `custom` as its custom colors, all packed (red in bits 0-7). Custom colors
// the user defines are written back into `custom`. Returns the chosen color,
// or -1 when the user cancels or closes the dialog.
std::int64_t show_color_dialog(std::int64_t initial, std::array<std::int64_t, 16>& custom);

// The loupe beside the pointer while picking, in the toolkit's own window
// (ui/loupe.h says what it shows and where). A toolkit or a desktop where a
// program cannot place a window at the pointer shows none.
struct PixelBlock;
struct ScreenPoint;
// Shows the block, magnified, beside its centre.
void show_loupe(const PixelBlock& block);
// Keeps the picture and stands beside `pointer`.
void move_loupe(ScreenPoint pointer);
// Whether the loupe stands now where a read around `pointer` would see it.
bool loupe_in_the_way(ScreenPoint pointer);
void hide_loupe();

// The refresh rate of the display that shows main_window, in Hz, or 0 when
// it is not known.
double display_refresh_rate();

// The swatch's off-screen image while it is being drawn: `height` rows of
// `stride` words, each pixel 0xFFRRGGBB.
struct PreviewImage {
    std::uint32_t* pixels;
    int width;
    int height;
    int stride;
};
// Nothing when drawing cannot start.
std::optional<PreviewImage> begin_preview_drawing();
// Ends drawing; when the image changed, the control shows it before this
// returns.
void end_preview_drawing(bool changed);
