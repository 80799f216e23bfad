#include "picking/wlroots/output_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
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

bool span_holds(const CaptureSpan& span, int count, double scale, int logical_size) {
    return span.start >= 0 && span.start + span.length <= logical_size && span.offset >= 0 &&
           span.offset + count <= scaled(span.length, scale);
}

std::optional<ExactScale> exact_scale(int pixels_wide, int logical_wide, int pixels_high,
                                      int logical_high) {
    if (pixels_wide <= 0 || pixels_high <= 0 || logical_wide <= 0 || logical_high <= 0) {
        return std::nullopt;
    }
    // The logical size is the pixel size divided by the scale, truncated or
    // rounded; a ratio of small numbers that gives both sizes, the nearest
    // to what the sizes say, with the smallest terms.
    const auto gives = [](int pixels, int logical, int p, int q) {
        const long long scaled = static_cast<long long>(pixels) * q;
        return scaled / p == logical || (2 * scaled + p) / (2 * p) == logical;
    };
    const double measured = double(pixels_wide) / logical_wide;
    std::optional<ExactScale> best;
    double best_error = 0;
    for (int q = 1; q <= 12; ++q) {
        for (int p = q; p <= 4 * q; ++p) {
            if (std::gcd(p, q) != 1 || !gives(pixels_wide, logical_wide, p, q) ||
                !gives(pixels_high, logical_high, p, q)) {
                continue;
            }
            const double error = std::abs(double(p) / q - measured);
            if (!best || error < best_error - 1e-9) {
                best = ExactScale{p, q};
                best_error = error;
            }
        }
    }
    return best;
}

std::optional<SurfaceBox> exact_box(int physical, int pixels, ExactScale scale, int logical_size,
                                    int pointer) {
    const int p = scale.pixels, q = scale.logical;
    const int length = (pixels + p - 1) / p * q;
    const int below = (physical >= 0 ? physical / p : -((-physical + p - 1) / p)) * p;
    const int above = below == physical ? below : below + p;
    // Farther from the pointer first: a loupe after the pointer moves on,
    // one before it moves back.
    const int first = physical > pointer ? above : below;
    const int second = first == above ? below : above;
    for (const int start : {first, second}) {
        const int logical = start / p * q;
        if (logical >= 0 && logical + length <= logical_size) {
            return SurfaceBox{logical, length, start, length / q * p};
        }
    }
    return std::nullopt;
}
