// A window of one colour, drawn by the X server from its background, on a
// connection of the caller's: each repaint is one cleared area, as a playing
// video's is one put image. It takes no part in the window manager's
// layout (override-redirect), so it stands exactly where it is put.
#pragma once

#include <cstdint>

#include <xcb/xcb.h>

#include "support/rgb.h"

class SolidWindow {
  public:
    SolidWindow(xcb_connection_t* connection, int x, int y, int side);
    ~SolidWindow();
    SolidWindow(const SolidWindow&) = delete;
    SolidWindow& operator=(const SolidWindow&) = delete;

    // On a 24-bit screen, red in the high byte.
    void paint(Rgb color) const;
    void paint(std::uint32_t pixel) const;

  private:
    xcb_connection_t* connection_;
    xcb_window_t window_;
};
