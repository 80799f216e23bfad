// Texts are sequences of Unicode code points, so that lengths and positions
// count characters rather than bytes or UTF-16 units.
#pragma once

#include <string>
#include <string_view>

using Text = std::u32string;

Text text_from_utf8(std::string_view utf8);
std::string text_to_utf8(const Text& text);
