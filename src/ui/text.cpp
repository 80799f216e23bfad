/*
 * Converts between UTF-8 bytes and Text, one char32_t per code point. Decoding checks each lead
 * byte, its continuation bytes and the decoded value; on any fault it emits U+FFFD and moves on by
 * one byte, so the bytes that follow are read again. Encoding turns surrogates and values past
 * U+10FFFF into U+FFFD before choosing a one-to-four-byte form.
 */
#include "ui/text.h"

#include <cstdint>

namespace {

constexpr char32_t replacement = 0xFFFD;

// Length of the sequence a lead byte announces, or 0 when it cannot lead one.
int sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

Text text_from_utf8(std::string_view utf8) {
    Text out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = sequence_length(lead);
        // A sequence cut off by the end yields one U+FFFD per remaining byte: one for the lead
        // here, then one for each continuation byte through the zero-length case.
        if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) {
            out.push_back(replacement);
            ++i;
            continue;
        }
        // The mask keeps the lead's payload bits: 0x7F >> 3 is 0x0F, so E2 82 AC gives 0x2, then
        // 0x82, then 0x20AC.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // smallest[length] is the least value that needs that many bytes, so E0 80 80, which
        // decodes to 0 and is below 0x800, is refused.
        if (!valid || c < smallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            out.push_back(replacement);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::string text_to_utf8(const Text& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = replacement;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}
