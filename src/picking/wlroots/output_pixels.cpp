#include "picking/wlroots/output_pixels.h"

#include <algorithm>
#include <cmath>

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
    // The logical pixel whose scaled edge is the last at or before the pixel.
    int logical = static_cast<int>(std::floor(physical / scale));
    while (logical > 0 && scaled(logical, scale) > physical)
        --logical;
    while (scaled(logical + 1, scale) <= physical)
        ++logical;
    // The capture's buffer starts at the scaled start and is as wide as the
    // scaled length, so near the far edge of an output at a fractional scale
    // only a longer capture reaches the last pixels.
    for (int length = 2; length <= 4; ++length) {
        for (int start = logical; start > logical - length; --start) {
            const int offset = physical - scaled(start, scale);
            if (start >= 0 && start + length <= logical_size && offset >= 0 &&
                offset < scaled(length, scale)) {
                return {start, length, offset};
            }
        }
    }
    return {logical, 1, physical - scaled(logical, scale)};
}
