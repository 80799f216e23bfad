// Where a test finds the controls: their centres, in the coordinates of the
// controls area (window units, below the menu bar), on every platform.
#pragma once

namespace spot {
inline constexpr double red_field[] = {207, 35};
inline constexpr double green_field[] = {207, 60};
inline constexpr double blue_field[] = {207, 85};
inline constexpr double hex_field[] = {240, 115};
inline constexpr double palette_button[] = {350, 117};
// On the button's face, left of its caption: what lies under the pointer
// there is the button's color, not a letter's.
inline constexpr double pick_button[] = {438, 37};
inline constexpr double swatch[] = {90, 77};
}  // namespace spot
