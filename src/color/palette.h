// The color dialog, with a table of 16 custom colors that lives as long as
// the process and is never saved.
#pragma once

#include <array>
#include <cstdint>

extern std::array<std::int64_t, 16> custom_colors;

// Opens the modal color dialog on `initial` (a packed color), which also
// becomes the first custom color. Returns the chosen packed color, or -1
// when the user cancels or closes the dialog.
std::int64_t choose_color(std::int64_t initial);
