// The screen-cast reader's rules for reading a pixel: pixel layouts of the
// raw video formats, frames that fit their buffers, the pointer's monitor
// and positions mapped from the video size to the frame's.
#include <gtest/gtest.h>

#include <spa/param/video/raw.h>

#include <array>

#include "picking/screencast/frames.h"

namespace {

struct FormatCase {
    const char* name;
    std::uint32_t format;
    std::array<std::uint8_t, 4> bytes;  // one pixel of red 0x11, green 0x22, blue 0x33
};

class VideoFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(VideoFormats, DecodeRedGreenAndBlueFromMemoryOrder) {
    const FormatCase& format = GetParam();
    const auto layout = video_layout(format.format);
    ASSERT_TRUE(layout);
    EXPECT_EQ(packed_pixel(*layout, format.bytes.data()), 0x332211u);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, VideoFormats,
    ::testing::Values(FormatCase{"BGRx", SPA_VIDEO_FORMAT_BGRx, {0x33, 0x22, 0x11, 0x00}},
                      FormatCase{"BGRA", SPA_VIDEO_FORMAT_BGRA, {0x33, 0x22, 0x11, 0xFF}},
                      FormatCase{"RGBx", SPA_VIDEO_FORMAT_RGBx, {0x11, 0x22, 0x33, 0x00}},
                      FormatCase{"RGBA", SPA_VIDEO_FORMAT_RGBA, {0x11, 0x22, 0x33, 0xFF}},
                      FormatCase{"xRGB", SPA_VIDEO_FORMAT_xRGB, {0x00, 0x11, 0x22, 0x33}},
                      FormatCase{"ARGB", SPA_VIDEO_FORMAT_ARGB, {0xFF, 0x11, 0x22, 0x33}},
                      FormatCase{"xBGR", SPA_VIDEO_FORMAT_xBGR, {0x00, 0x33, 0x22, 0x11}},
                      FormatCase{"ABGR", SPA_VIDEO_FORMAT_ABGR, {0xFF, 0x33, 0x22, 0x11}},
                      FormatCase{"RGB", SPA_VIDEO_FORMAT_RGB, {0x11, 0x22, 0x33, 0x00}},
                      FormatCase{"BGR", SPA_VIDEO_FORMAT_BGR, {0x33, 0x22, 0x11, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VideoFormats, OnesWithoutPlainChannelsAreRefused) {
    EXPECT_FALSE(video_layout(SPA_VIDEO_FORMAT_NV12));
    EXPECT_FALSE(video_layout(SPA_VIDEO_FORMAT_I420));
    EXPECT_FALSE(video_layout(SPA_VIDEO_FORMAT_UNKNOWN));
}

// A 3 x 2 BGRx frame with two bytes of padding after each row, behind an
// offset of 4 bytes.
struct PaddedFrame {
    std::array<std::uint8_t, 4 + 2 * 14> memory{};
    PaddedFrame() {
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                std::uint8_t* pixel = memory.data() + 4 + y * 14 + x * 4;
                pixel[0] = std::uint8_t(10 * x + y);  // blue
                pixel[1] = 0x80;                      // green
                pixel[2] = std::uint8_t(x + 1);       // red
            }
        }
    }
};

TEST(Frames, PixelsAreReadThroughTheStrideAndOffset) {
    PaddedFrame padded;
    const auto frame = frame_in(padded.memory.data(), padded.memory.size(), 4, 28, 14, 3, 2,
                                *video_layout(SPA_VIDEO_FORMAT_BGRx));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame_pixel(*frame, 0, 0), 0x00'80'01u);
    EXPECT_EQ(frame_pixel(*frame, 2, 1), 0x15'80'03u);
    EXPECT_EQ(frame_pixel(*frame, 1, 1), 0x0B'80'02u);
    // Nothing outside the frame, on any side.
    EXPECT_FALSE(frame_pixel(*frame, 3, 0));
    EXPECT_FALSE(frame_pixel(*frame, 0, 2));
    EXPECT_FALSE(frame_pixel(*frame, -1, 0));
    EXPECT_FALSE(frame_pixel(*frame, 0, -1));
}

TEST(Frames, AChunkTooSmallForTheFrameIsNoFrame) {
    PaddedFrame padded;
    const PixelLayout bgrx = *video_layout(SPA_VIDEO_FORMAT_BGRx);
    const std::uint8_t* memory = padded.memory.data();
    const std::size_t size = padded.memory.size();
    // The last row needs no padding: 14 + 12 bytes are enough.
    EXPECT_TRUE(frame_in(memory, size, 4, 26, 14, 3, 2, bgrx));
    EXPECT_FALSE(frame_in(memory, size, 4, 25, 14, 3, 2, bgrx));
    // A chunk that would run past the mapping, or start beyond it.
    EXPECT_FALSE(frame_in(memory, size, 8, 28, 14, 3, 2, bgrx));
    EXPECT_FALSE(frame_in(memory, size, size + 1, 0, 14, 3, 2, bgrx));
    // A stride shorter than a row, no memory, or no size at all.
    EXPECT_FALSE(frame_in(memory, size, 4, 28, 11, 3, 2, bgrx));
    EXPECT_FALSE(frame_in(nullptr, size, 4, 28, 14, 3, 2, bgrx));
    EXPECT_FALSE(frame_in(memory, size, 4, 28, 14, 0, 2, bgrx));
    // A producer that leaves the stride out packs its rows.
    const auto packed = frame_in(memory, size, 4, 24, 0, 3, 2, bgrx);
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->stride, 12);
}

TEST(Monitors, ThePointerIsOnTheOneThatSawItLast) {
    std::vector<MonitorView> monitors(3);
    EXPECT_FALSE(pointer_monitor(monitors));
    monitors[0].pointer = std::pair{5, 5};
    monitors[0].pointer_seen = 10;
    monitors[2].pointer = std::pair{0, 0};
    monitors[2].pointer_seen = 12;
    EXPECT_EQ(pointer_monitor(monitors), 2u);
    // Metadata that says the pointer has left a monitor clears it there.
    monitors[2].pointer.reset();
    EXPECT_EQ(pointer_monitor(monitors), 0u);
}

TEST(Positions, MapFromTheVideoSizeToTheFrame) {
    // The same size: the position is the pixel.
    EXPECT_EQ(frame_position(0, 1024, 1024), 0);
    EXPECT_EQ(frame_position(1023, 1024, 1024), 1023);
    // A logical video size over a frame twice as large.
    EXPECT_EQ(frame_position(511.5, 1024, 2048), 1023);
    // Off the frame on either side, or no size at all.
    EXPECT_FALSE(frame_position(1024, 1024, 1024));
    EXPECT_FALSE(frame_position(-1, 1024, 1024));
    EXPECT_FALSE(frame_position(5, 0, 1024));
    EXPECT_FALSE(frame_position(5, 1024, 0));
}

}  // namespace
