/*
 * Storage for the process's current color, with every channel starting at 0.
 */
#include "color_state.h"

std::int64_t red = 0;
std::int64_t green = 0;
std::int64_t blue = 0;
