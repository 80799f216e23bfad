#include "picking/wlroots/output_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

int scaled(int logical, double scale) {
    return static_cast<int>(static_cast<float>(logical) * static_cast<float>(scale));
}

}  // namespace

int physical_pixel(double logical, double scale, int pixels) {
    const int pixel = static_cast<int>(std::floor(logical * scale));
    return std::clamp(pixel, 0, std::max(pixels - 1, 0));
}

CaptureSpan span_holding(int physical, double scale, int logical_size) {
    return span_covering(physical, 1, scale, logical_size);
}

CaptureSpan span_covering(int first, int count, double scale, int logical_size) {
    // The logical pixel whose scaled edge is the last at or before the first.
    int logical = static_cast<int>(std::floor(first / scale));
    while (logical > 0 && scaled(logical, scale) > first)
        --logical;
    while (scaled(logical + 1, scale) <= first)
        ++logical;
    // The capture's buffer starts at the scaled start and is as wide as the
    // scaled length, so near the far edge of an output at a fractional scale
    // only a longer capture reaches the last pixels.
    const int shortest = std::max(2, static_cast<int>(std::ceil(count / scale)));
    for (int length = shortest; length <= shortest + 4; ++length) {
        for (int start = logical; start > logical - length; --start) {
            const int offset = first - scaled(start, scale);
            if (start >= 0 && start + length <= logical_size && offset >= 0 &&
                offset + count <= scaled(length, scale)) {
                return {start, length, offset};
            }
        }
    }
    return {logical, 1, first - scaled(logical, scale)};
}

SurfaceBox surface_box(int physical, int pixels, double scale, int logical_size) {
    const auto rounded = [&](int logical) {
        return static_cast<int>(std::lround(logical * scale));
    };
    // Among the logical starts near the wanted pixel, the one whose box is
    // the fewest pixels wider than asked, then the nearest.
    std::optional<SurfaceBox> best;
    const int near = static_cast<int>(std::lround(physical / scale));
    for (int start = near - 2; start <= near + 2; ++start) {
        int length = std::max(1, static_cast<int>(std::floor(pixels / scale)));
        while (rounded(start + length) - rounded(start) < pixels)
            ++length;
        const SurfaceBox box{start, length, rounded(start),
                             rounded(start + length) - rounded(start)};
        if (start < 0 || start + length > logical_size) continue;
        const auto worse = [&](const SurfaceBox& a, const SurfaceBox& b) {
            return std::pair(a.pixels, std::abs(a.first - physical)) >
                   std::pair(b.pixels, std::abs(b.first - physical));
        };
        if (!best || worse(*best, box)) best = box;
    }
    if (best) return *best;
    // Wider than the output: from its start.
    int length = std::max(1, static_cast<int>(std::ceil(pixels / scale)));
    return {0, length, 0, rounded(length)};
}
