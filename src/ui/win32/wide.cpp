/*
 * Converts between the program's code-point Text and Win32's UTF-16 std::wstring. Neither
 * direction fails: anything that cannot stand as a Unicode scalar value becomes U+FFFD.
 */
#include "ui/win32/wide.h"

namespace {

constexpr char32_t replacement = 0xFFFD;

bool high_surrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool low_surrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

std::wstring wide_of(const Text& text) {
    std::wstring out;
    // This is only a first guess at the size, since each code point above U+FFFF takes two units.
    out.reserve(text.size());
    for (char32_t c : text) {
        // Surrogate values and anything past U+10FFFF cannot be encoded, so they go out as U+FFFD.
        if (high_surrogate(c) || low_surrogate(c) || c > 0x10FFFF) c = replacement;
        if (c < 0x10000) {
            out.push_back(static_cast<wchar_t>(c));
        } else {
            // Worked example: U+1F600 becomes 0xF600. Then 0xF600 >> 10 is 0x3D, giving 0xD83D,
            // and 0xF600 & 0x3FF is 0x200, giving 0xDE00.
            c -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
        }
    }
    return out;
}

Text text_of_wide(std::wstring_view wide) {
    Text out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // Passing through uint16_t keeps each unit to its 16 bits before it is widened.
        const auto c = static_cast<char32_t>(static_cast<std::uint16_t>(wide[i]));
        if (high_surrogate(c) && i + 1 < wide.size()) {
            const auto next = static_cast<char32_t>(static_cast<std::uint16_t>(wide[i + 1]));
            if (low_surrogate(next)) {
                out.push_back(0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        // A low surrogate on its own, or a high one not followed by a low one (including at the
        // end), becomes U+FFFD.
        out.push_back(high_surrogate(c) || low_surrogate(c) ? replacement : c);
    }
    return out;
}
