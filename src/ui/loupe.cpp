#include "ui/loupe.h"

#include <algorithm>
#include <cmath>

namespace {

int physical(double logical, double scale) {
    return std::max(1, static_cast<int>(std::lround(logical * scale)));
}

// Where a loupe of `side` pixels starts along one axis: after the block when
// it fits there, else before it, else clamped to the monitor (it may then
// overlap the block along this axis, and must be kept off it along the
// other). `fits` says whether either side was whole on the monitor.
int along(int pointer, int start, int length, int side, int gap, bool& fits) {
    const int after = pointer + loupe_reach + 1 + gap;
    const int before = pointer - loupe_reach - gap - side;
    fits = true;
    if (after + side <= start + length) return after;
    if (before >= start) return before;
    fits = false;
    return std::clamp(after, start, std::max(start, start + length - side));
}

}  // namespace

LoupeSize loupe_size(double scale) {
    const int cell = physical(9, scale);
    const int line = physical(1, scale);
    return {cell, line, loupe_cells * (cell + line) + line};
}

int loupe_gap(double scale) {
    return physical(12, scale);
}

ScreenPoint place_loupe(ScreenPoint pointer, const ScreenRect& monitor, int side, int gap) {
    bool x_clear = false;
    bool y_clear = false;
    const int x = along(pointer.x, monitor.x, monitor.width, side, gap, x_clear);
    int y = along(pointer.y, monitor.y, monitor.height, side, gap, y_clear);
    if (!x_clear && !y_clear) {
        // A monitor too small to hold the loupe clear of the block on either
        // axis: stand below the block, off the monitor if need be, rather
        // than over it.
        y = pointer.y + loupe_reach + 1 + gap;
    }
    return {x, y};
}

bool outline_in_white(std::uint32_t packed) {
    const unsigned red = packed & 0xFFu;
    const unsigned green = (packed >> 8) & 0xFFu;
    const unsigned blue = (packed >> 16) & 0xFFu;
    // Perceived lightness (Rec. 601 weights), 0 to 255 000.
    return red * 299 + green * 587 + blue * 114 < 128000;
}
