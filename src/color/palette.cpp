/*
 * Opens the modal color dialog with the starting color placed first among the shared custom
 * colors.
 */
#include "color/palette.h"

#include "ui/toolkit.h"

std::array<std::int64_t, 16> custom_colors{};

std::int64_t choose_color(std::int64_t initial) {
    custom_colors[0] = initial;
    return show_color_dialog(initial, custom_colors);
}
