// The screen as picking needs it: one handle held for the whole run, the
// cursor position and the color of one pixel, both in the same physical
// screen pixels. One implementation per platform, chosen at build time.
#pragma once

#include <cstdint>
#include <optional>

struct ScreenDc;

// Null when the screen cannot be opened; the other calls accept null.
ScreenDc* screen_open();
void screen_close(ScreenDc* screen);

struct ScreenPoint {
    int x;
    int y;
};
std::optional<ScreenPoint> screen_cursor(ScreenDc* screen);

// The pixel in the packed layout (red in bits 0-7, green 8-15, blue 16-23),
// or nothing when it cannot be read.
std::optional<std::uint32_t> screen_pixel(ScreenDc* screen, int x, int y);
