// The loupe shown beside the pointer while picking: the pixels around the
// hotspot, magnified. What it shows and where it stands are worked out here,
// in physical screen pixels, the same for every toolkit and every reader;
// the window that shows it belongs to the toolkit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "picking/screen.h"

// Cells on each side of the hotspot's; the loupe shows a square of
// loupe_cells x loupe_cells physical pixels.
inline constexpr int loupe_reach = 5;
inline constexpr int loupe_cells = 2 * loupe_reach + 1;

// The pixels around the hotspot, row by row from the top left, packed (red
// in bits 0-7); nothing where a pixel lies off every screen.
struct PixelBlock {
    ScreenPoint centre{};
    std::array<std::optional<std::uint32_t>, loupe_cells * loupe_cells> pixels{};

    // The pixel `dx`, `dy` away from the hotspot, each within the reach.
    const std::optional<std::uint32_t>& at(int dx, int dy) const {
        return pixels[static_cast<std::size_t>((dy + loupe_reach) * loupe_cells + dx +
                                               loupe_reach)];
    }
};

struct ScreenRect {
    int x;
    int y;
    int width;
    int height;
};

// The grid's grey, 0xFFRRGGBB: also what fills a loupe's window where it is
// a pixel or two larger than the picture.
inline constexpr std::uint32_t loupe_grid = 0xFF808080;

// The loupe's measures in physical pixels at the desktop's scale: a cell, the
// grid line around each cell, and the whole square, which ends with a line.
struct LoupeSize {
    int cell;
    int line;
    int side;
};
LoupeSize loupe_size(double scale);

// How far beyond a window an X compositing manager may draw its shadow, in
// physical pixels (compositors draw shadows unscaled). Measured here with
// their default shadows (radius 12, offsets -15): picom's darkens up to 14
// pixels left of and above a window and 20 right of and below it,
// xcompmgr's up to 26 and 19. The rest is room for a somewhat larger radius.
// The loupe asks every compositor for no shadow at all; this is for those
// that draw one anyway.
inline constexpr int shadow_reach = 32;

// The gap, in physical pixels, between the magnified pixels and the loupe.
// Where the loupe may cast a shadow of `shadow` pixels, the gap begins
// beyond it, so that no magnified pixel is ever darkened by it, nor by the
// shadow of where the loupe stood a pass before while the pointer moves.
int loupe_gap(double scale, int shadow = 0);

// Where the loupe's top-left corner goes: below right of the pointer, flipped
// left or up where it would leave the pointer's monitor, always whole on that
// monitor when it fits, and never over the magnified pixels or the gap around
// them, so that it is never read into a sample or into itself.
ScreenPoint place_loupe(ScreenPoint pointer, const ScreenRect& monitor, int side, int gap);

// Draws the loupe's picture of `block` into `side` x `side` words
// (0xFFRRGGBB), `stride` words a row: a grey grid, each pixel a cell of its
// own, a grey hatch where a pixel lies off every screen, and the centre
// outlined in what stands out from it.
void draw_loupe(const PixelBlock& block, const LoupeSize& size, std::uint32_t* pixels, int stride);

// Whether a loupe standing at `loupe` would be seen by a read of the pixels
// around `pointer`, give or take `slack` pixels of rounding or shadow.
bool loupe_covers(const ScreenRect& loupe, ScreenPoint pointer, int slack);

// Whether the centre cell is outlined in white (on a dark pixel) rather than
// in black.
bool outline_in_white(std::uint32_t packed);
