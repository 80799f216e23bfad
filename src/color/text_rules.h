// Every conversion between numbers and text in Tintora goes through these
// rules. None of them fails: every text reads as some number and every number
// has a text. Positions are 1-based and count characters.
#pragma once

#include <cstdint>

#include "ui/text.h"

struct Channels {
    std::int64_t red;
    std::int64_t green;
    std::int64_t blue;
};

// Leading blanks and tabs, one optional sign, then "$" hex, "%" binary or
// decimal digits; the rest is ignored. Wraps modulo 2^64 like the 64-bit
// register it models.
std::int64_t parse_number(const Text& text);

// True when the digits of `text`, read as parse_number reads them, denote a
// value of 256 or more — also when there are so many that parse_number's
// wrap-around would make the value look small or negative.
bool denotes_over_255(const Text& text);

Text decimal_text(std::int64_t value);

// Upper-case hex digits of the low `width` bits (8 or 64), no leading zeros.
Text hex_digits(std::int64_t value, int width);

// Exactly `width` characters: filled on the left, or cut to the first `width`.
Text pad_left(const Text& text, std::int32_t width, char32_t fill);

Text trim_char(const Text& text, char32_t c);
Text left_part(const Text& text, std::int32_t n);
Text right_part(const Text& text, std::int32_t n);
Text middle_part(const Text& text, std::int32_t start, std::int32_t n);

// "#RRGGBB" from the low 8 bits of each channel.
Text hex_form(std::int64_t red, std::int64_t green, std::int64_t blue);

// Any text gives three channels in 0..255; see hex_form for the layout.
Channels read_hex_form(const Text& text);
