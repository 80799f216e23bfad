// Screen copies for the wlroots reader, and the wait for the compositor's
// answers on our own connection.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <utility>

#include "picking/wlroots/output_pixels.h"
#include "picking/wlroots/shm_format.h"
#include "picking/wlroots/state.h"

namespace wlroots {

// The usual Wayland read sequence, waiting at most `timeout_ms` for events from the compositor; 0
// only polls. It returns false on a connection error.
bool pump(WlrScreen& screen, int timeout_ms) {
    wl_display* display = screen.display;
    // prepare_read fails while events are already queued, so those are dispatched first until the
    // queue is empty.
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) return false;
    }
    // Sends our pending requests, such as a capture or copy, so the compositor can answer before
    // the poll waits.
    wl_display_flush(display);
    pollfd ready{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&ready, 1, timeout_ms) > 0) {
        if (wl_display_read_events(display) < 0) return false;
    } else {
        // On a timeout or poll error the prepared read must be cancelled, or later reads on the
        // display would block.
        wl_display_cancel_read(display);
    }
    return wl_display_dispatch_pending(display) >= 0;
}

namespace {

// One capture of a screen copy, from request to its answer.
struct Capture {
    // Filled by on_capture_buffer. width stays 0 until the buffer event, which is how await tells
    // that the capture has been described.
    std::uint32_t format = 0;
    PixelLayout layout{};
    bool known_format = false;
    int width = 0, height = 0, stride = 0;
    bool y_invert = false;
    // done is set on either success or failure; ready only on success, so done without ready means
    // failure.
    bool done = false, ready = false;
};

void on_capture_buffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format,
                       std::uint32_t width, std::uint32_t height, std::uint32_t stride) {
    auto& capture = *static_cast<Capture*>(data);
    const auto layout = shm_layout(format);
    capture.format = format;
    capture.known_format = layout.has_value();
    // An unknown format leaves the layout at its default, and known_format false keeps copy_pixels
    // from asking for memory.
    if (layout) capture.layout = *layout;
    capture.width = int(width);
    capture.height = int(height);
    capture.stride = int(stride);
}

void on_capture_flags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    static_cast<Capture*>(data)->y_invert = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}

void on_capture_ready(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                      std::uint32_t) {
    auto& capture = *static_cast<Capture*>(data);
    capture.done = capture.ready = true;
}

void on_capture_failed(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<Capture*>(data)->done = true;
}

void on_capture_damage(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                       std::uint32_t, std::uint32_t) {}

const zwlr_screencopy_frame_v1_listener capture_listener = {
    .buffer = on_capture_buffer,
    .flags = on_capture_flags,
    .ready = on_capture_ready,
    .failed = on_capture_failed,
    .damage = on_capture_damage,
};

// Waits for `capture` to be answered, at most a second. A compositor that
// copies on its next frame answers within one refresh; a busy one may take
// far longer, and a late sample is better than none.
bool await(WlrScreen& screen, const Capture& capture, bool (*answered)(const Capture&)) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed before the loop, so the total wait stays within one second however
    // many events arrive.
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    while (!answered(capture)) {
        // Rounded up, so 0.3 ms left polls for 1 ms instead of dropping to 0 and spinning without
        // waiting.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !pump(screen, int(left))) return false;
    }
    return true;
}

// The shared memory a copy of `bytes` goes into: the scratch for a region,
// memory of its own for a whole output.
std::pair<wl_shm_pool*, const std::uint8_t*> memory_for(WlrScreen& screen, std::size_t bytes) {
    // The second half of the scratch is the watch's (changes.cpp).
    if (bytes <= scratch_size / 2) return {screen.scratch_pool, screen.scratch};
    WlrScreen::Whole& whole = screen.whole;
    // The whole-output memory is reused while it is large enough and is only replaced by a larger
    // one, never shrunk. Any failure leaves it empty and returns two nulls.
    if (whole.size < bytes) {
        forget_whole_copies(screen);
        whole.fd = memory_file(bytes);
        void* memory = whole.fd < 0
                           ? MAP_FAILED
                           : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, whole.fd, 0);
        if (memory == MAP_FAILED) {
            forget_whole_copies(screen);
            return {nullptr, nullptr};
        }
        whole.memory = static_cast<std::uint8_t*>(memory);
        whole.size = bytes;
        whole.pool = wl_shm_create_pool(screen.shm, whole.fd, static_cast<std::int32_t>(bytes));
    }
    return {whole.pool, whole.memory};
}

}  // namespace

void forget_whole_copies(WlrScreen& screen) {
    WlrScreen::Whole& whole = screen.whole;
    if (whole.pool) wl_shm_pool_destroy(whole.pool);
    if (whole.memory) munmap(whole.memory, whole.size);
    if (whole.fd >= 0) close(whole.fd);
    whole = {};
}

bool copy_pixels(WlrScreen& screen, Output& output, int px, int py, int columns, int rows,
                 const std::function<void(int column, int row, std::uint32_t pixel)>& take) {
    // Spans of output buffer pixels covering the requested logical pixels; a region copy is used
    // only when those spans hold the pixels exactly, given the output's scale.
    const CaptureSpan across = span_covering(px, columns, output.scale_x(), output.width);
    const CaptureSpan down = span_covering(py, rows, output.scale_y(), output.height);
    // A region where one holds the pixels, else the whole output.
    const bool region = span_holds(across, columns, output.scale_x(), output.width) &&
                        span_holds(down, rows, output.scale_y(), output.height);
    // The pixels' place inside the captured buffer: the offset within the span for a region, or px
    // and py themselves for the whole output.
    const int left = region ? across.offset : px, top = region ? down.offset : py;
    Capture capture;
    zwlr_screencopy_frame_v1* frame =
        region ? zwlr_screencopy_manager_v1_capture_output_region(
                     screen.screencopy, 0, output.output, across.start, down.start, across.length,
                     down.length)
               : zwlr_screencopy_manager_v1_capture_output(screen.screencopy, 0, output.output);
    zwlr_screencopy_frame_v1_add_listener(frame, &capture_listener, &capture);
    bool copied = false;
    // First wait: for the buffer description, or for an early failure.
    const bool described =
        await(screen, capture, [](const Capture& c) { return c.width > 0 || c.done; });
    const std::size_t bytes = std::size_t(capture.stride) * std::size_t(capture.height);
    // Memory is only fetched for a described, unfailed capture in a known format. Otherwise pool
    // stays null and no copy is made.
    const auto [pool, memory] = described && !capture.done && capture.known_format
                                    ? memory_for(screen, bytes)
                                    : std::pair<wl_shm_pool*, const std::uint8_t*>{};
    // The requested block must lie inside the buffer the compositor described; if not, nothing is
    // copied.
    if (pool && left + columns <= capture.width && top + rows <= capture.height) {
        wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, capture.width, capture.height,
                                                      capture.stride, capture.format);
        zwlr_screencopy_frame_v1_copy(frame, buffer);
        // Second wait: until done. Pixels are read only when the copy succeeded.
        if (await(screen, capture, [](const Capture& c) { return c.done; }) && capture.ready) {
            for (int row = 0; row < rows; ++row) {
                const int y = top + row;
                const int line = capture.y_invert ? capture.height - 1 - y : y;
                const std::uint8_t* start = memory + line * capture.stride;
                for (int column = 0; column < columns; ++column) {
                    const int x = left + column;
                    take(column, row,
                         packed_pixel(capture.layout, start + x * capture.layout.bytes_per_pixel));
                }
            }
            copied = true;
        }
        // The buffer and the frame are destroyed on every path, whether or not the copy succeeded.
        wl_buffer_destroy(buffer);
    }
    zwlr_screencopy_frame_v1_destroy(frame);
    return copied;
}

// One pixel; empty when the copy failed, timed out or fell outside the capture.
std::optional<std::uint32_t> copy_pixel(WlrScreen& screen, Output& output, int px, int py) {
    std::optional<std::uint32_t> pixel;
    copy_pixels(screen, output, px, py, 1, 1,
                [&](int, int, std::uint32_t value) { pixel = value; });
    return pixel;
}

}  // namespace wlroots
