// The screen as picking needs it: one handle held for the whole run, the
// cursor position and the color of one pixel, both in the same physical
// screen pixels. Which reader serves it is decided once, when the handle is
// opened, from what the session offers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ScreenDc;

// How a reader whose frames arrive on a descriptor of its own has the main
// loop's wait watch that descriptor (the toolkit's watch_descriptor, set by
// the program before the screen is opened). Without it such a reader is
// read only when a pass samples.
using DescriptorWatch = void (*)(int fd, bool (*on_readable)(void* data), void* data);
extern DescriptorWatch screen_descriptor_watch;

// Why the program must not start: TINTORA_PICKER names no reader of this
// build (it would start with none, and picking would never sample).
std::optional<std::string> screen_reader_refused();

// Null when the screen cannot be opened; the other calls accept null. For
// a single pick, readers that would ask the user to share the screen first
// are passed over (the desktop's own picker asks nothing), and a reader's
// overlay takes the pick's input: the primary button, Enter and Space stop
// (SCREEN_STOP), Escape and the secondary button drop (SCREEN_DROP), and
// the arrow keys move the pointer by a physical pixel, ten with Shift,
// where the compositor lets a program move it.
ScreenDc* screen_open(bool single_pick = false);
void screen_close(ScreenDc* screen);

// The reader behind the handle: "xcb", "wlroots", "screencast", "portal" or
// "gdi".
const char* screen_reader(const ScreenDc* screen);

struct ScreenPoint {
    int x;
    int y;
};
std::optional<ScreenPoint> screen_cursor(ScreenDc* screen);

// The pixel in the packed layout (red in bits 0-7, green 8-15, blue 16-23),
// or nothing when it cannot be read.
std::optional<std::uint32_t> screen_pixel(ScreenDc* screen, int x, int y);

// The pixels around (x, y), read at once, where the reader can: the loupe
// shows them and the centre is the sample. False when it cannot.
struct PixelBlock;
bool screen_block(ScreenDc* screen, int x, int y, PixelBlock& block);

// How many reads (of a pixel or a block) were asked of the readers, for the
// benchmarks.
extern std::uint64_t screen_reads;

// Where the reader shows the loupe on an overlay of its own (a Wayland
// desktop lets no program's window stand at the pointer), these show it;
// elsewhere the toolkit's window does.
bool screen_has_loupe(ScreenDc* screen);
void screen_show_loupe(ScreenDc* screen, const PixelBlock& block);
void screen_move_loupe(ScreenDc* screen, ScreenPoint pointer);
bool screen_loupe_in_the_way(ScreenDc* screen, ScreenPoint pointer);
void screen_hide_loupe(ScreenDc* screen);

// Some screens take part in picking: an overlay that must be shown while it
// runs, or a desktop picker that answers once.
void screen_begin_picking(ScreenDc* screen);
void screen_end_picking(ScreenDc* screen);

// Readers told of what can change a sample (the pointer's motion, a change
// of the screen around it) wake the main loop's wait through their
// descriptor while picking, and are read only after a change: a resting
// pointer over a still screen costs no read at all.
bool screen_tells_changes(ScreenDc* screen);
// For such a reader, how long a pass may wait: `idle_ms` while nothing
// changed, else until the change may be read, which is at once unless a
// burst of changes has used up what a frame (`frame_ms`) allows
// (read_pacer.h).
int screen_wait_ms(ScreenDc* screen, int idle_ms, double frame_ms);
// For such a reader, whether a read now could differ from the last one.
bool screen_changed(ScreenDc* screen);
// For such a reader: the pass read nothing, and the next read waits a frame
// as after a read (for what lay beneath the loupe to be drawn again).
void screen_read_later(ScreenDc* screen);

// What the screen asks of picking, checked after each sample.
enum ScreenRequest {
    SCREEN_GO_ON,  // keep sampling
    SCREEN_STOP,   // stop and hand the last sample to the controls
    SCREEN_DROP,   // stop and change nothing
};
ScreenRequest screen_request(ScreenDc* screen);
