// The forms a picked color is written in for other programs: the hex form,
// CSS-like functions and a template of the user's own. They are pure rules
// over the three channels, beside the text rules they build on.
//
// Rounding: hue is in whole degrees, 0 to 359; saturation, lightness, value
// and the four CMYK inks are whole percents. Each is the exact ratio of the
// channels rounded to the nearest whole number, an exact half upwards (a hue
// that rounds to 360 is 0). Where a value is undefined (the hue of a grey,
// the saturation of black, the inks of black) it is 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/text.h"

enum ColorFormatKind {
    FORMAT_HEX,        // #1A2B3C, as the hex field shows it
    FORMAT_HEX_LOWER,  // #1a2b3c
    FORMAT_RGB,        // rgb(26, 43, 60)
    FORMAT_HSL,        // hsl(210, 40%, 17%)
    FORMAT_HSV,        // hsv(210, 57%, 24%)
    FORMAT_CMYK,       // cmyk(57%, 28%, 0%, 76%)
    FORMAT_PLAIN,      // 26 43 60
    FORMAT_TEMPLATE,   // the user's own text with placeholders
};

struct ColorFormat {
    ColorFormatKind kind = FORMAT_HEX;
    Text pattern;  // only for FORMAT_TEMPLATE
};

// The names of the built-in forms, as `--format` takes them, in the order
// above, for messages and help.
inline constexpr const char* color_format_names[] = {"hex", "hex-lower", "rgb",  "hsl",
                                                     "hsv", "cmyk",      "plain"};

// The placeholders a template may hold: {r} {g} {b} in decimal, {RR} {GG}
// {BB} and {rr} {gg} {bb} as two hex digits of either case, {hex} the hex
// form; {{ and }} stand for the braces themselves.
inline constexpr const char* template_placeholders =
    "{r} {g} {b} {RR} {GG} {BB} {rr} {gg} {bb} {hex}";

// Reads what `--format` was given: a form's name, or else a template, which
// is anything holding a brace. Nothing, with `why` naming the bad part, for
// an unknown name or a template with an unknown or unclosed placeholder.
std::optional<ColorFormat> read_color_format(const Text& argument, std::string& why);

// The color in the form, each channel 0 to 255.
Text color_text(const ColorFormat& format, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
