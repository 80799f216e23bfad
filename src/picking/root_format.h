// How the X server lays out one pixel of the root window, read once from the
// connection setup: the pixmap format of the root depth and the root visual's
// color masks.
#pragma once

#include <optional>

#include <xcb/xcb.h>

#include "picking/pixel_format.h"

// Nothing when the root visual is not a true-color one of 1 to 4 bytes.
std::optional<PixelLayout> root_format(const xcb_setup_t* setup, const xcb_screen_t* screen);
