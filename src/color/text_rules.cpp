/*
 * Number and text conversions for the controls. One scanner reads an optional sign, then "$" hex,
 * "%" binary or decimal digits. parse_number keeps the scanner's wrapped value, while
 * denotes_over_255 also uses its exact check. The substring helpers take clamped 1-based
 * positions, and hex_form and read_hex_form combine them all.
 */
#include "text_rules.h"

#include <algorithm>

namespace {

int digit_value(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
    if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
    // 99 is at least every base, so any other character ends the digits.
    return 99;
}

struct Scan {
    bool negative = false;
    std::uint64_t wrapped = 0;  // the magnitude modulo 2^64
    bool over_255 = false;      // the true magnitude, which may not fit, is 256 or more
};

Scan scan_number(const Text& text) {
    Scan scan;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == U' ' || text[i] == U'\t'))
        ++i;
    if (i < text.size() && text[i] == U'-') {
        scan.negative = true;
        ++i;
    } else if (i < text.size() && text[i] == U'+') {
        ++i;
    }
    unsigned base = 10;
    if (i < text.size() && text[i] == U'$') {
        base = 16;
        ++i;
    } else if (i < text.size() && text[i] == U'%') {
        base = 2;
        ++i;
    }
    // Unsigned arithmetic: the wrap-around is intended and must stay defined.
    std::uint64_t exact = 0;
    // Reading stops at the first character not valid in the base: "12x" gives 12, "$1G" gives 1,
    // and "", "-" and "$" give 0.
    for (; i < text.size(); ++i) {
        const int digit = digit_value(text[i]);
        if (digit >= static_cast<int>(base)) break;
        scan.wrapped = scan.wrapped * base + static_cast<unsigned>(digit);
        // The exact value stops growing once it passes 255, so it cannot overflow however many
        // digits follow. For "$100", the steps are 1, 16 and then 256.
        if (!scan.over_255) {
            exact = exact * base + static_cast<unsigned>(digit);
            scan.over_255 = exact > 255;
        }
    }
    return scan;
}

}  // namespace

std::int64_t parse_number(const Text& text) {
    const Scan scan = scan_number(text);
    // The negation is done in unsigned arithmetic, so "-5" becomes 2^64 - 5, and the cast gives
    // back -5.
    const std::uint64_t value = scan.negative ? 0 - scan.wrapped : scan.wrapped;
    return static_cast<std::int64_t>(value);
}

bool denotes_over_255(const Text& text) {
    const Scan scan = scan_number(text);
    // "18446744073709551616" (2^64) wraps to 0, so only over_255 catches it. A leading '-' rules
    // out the exact check, so "-5" is false.
    return parse_number(text) > 255 || (!scan.negative && scan.over_255);
}

Text decimal_text(std::int64_t value) {
    const bool negative = value < 0;
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    // The negation is done unsigned, so the lowest int64 gives its magnitude 2^63 without
    // overflow.
    if (negative) magnitude = 0 - magnitude;
    Text digits;
    // The do-while writes "0" for zero.
    do {
        digits.push_back(static_cast<char32_t>(U'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) digits.push_back(U'-');
    std::reverse(digits.begin(), digits.end());
    return digits;
}

Text hex_digits(std::int64_t value, int width) {
    static constexpr char32_t digits[] = U"0123456789ABCDEF";
    // width 8 gives two nibbles, so 0x1A2 gives "A2". Zero still writes its last nibble, giving
    // "0".
    const int groups = std::clamp(width, 4, 64) / 4;
    const auto bits = static_cast<std::uint64_t>(value);
    Text out;
    for (int group = groups - 1; group >= 0; --group) {
        const unsigned nibble = (bits >> (4 * group)) & 0xF;
        if (nibble != 0 || !out.empty() || group == 0) out.push_back(digits[nibble]);
    }
    return out;
}

Text pad_left(const Text& text, std::int32_t width, char32_t fill) {
    const std::size_t size = static_cast<std::size_t>(std::max<std::int32_t>(width, 0));
    // Cutting keeps the first characters: pad_left("123", 2, '0') gives "12".
    if (text.size() > size) return text.substr(0, size);
    return Text(size - text.size(), fill) + text;
}

Text trim_char(const Text& text, char32_t c) {
    const std::size_t first = text.find_first_not_of(c);
    // A text made only of c gives an empty result.
    if (first == Text::npos) return Text();
    const std::size_t last = text.find_last_not_of(c);
    return text.substr(first, last - first + 1);
}

Text left_part(const Text& text, std::int32_t n) {
    return text.substr(0, static_cast<std::size_t>(std::max<std::int32_t>(n, 0)));
}

Text right_part(const Text& text, std::int32_t n) {
    const std::size_t count =
        std::min(text.size(), static_cast<std::size_t>(std::max<std::int32_t>(n, 0)));
    // A count above the size takes the whole text.
    return text.substr(text.size() - count);
}

Text middle_part(const Text& text, std::int32_t start, std::int32_t n) {
    // A start below 1 counts as 1. substr stops the length at the end of the text.
    const std::size_t skip = static_cast<std::size_t>(std::max<std::int32_t>(start, 1) - 1);
    if (skip >= text.size()) return Text();
    return text.substr(skip, static_cast<std::size_t>(std::max<std::int32_t>(n, 0)));
}

Text hex_form(std::int64_t red, std::int64_t green, std::int64_t blue) {
    return prefixed(U'#', pad_left(hex_digits(red, 8), 2, U'0')) +
           pad_left(hex_digits(green, 8), 2, U'0') + pad_left(hex_digits(blue, 8), 2, U'0');
}

Channels read_hex_form(const Text& text) {
    // "#1A2B3C" gives 26, 43, 60, and "#1" gives 1, 0, 0. Each pair reads as at most two hex
    // digits, and "zz" reads as 0.
    const Text s = trim_char(text, U'#');
    return {parse_number(prefixed(U'$', middle_part(s, 1, 2))),
            parse_number(prefixed(U'$', middle_part(s, 3, 2))),
            parse_number(prefixed(U'$', middle_part(s, 5, 2)))};
}
