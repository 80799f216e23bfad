// What a monitor's screen cast shows, in plain numbers: its newest full
// frame and where its newest cursor metadata put the pointer. Free of
// PipeWire, so that the rules for reading a pixel can be tested alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "picking/pixel_format.h"

// The layout of one pixel of a raw video format (spa_video_format), or
// nothing for a format without plain 8-bit red, green and blue.
std::optional<PixelLayout> video_layout(std::uint32_t spa_video_format);

// A full frame in memory, `height` rows of `stride` bytes.
struct Frame {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    PixelLayout layout{};
};

// The frame in a buffer's memory: `size` bytes from `offset` of a mapping
// `mapped_size` long. Nothing when the chunk cannot hold the whole frame.
std::optional<Frame> frame_in(const std::uint8_t* mapping, std::size_t mapped_size,
                              std::size_t offset, std::size_t size, int stride, int width,
                              int height, const PixelLayout& layout);

// Pixel x, y of a frame, packed (red in bits 0-7); nothing outside it.
std::optional<std::uint32_t> frame_pixel(const Frame& frame, int x, int y);

// One monitor as the samples see it.
struct MonitorView {
    // The monitor's place on the desktop, in the same pixels as its frames.
    int x = 0;
    int y = 0;
    std::optional<Frame> frame;
    // Where the newest cursor metadata put the pointer, in frame pixels,
    // or nothing when it said the pointer is elsewhere.
    std::optional<std::pair<int, int>> pointer;
    // When the pointer was last seen here, in buffers received overall.
    std::uint64_t pointer_seen = 0;
};

// The monitor that holds the pointer: of those whose newest metadata put it
// on them, the one that said so last.
std::optional<std::size_t> pointer_monitor(const std::vector<MonitorView>& monitors);

// A cursor position, as the compositor gives it in the stream's video size,
// in the pixels of a frame `frame_size` across; nothing off the frame.
std::optional<int> frame_position(double position, int video_size, int frame_size);
