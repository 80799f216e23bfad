// A screenshot decoded into physical pixels.
#pragma once

#include <cstddef>
#include <vector>

#include "support/rgb.h"

struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};
