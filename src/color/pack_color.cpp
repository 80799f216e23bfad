/*
 * Packs the channels into the dialog and swatch layout, and recolors the swatch image by a flood
 * fill from its top-left corner.
 */
#include "pack_color.h"

#include <utility>
#include <vector>

std::int64_t pack_color(std::int64_t red, std::int64_t green, std::int64_t blue) {
    const auto r = static_cast<std::uint32_t>(red);
    const auto g = static_cast<std::uint32_t>(green);
    const auto b = static_cast<std::uint32_t>(blue);
    // (26, 43, 60) packs to 0x3C2B1A. A red of 256 sets bit 8 and lands in green's byte by OR.
    const std::uint32_t packed = (((b << 8) | g) << 8) | r;
    return static_cast<std::int32_t>(packed);
}

bool flood_fill(std::uint32_t* pixels, int width, int height, int stride, std::uint32_t color) {
    if (width <= 0 || height <= 0) return false;
    // The fill color is compared with the top-left pixel. When they are equal, false tells the
    // caller that there is nothing to push to the screen.
    const std::uint32_t seed = pixels[0];
    if (seed == color) return false;
    auto at = [&](int x, int y) -> std::uint32_t& {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                      static_cast<std::size_t>(x)];
    };
    // Scanline fill: each popped point grows to its whole run, and the rows
    // above and below are queued once per run of seed-colored pixels.
    std::vector<std::pair<int, int>> pending{{0, 0}};
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        // A point can be queued twice from neighbouring runs. Once an earlier run has painted it,
        // it no longer matches the seed and is skipped.
        if (at(x, y) != seed) continue;
        int left = x;
        while (left > 0 && at(left - 1, y) == seed)
            --left;
        int right = x;
        while (right + 1 < width && at(right + 1, y) == seed)
            ++right;
        for (int i = left; i <= right; ++i)
            at(i, y) = color;
        for (int row : {y - 1, y + 1}) {
            if (row < 0 || row >= height) continue;
            bool in_run = false;
            for (int i = left; i <= right; ++i) {
                const bool matches = at(i, row) == seed;
                // Only the first pixel of each seed-colored run is queued. Seed pixels at columns
                // 0 to 2 and 5 to 6 in the next row queue (0, row) and (5, row).
                if (matches && !in_run) pending.emplace_back(i, row);
                in_run = matches;
            }
        }
    }
    return true;
}
