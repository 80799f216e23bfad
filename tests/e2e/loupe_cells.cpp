/*
 * Checks a loupe read back off the screen and where it stands, each check returning its first
 * fault as text or "" when all is right. wrong_cells walks the grid of cells around the pointer,
 * stopping at the first wrong pixel, then checks the centre's outline. wrong_place tests that the
 * loupe is whole on its monitor before it tests coverage of the magnified pixels.
 */
#include "e2e/loupe_cells.h"

#include <sstream>

std::string wrong_cells(ScreenPoint at, ScreenPoint pointer, const LoupeSize& size,
                        const std::function<Rgb(int x, int y)>& shown,
                        const std::function<std::optional<Rgb>(int x, int y)>& expected) {
    std::ostringstream wrong;
    // One cell plus the grid line after it: with a cell of 10 and a line of 1, each column starts
    // 11 further right.
    const int pitch = size.cell + size.line;
    for (int dy = -loupe_reach; dy <= loupe_reach; ++dy) {
        for (int dx = -loupe_reach; dx <= loupe_reach; ++dx) {
            const std::optional<Rgb> pixel = expected(pointer.x + dx, pointer.y + dy);
            // Every pixel of the cell, not only its middle: a compositor
            // that resamples the loupe blends the grid into the cells' edges.
            // The centre's outline takes one line inside its cell.
            const int inset = dx == 0 && dy == 0 ? size.line : 0;
            // Column dx + loupe_reach counts from 0, so the leftmost cell (dx = -loupe_reach)
            // starts one line in from `at`.
            const int left = at.x + size.line + (dx + loupe_reach) * pitch + inset;
            const int top = at.y + size.line + (dy + loupe_reach) * pitch + inset;
            for (int y = top; y < top + size.cell - 2 * inset; ++y) {
                for (int x = left; x < left + size.cell - 2 * inset; ++x) {
                    const Rgb there = shown(x, y);
                    // Off the screen: the hatch's two greys, never a color.
                    const bool right =
                        pixel ? there == *pixel
                              : there == Rgb{200, 200, 200} || there == Rgb{140, 140, 140};
                    if (right) continue;
                    wrong << "cell " << dx << "," << dy << " at " << x << "," << y << " shows "
                          << there;
                    if (pixel) wrong << ", not " << *pixel;
                    // Stops at the first wrong pixel, so a report names a single cell and point.
                    return wrong.str();
                }
            }
        }
    }
    // The centre's outline, on the grid line left of its cell.
    const std::optional<Rgb> centre = expected(pointer.x, pointer.y);
    // A centre off the screen has no expected color and is checked for a black outline.
    const Rgb outline =
        centre && outline_in_white(packed_of(*centre)) ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    // The centre's column starts one line right of this x, so this is the grid line just left of
    // it.
    const int ring = at.x + loupe_reach * pitch;
    const int middle = at.y + loupe_reach * pitch + size.line + size.cell / 2;
    if (shown(ring, middle) != outline) {
        wrong << "the centre's outline at " << ring << "," << middle << " shows "
              << shown(ring, middle);
    }
    return wrong.str();
}

std::string wrong_place(const ScreenRect& loupe, ScreenPoint pointer, const ScreenRect& monitor) {
    std::ostringstream wrong;
    if (loupe.x < monitor.x || loupe.y < monitor.y ||
        loupe.x + loupe.width > monitor.x + monitor.width ||
        loupe.y + loupe.height > monitor.y + monitor.height) {
        wrong << "the loupe at " << loupe.x << "," << loupe.y << " is not whole on its monitor";
    } else if (loupe_covers(loupe, pointer, 0)) {
        wrong << "the loupe at " << loupe.x << "," << loupe.y << " covers the magnified pixels";
    }
    return wrong.str();
}

// Middles halve with integer division: right 1023 gives 511.
std::vector<ScreenPoint> corners_and_edges(int right, int bottom) {
    return {{0, 0},         {right, 0},      {0, bottom},         {right, bottom},
            {right / 2, 0}, {0, bottom / 2}, {right, bottom / 2}, {right / 2, bottom}};
}
