// The one current color of the process. Nothing bounds the channels: the
// readers show out-of-range values by their low bits or clamp them on display.
#pragma once

#include <cstdint>

extern std::int64_t red;
extern std::int64_t green;
extern std::int64_t blue;
