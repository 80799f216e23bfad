// What every end-to-end driver does alike, whatever the display: find where
// the menu bar ends from the swatch, and read a field's text through the
// clipboard as a user would.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "support/picture.h"
#include "support/rgb.h"

// The swatch starts black and stands 25 window units below the menu bar:
// the first run of black as tall as the swatch (105 units), in the column
// `pixel` reads (from the top of the window's inner area down), gives the
// menu bar's height in window units.
std::optional<double> menu_bar_from_swatch(const std::function<Rgb(int y)>& pixel, int height,
                                           double scale);

// Puts a marker on the clipboard, copies, and reads the clipboard until the
// marker is gone, copying again should the copy not land. An empty field
// copies nothing, so tests never copy a field they expect to be empty: when
// no copy has landed after a minute and a half, this throws, saying what it
// read last and, from `desktop`, where the input was going.
std::string copy_through_clipboard(const std::function<void(const std::string&)>& put,
                                   const std::function<void()>& copy,
                                   const std::function<std::string()>& read,
                                   const std::function<std::string()>& desktop = {});

// The swatch, black at start and 140 x 105 units: its top-left corner in a
// capture of the window, `units` pixels to a window unit.
std::optional<std::pair<int, int>> find_swatch_corner(const Picture& window, double units);

// Waits until `swatch` reads `color`; says what it showed last if not.
::testing::AssertionResult swatch_turns(const std::function<Rgb()>& swatch, Rgb color,
                                        std::chrono::milliseconds timeout);

// A window's frame in the desktop's units.
struct WindowFrame {
    int x, y, width, height;
};

// Waits, 90 s at most, for a new window to settle: its frame stands still
// for two looks, and the black swatch in it for three (Qt may lay a window
// out again once shown: a menu bar that comes late on a busy machine moves
// everything below it). Returns the controls area's corner from the frame's
// corner, in desktop units. `pixels` is physical pixels per desktop unit,
// `units` desktop units per window unit; throws, saying what it saw, if
// the window never settles.
std::pair<double, double> settled_controls_corner(
    const std::function<std::optional<WindowFrame>()>& frame,
    const std::function<Picture(int x, int y, int width, int height)>& capture, double pixels,
    double units);

// "#RRGGBB", as the hex field shows a color.
std::string hex_of(const Rgb& color);
