/*
 * Turns what a screen cast delivers into plain numbers. video_layout maps a raw video format to a
 * PixelLayout. frame_in checks that a buffer chunk holds a whole frame before a Frame points into
 * it, and frame_pixel reads from that Frame within its bounds. pointer_monitor and frame_position
 * pick the monitor and the frame pixel under the cursor.
 */
#include "picking/screencast/frames.h"

#include <cmath>
#include <limits>

#include <spa/param/video/raw.h>

// A linear search of a fixed table; any other format gives nothing. The x and A variants share one
// layout, since alpha has no place in it.
std::optional<PixelLayout> video_layout(std::uint32_t spa_video_format) {
    // Each name lists the bytes in memory order; read as a little-endian
    // word, the first byte is the lowest.
    struct Known {
        std::uint32_t format;
        PixelLayout layout;
    };
    static constexpr Known known[] = {
        {SPA_VIDEO_FORMAT_BGRx, {4, false, 0x00FF0000, 0x0000FF00, 0x000000FF}},
        {SPA_VIDEO_FORMAT_BGRA, {4, false, 0x00FF0000, 0x0000FF00, 0x000000FF}},
        {SPA_VIDEO_FORMAT_RGBx, {4, false, 0x000000FF, 0x0000FF00, 0x00FF0000}},
        {SPA_VIDEO_FORMAT_RGBA, {4, false, 0x000000FF, 0x0000FF00, 0x00FF0000}},
        {SPA_VIDEO_FORMAT_xRGB, {4, false, 0x0000FF00, 0x00FF0000, 0xFF000000}},
        {SPA_VIDEO_FORMAT_ARGB, {4, false, 0x0000FF00, 0x00FF0000, 0xFF000000}},
        {SPA_VIDEO_FORMAT_xBGR, {4, false, 0xFF000000, 0x00FF0000, 0x0000FF00}},
        {SPA_VIDEO_FORMAT_ABGR, {4, false, 0xFF000000, 0x00FF0000, 0x0000FF00}},
        {SPA_VIDEO_FORMAT_RGB, {3, false, 0x0000FF, 0x00FF00, 0xFF0000}},
        {SPA_VIDEO_FORMAT_BGR, {3, false, 0xFF0000, 0x00FF00, 0x0000FF}},
    };
    for (const Known& entry : known) {
        if (entry.format == spa_video_format) return entry.layout;
    }
    return std::nullopt;
}

std::optional<Frame> frame_in(const std::uint8_t* mapping, std::size_t mapped_size,
                              std::size_t offset, std::size_t size, int stride, int width,
                              int height, const PixelLayout& layout) {
    if (!mapping || width <= 0 || height <= 0) return std::nullopt;
    const std::size_t row = std::size_t(width) * std::size_t(layout.bytes_per_pixel);
    // Producers that leave the stride out pack their rows.
    const std::size_t pitch = stride > 0 ? std::size_t(stride) : row;
    if (pitch < row) return std::nullopt;
    // The last row needs only its pixels, not a full pitch: width 10 at 4 bytes with stride 48 and
    // height 3 needs 48*2+40 = 136 bytes.
    const std::size_t needed = pitch * std::size_t(height - 1) + row;
    // Comparing size against mapped_size - offset, after checking offset, avoids overflowing
    // offset + size.
    if (offset > mapped_size || size > mapped_size - offset || size < needed) return std::nullopt;
    // Frame keeps the stride as an int.
    if (pitch > std::size_t(std::numeric_limits<int>::max())) return std::nullopt;
    return Frame{mapping + offset, width, height, static_cast<int>(pitch), layout};
}

std::optional<std::uint32_t> frame_pixel(const Frame& frame, int x, int y) {
    if (!frame.data || x < 0 || y < 0 || x >= frame.width || y >= frame.height) {
        return std::nullopt;
    }
    return packed_pixel(frame.layout,
                        frame.data + std::size_t(y) * std::size_t(frame.stride) +
                            std::size_t(x) * std::size_t(frame.layout.bytes_per_pixel));
}

std::optional<std::size_t> pointer_monitor(const std::vector<MonitorView>& monitors) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (!monitors[i].pointer) continue;
        // On equal pointer_seen the earlier monitor stays, because the comparison is strict.
        if (!found || monitors[i].pointer_seen > monitors[*found].pointer_seen) found = i;
    }
    return found;
}

std::optional<int> frame_position(double position, int video_size, int frame_size) {
    if (!std::isfinite(position) || video_size <= 0 || frame_size <= 0) return std::nullopt;
    // Scales from video size to frame size: position 960 in a 1920-wide video, with a frame 3840
    // across, gives pixel 1920.
    const double pixel = std::floor(position * frame_size / video_size);
    if (pixel < 0 || pixel >= frame_size) return std::nullopt;
    return static_cast<int>(pixel);
}
