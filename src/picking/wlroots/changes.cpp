// What tells the wlroots reader that a read could differ from its last one:
// the pointer's motion, which the overlay is told of, and a change of the
// output around the pixels last read. For the latter a copy of those pixels
// is asked for "with damage": a wlroots compositor answers it only once the
// output has changed, and says where (the bounding box of what changed
// since, in the output's own pixels). A change elsewhere wakes the loop
// but reads nothing, and the watch goes on; a change that meets the pixels
// makes the next pass read them.

#include "picking/screen.h"
#include "picking/wlroots/output_pixels.h"
#include "picking/wlroots/shm_format.h"
#include "picking/wlroots/state.h"

namespace wlroots {
namespace {

// The watch's copy goes in the second half of the scratch; reads use the
// first.
constexpr int watch_offset = scratch_size / 2;

void end_watch(WlrScreen& screen) {
    WlrScreen::Watch& watch = screen.watch;
    if (watch.frame) zwlr_screencopy_frame_v1_destroy(watch.frame);
    if (watch.buffer) wl_buffer_destroy(watch.buffer);
    watch.frame = nullptr;
    watch.buffer = nullptr;
}

// Where the compositor cannot be watched over the pixels, they are read
// each frame, as by a reader told of nothing.
void cannot_watch(WlrScreen& screen) {
    end_watch(screen);
    mark_change(screen);
}

void arm_watch(WlrScreen& screen);

void on_watch_buffer(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t format,
                     std::uint32_t width, std::uint32_t height, std::uint32_t stride) {
    auto& screen = *static_cast<WlrScreen*>(data);
    if (frame != screen.watch.frame || screen.watch.buffer) return;
    if (!shm_layout(format) || std::uint64_t(stride) * height > scratch_size - watch_offset) {
        cannot_watch(screen);
        return;
    }
    screen.watch.buffer = wl_shm_pool_create_buffer(screen.scratch_pool, watch_offset, int(width),
                                                    int(height), int(stride), format);
    zwlr_screencopy_frame_v1_copy_with_damage(frame, screen.watch.buffer);
}

void on_watch_flags(void*, zwlr_screencopy_frame_v1*, std::uint32_t) {}

void on_watch_damage(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t x, std::uint32_t y,
                     std::uint32_t width, std::uint32_t height) {
    auto& screen = *static_cast<WlrScreen*>(data);
    const WlrScreen::Watch& watch = screen.watch;
    if (frame != watch.frame || !watch.output) return;
    // A rotated or flipped output tells damage in its buffer's own
    // orientation: any change there counts.
    const bool upright = watch.output->transform == WL_OUTPUT_TRANSFORM_NORMAL;
    // A pixel of slack for rounding at a fractional scale.
    const ScreenRect& read = watch.read;
    const bool meets =
        std::int64_t(x) < read.x + read.width + 1 && read.x - 1 < std::int64_t(x) + width &&
        std::int64_t(y) < read.y + read.height + 1 && read.y - 1 < std::int64_t(y) + height;
    if (!upright || meets) mark_change(screen);
}

void on_watch_ready(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t, std::uint32_t,
                    std::uint32_t) {
    auto& screen = *static_cast<WlrScreen*>(data);
    if (frame != screen.watch.frame) return;
    end_watch(screen);
    // Nothing the pixels show changed: watch on. Else the pass reads them
    // and watches anew.
    if (!screen.pending) arm_watch(screen);
}

void on_watch_failed(void* data, zwlr_screencopy_frame_v1* frame) {
    auto& screen = *static_cast<WlrScreen*>(data);
    if (frame == screen.watch.frame) cannot_watch(screen);
}

const zwlr_screencopy_frame_v1_listener watch_listener = {
    .buffer = on_watch_buffer,
    .flags = on_watch_flags,
    .ready = on_watch_ready,
    .failed = on_watch_failed,
    .damage = on_watch_damage,
};

void arm_watch(WlrScreen& screen) {
    WlrScreen::Watch& watch = screen.watch;
    end_watch(screen);
    if (!screen.tells_changes || !watch.output) return;
    Output& output = *watch.output;
    const ScreenRect& read = watch.read;
    const CaptureSpan across = span_covering(read.x, read.width, output.scale_x(), output.width);
    const CaptureSpan down = span_covering(read.y, read.height, output.scale_y(), output.height);
    // Only a copy of the whole output holds the last pixels of one whose
    // size the scale does not divide; such a watch would cost a whole copy
    // for every change anywhere.
    if (!span_holds(across, read.width, output.scale_x(), output.width) ||
        !span_holds(down, read.height, output.scale_y(), output.height)) {
        cannot_watch(screen);
        return;
    }
    watch.frame = zwlr_screencopy_manager_v1_capture_output_region(
        screen.screencopy, 0, output.output, across.start, down.start, across.length, down.length);
    zwlr_screencopy_frame_v1_add_listener(watch.frame, &watch_listener, &screen);
}

}  // namespace

void mark_change(WlrScreen& screen) {
    screen.pending = true;
    ++screen.changes;
}

bool watch_changes(WlrScreen& screen) {
    screen.pending = true;
    screen.pacer.holding = false;
    screen.tells_changes = screen.screencopy_version >= 2 && screen.scratch_pool;
    return screen.tells_changes;
}

void stop_watching_changes(WlrScreen& screen) {
    end_watch(screen);
    screen.watch.output = nullptr;
    screen.tells_changes = false;
}

void note_read(WlrScreen& screen, Output& output, ScreenRect area) {
    if (!screen.tells_changes) return;
    screen.pending = screen.changes != screen.changes_at_read;
    pacer_spend(screen.pacer, pacer_clock_ms());
    screen.watch.output = &output;
    screen.watch.read = area;
    arm_watch(screen);
}

void put_off_read(WlrScreen& screen) {
    if (!screen.tells_changes) return;
    screen.pending = true;
    end_watch(screen);
    pacer_hold(screen.pacer, pacer_clock_ms());
}

bool change_waiting(WlrScreen& screen) {
    pump(screen, 0);
    return screen.pending && pacer_wait_ms(screen.pacer, pacer_clock_ms()) <= 0;
}

int wait_for_change_ms(WlrScreen& screen, int idle_ms, double frame_ms) {
    pump(screen, 0);
    const int wait =
        pacer_pass_wait_ms(screen.pacer, screen.pending, idle_ms, frame_ms, pacer_clock_ms());
    return screen.request != SCREEN_GO_ON ? 0 : wait;
}

bool should_wake(const WlrScreen& screen) {
    return screen.request != SCREEN_GO_ON || (screen.pending && !screen.pacer.holding);
}

}  // namespace wlroots
