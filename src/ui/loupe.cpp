#include "ui/loupe.h"

#include <algorithm>
#include <cmath>

#include "color/pack_color.h"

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

int loupe_gap(double scale, int shadow) {
    return physical(12, scale) + shadow;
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

void draw_loupe(const PixelBlock& block, const LoupeSize& size, std::uint32_t* pixels, int stride) {
    constexpr std::uint32_t hatch_light = 0xFFC8C8C8;
    constexpr std::uint32_t hatch_dark = 0xFF8C8C8C;
    const auto fill = [&](int left, int top, int width, int height, std::uint32_t word) {
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x)
                pixels[y * stride + x] = word;
        }
    };
    fill(0, 0, size.side, size.side, loupe_grid);
    const int pitch = size.cell + size.line;
    for (int dy = -loupe_reach; dy <= loupe_reach; ++dy) {
        for (int dx = -loupe_reach; dx <= loupe_reach; ++dx) {
            const int left = size.line + (dx + loupe_reach) * pitch;
            const int top = size.line + (dy + loupe_reach) * pitch;
            const std::optional<std::uint32_t>& pixel = block.at(dx, dy);
            if (pixel) {
                fill(left, top, size.cell, size.cell, image_word(*pixel));
                continue;
            }
            // Off every screen: diagonal stripes, never a color.
            for (int y = 0; y < size.cell; ++y) {
                for (int x = 0; x < size.cell; ++x) {
                    pixels[(top + y) * stride + left + x] =
                        (x + y) % (4 * size.line) < size.line ? hatch_dark : hatch_light;
                }
            }
        }
    }
    // The centre's outline takes the grid line around its cell and one line
    // inside it, so the cell's middle still shows the pixel itself.
    const std::optional<std::uint32_t>& centre = block.at(0, 0);
    const std::uint32_t outline = centre && !outline_in_white(*centre) ? 0xFF000000u : 0xFFFFFFFFu;
    const int from = loupe_reach * pitch;
    const int width = 2 * size.line;
    const int span = size.cell + 2 * size.line;
    fill(from, from, span, width, outline);
    fill(from, from + span - width, span, width, outline);
    fill(from, from, width, span, outline);
    fill(from + span - width, from, width, span, outline);
}

bool loupe_covers(const ScreenRect& loupe, ScreenPoint pointer, int slack) {
    return loupe.x - slack < pointer.x + loupe_reach + 1 &&
           pointer.x - loupe_reach < loupe.x + loupe.width + slack &&
           loupe.y - slack < pointer.y + loupe_reach + 1 &&
           pointer.y - loupe_reach < loupe.y + loupe.height + slack;
}

bool outline_in_white(std::uint32_t packed) {
    const unsigned red = packed & 0xFFu;
    const unsigned green = (packed >> 8) & 0xFFu;
    const unsigned blue = (packed >> 16) & 0xFFu;
    // Perceived lightness (Rec. 601 weights), 0 to 255 000.
    return red * 299 + green * 587 + blue * 114 < 128000;
}
