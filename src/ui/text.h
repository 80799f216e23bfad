// Texts are sequences of Unicode code points, so that lengths and positions
// count characters rather than bytes or UTF-16 units.
#pragma once

#include <string>
#include <string_view>

using Text = std::u32string;

Text text_from_utf8(std::string_view utf8);
std::string text_to_utf8(const Text& text);

// `first` followed by `rest`. Built by appending: GCC 12 at -O3 takes the
// library's insert-in-front for an overlapping copy and warns (-Wrestrict).
inline Text prefixed(char32_t first, const Text& rest) {
    Text text(1, first);
    text += rest;
    return text;
}
