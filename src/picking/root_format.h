// How the X server lays out one pixel of the root window: its size, byte
// order and the visual's color masks. Read once from the connection setup.
#pragma once

#include <cstdint>
#include <optional>

#include <xcb/xcb.h>

struct RootFormat {
    int bytes_per_pixel;
    bool most_significant_first;
    std::uint32_t red_mask;
    std::uint32_t green_mask;
    std::uint32_t blue_mask;
};

// Nothing when the root visual is not a true-color one of 1 to 4 bytes.
std::optional<RootFormat> root_format(const xcb_setup_t* setup, const xcb_screen_t* screen);

// A pixel of that format, in the packed layout (red in bits 0-7).
std::uint32_t packed_pixel(const RootFormat& format, const std::uint8_t* data);
