/*
 * Converts between logical positions and physical pixels of an output at a given scale, and finds
 * the logical span to read around a physical pixel.
 */
#include "picking/output_pixels.h"

#include <algorithm>
#include <cmath>

namespace {

int scaled(int logical, double scale) {
    // The scale is applied in float and the result truncated.
    return static_cast<int>(static_cast<float>(logical) * static_cast<float>(scale));
}

}  // namespace

int physical_pixel(double logical, double scale, int pixels) {
    const int pixel = static_cast<int>(std::floor(logical * scale));
    // The pixel is floored and then kept within 0 to pixels - 1.
    return std::clamp(pixel, 0, std::max(pixels - 1, 0));
}

CaptureSpan span_holding(int physical, double scale, int logical_size) {
    // The logical pixel whose scaled edge is the last at or before the pixel.
    int logical = static_cast<int>(std::floor(physical / scale));
    // The float product in scaled can differ from the division, so the start is corrected step by
    // step in both directions.
    while (logical > 0 && scaled(logical, scale) > physical)
        --logical;
    while (scaled(logical + 1, scale) <= physical)
        ++logical;
    // At scale 2, physical 5 gives logical 2, length 2 and offset 5 - 4 = 1. The start is clamped
    // so the span fits inside logical_size.
    const int length = std::min(2, std::max(logical_size, 1));
    const int start = std::clamp(logical, 0, std::max(logical_size - length, 0));
    return {start, length, physical - scaled(start, scale)};
}
