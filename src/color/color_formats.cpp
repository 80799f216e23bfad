/*
 * Writes a color as text for other programs. Built-in forms are computed from the channels with
 * integer ratios only. A template is scanned for placeholders twice: read_color_format fills it
 * once with black so that any bad placeholder is reported before a pick, and color_text fills it
 * again with the picked channels.
 */
#include "color/color_formats.h"

#include <algorithm>
#include <cstdlib>

#include "color/text_rules.h"

namespace {

// numerator / denominator to the nearest whole number, an exact half
// upwards; both non-negative, the denominator above zero.
int rounded(int numerator, int denominator) {
    // 7/2 gives (14 + 2) / 4 = 4 and 5/3 gives (10 + 3) / 6 = 2. Integer division of the doubled
    // terms does the half-up rounding.
    return (2 * numerator + denominator) / (2 * denominator);
}

// A zero denominator gives 0, which is how every undefined value (a grey's saturation, black's
// inks) becomes 0.
int percent(int numerator, int denominator) {
    return denominator == 0 ? 0 : rounded(100 * numerator, denominator);
}

// The hue in whole degrees, from the exact sextant and the position in it.
int hue(int red, int green, int blue) {
    const int high = std::max({red, green, blue});
    const int span = high - std::min({red, green, blue});
    if (span == 0) return 0;
    int sixths = 0;  // hue * span / 60
    if (high == red) {
        sixths = green - blue;
        // When red is highest and blue is above green, the hue lies past 300 degrees. Adding six
        // spans keeps sixths non-negative, which rounded requires.
        if (sixths < 0) sixths += 6 * span;
    } else if (high == green) {
        sixths = 2 * span + blue - red;
    } else {
        sixths = 4 * span + red - green;
    }
    // For (26, 43, 60): blue is highest, span is 34 and sixths is 136 + 26 - 43 = 119.
    // rounded(7140, 34) = 14314 / 68 = 210.
    const int degrees = rounded(60 * sixths, span);
    // (255, 0, 1) gives sixths 1529, and rounded(91740, 255) = 360, which is written as 0.
    return degrees == 360 ? 0 : degrees;
}

Text lower_case(Text text) {
    for (char32_t& c : text) {
        // Only A to F change, since the texts passed in hold just '#' and hex digits.
        if (c >= U'A' && c <= U'F') c = c - U'A' + U'a';
    }
    return text;
}

Text two_hex_digits(int channel) {
    // hex_digits drops leading zeros, so 10 gives "A" and the padding makes it "0A".
    return pad_left(hex_digits(channel, 8), 2, U'0');
}

Text joined(std::initializer_list<Text> parts, const Text& between) {
    Text text;
    for (const Text& part : parts) {
        // No separator is added while the text built so far is empty, so empty leading parts add
        // none.
        if (!text.empty()) text += between;
        text += part;
    }
    return text;
}

Text function_text(const char32_t* name, std::initializer_list<Text> parts) {
    return Text(name) + U"(" + joined(parts, U", ") + U")";
}

Text percent_text(int value) {
    return decimal_text(value) + U"%";
}

// What a placeholder's name stands for, or nothing when it names none.
std::optional<Text> placeholder(const Text& name, int red, int green, int blue) {
    const struct {
        const char32_t* name;
        int channel;
    } channels[] = {{U"r", red}, {U"g", green}, {U"b", blue}};
    for (const auto& channel : channels) {
        const Text name_text(channel.name);
        // Matching is case-sensitive. For green 43, "g" gives "43", "GG" gives "2B" and "gg" gives
        // "2b", while "Gg" names nothing.
        if (name == name_text) return decimal_text(channel.channel);
        const Text upper = two_hex_digits(channel.channel);
        if (name == Text(2, name_text[0] - U'a' + U'A')) return upper;
        if (name == name_text + name_text) return lower_case(upper);
    }
    if (name == U"hex") return hex_form(red, green, blue);
    return std::nullopt;
}

// The template with its placeholders filled in, or the bad part's
// description in `why`.
std::optional<Text> fill_template(const Text& pattern, int red, int green, int blue,
                                  std::string& why) {
    Text text;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        const char32_t c = pattern[at];
        const bool doubled = at + 1 < pattern.size() && pattern[at + 1] == c;
        // A single '}' falls through to the next branch and is copied as it is. Only '{' opens a
        // placeholder.
        if ((c == U'{' || c == U'}') && doubled) {
            text += c;
            ++at;
            continue;
        }
        if (c != U'{') {
            text += c;
            continue;
        }
        // The first '}' after the brace closes it, so "{r{g}" names "r{g" and is reported as
        // unknown.
        const std::size_t close = pattern.find(U'}', at);
        if (close == Text::npos) {
            why = "unclosed placeholder \"" + text_to_utf8(pattern.substr(at)) + "\"";
            return std::nullopt;
        }
        const Text name = pattern.substr(at + 1, close - at - 1);
        const std::optional<Text> value = placeholder(name, red, green, blue);
        if (!value) {
            why = "unknown placeholder \"{" + text_to_utf8(name) + "}\"";
            return std::nullopt;
        }
        text += *value;
        // The loop's ++at then steps past the '}'. For example, "{{{r}}}" with red 26 gives
        // "{26}".
        at = close;
    }
    return text;
}

}  // namespace

std::optional<ColorFormat> read_color_format(const Text& argument, std::string& why) {
    for (std::size_t kind = 0; kind < std::size(color_format_names); ++kind) {
        // Names match exactly and case-sensitively. The index doubles as the kind because
        // color_format_names follows the enum's order.
        if (argument == text_from_utf8(color_format_names[kind])) {
            return ColorFormat{static_cast<ColorFormatKind>(kind), {}};
        }
    }
    // Text without a brace cannot be a template, so it counts as an unknown name.
    if (argument.find_first_of(U"{}") == Text::npos) {
        why = "unknown format \"" + text_to_utf8(argument) + "\"";
        return std::nullopt;
    }
    // The black fill only checks the placeholders. The filled text is discarded and the pattern
    // itself is kept.
    if (!fill_template(argument, 0, 0, 0, why)) return std::nullopt;
    return ColorFormat{FORMAT_TEMPLATE, argument};
}

Text color_text(const ColorFormat& format, std::uint8_t red, std::uint8_t green,
                std::uint8_t blue) {
    const int r = red, g = green, b = blue;
    const int high = std::max({r, g, b});
    const int span = high - std::min({r, g, b});
    switch (format.kind) {
        case FORMAT_HEX:
            return hex_form(r, g, b);
        case FORMAT_HEX_LOWER:
            return lower_case(hex_form(r, g, b));
        case FORMAT_RGB:
            return function_text(U"rgb", {decimal_text(r), decimal_text(g), decimal_text(b)});
        case FORMAT_HSL: {
            // Lightness (high + low) / 510; saturation span over what the
            // lightness leaves room for, 255 - |high + low - 255|.
            const int sum = 2 * high - span;
            return function_text(U"hsl", {decimal_text(hue(r, g, b)),
                                          percent_text(percent(span, 255 - std::abs(sum - 255))),
                                          percent_text(percent(sum, 510))});
        }
        case FORMAT_HSV:
            // For (26, 43, 60): saturation is percent(34, 60) = 57 and value is percent(60, 255) =
            // 24.
            return function_text(U"hsv",
                                 {decimal_text(hue(r, g, b)), percent_text(percent(span, high)),
                                  percent_text(percent(high, 255))});
        case FORMAT_CMYK:
            // Each ink is (high - channel) / high; black is (255 - high) / 255.
            return function_text(
                U"cmyk",
                {percent_text(percent(high - r, high)), percent_text(percent(high - g, high)),
                 percent_text(percent(high - b, high)), percent_text(percent(255 - high, 255))});
        case FORMAT_PLAIN:
            return joined({decimal_text(r), decimal_text(g), decimal_text(b)}, U" ");
        case FORMAT_TEMPLATE: {
            std::string unused;
            // The pattern was already checked when it was read, so the empty fallback is used only
            // if the fill fails here.
            return fill_template(format.pattern, r, g, b, unused).value_or(Text());
        }
    }
    // Reached only for a kind outside the enum.
    return Text();
}
