// Properties of the color rules on any input, not only "no crash". The first
// byte picks the property; the rest is its input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "color/pack_color.h"
#include "color/text_rules.h"

namespace {

// Aborts so that the fuzzer reports the input that broke a property as a crash.
void check(bool holds) {
    if (!holds) std::abort();
}

// Reads up to 8 bytes big-endian and consumes them: bytes 01 02 give 258, and no bytes give 0. A
// full 8 bytes whose first is 0x80 or more yields a negative value.
std::int64_t take_int64(const std::uint8_t*& data, std::size_t& size) {
    std::uint64_t value = 0;
    const std::size_t n = size < 8 ? size : 8;
    for (std::size_t i = 0; i < n; ++i)
        value = (value << 8) | data[i];
    data += n;
    size -= n;
    return static_cast<std::int64_t>(value);
}

// Consumes up to 8 bytes, like take_int64, but keeps only the low 32 bits as a signed value. Bytes
// 01 02 03 04 05 06 07 08 give 0x05060708, and a low half of FFFFFFFF gives -1.
std::int32_t take_int32(const std::uint8_t*& data, std::size_t& size) {
    return static_cast<std::int32_t>(take_int64(data, size) & 0xFFFFFFFF);
}

// The hex digits at the start of a piece, read independently of the rules.
std::int64_t leading_hex(const Text& piece) {
    // Stops at the first non-hex character, so "1g" reads 1 and "" reads 0. The callers pass at
    // most two characters, so the value is at most 255.
    std::int64_t value = 0;
    for (char32_t c : piece) {
        int digit = -1;
        if (c >= U'0' && c <= U'9') digit = static_cast<int>(c - U'0');
        if (c >= U'a' && c <= U'f') digit = static_cast<int>(c - U'a') + 10;
        if (c >= U'A' && c <= U'F') digit = static_cast<int>(c - U'A') + 10;
        if (digit < 0) break;
        value = value * 16 + digit;
    }
    return value;
}

void hex_text_reads_as_its_digits(const Text& text) {
    const Channels read = read_hex_form(text);
    std::size_t first = 0;
    // Strips runs of '#' from both ends before splitting. For example, "##1g2b#" leaves "1g2b".
    while (first < text.size() && text[first] == U'#')
        ++first;
    std::size_t last = text.size();
    while (last > first && text[last - 1] == U'#')
        --last;
    const Text s = text.substr(first, last - first);
    // Red, green and blue come from characters 0-1, 2-3 and 4-5, and a piece that is absent counts
    // 0. "1g2b" expects red 1, green 43 and blue 0.
    const std::int64_t expected[] = {
        leading_hex(s.substr(0, 2)),
        s.size() > 2 ? leading_hex(s.substr(2, 2)) : 0,
        s.size() > 4 ? leading_hex(s.substr(4, 2)) : 0,
    };
    check(read.red == expected[0] && read.green == expected[1] && read.blue == expected[2]);
    for (std::int64_t channel : {read.red, read.green, read.blue}) {
        check(channel >= 0 && channel <= 255);
    }
}

// Any three int64 channels must give a seven-character "#" form that reads back as their low
// bytes. A red of 300 (0x12C) reads back as 44, and -1 reads back as 255.
void hex_form_round_trips(const std::uint8_t* data, std::size_t size) {
    const std::int64_t r = take_int64(data, size);
    const std::int64_t g = take_int64(data, size);
    const std::int64_t b = take_int64(data, size);
    const Text form = hex_form(r, g, b);
    check(form.size() == 7 && form[0] == U'#');
    const Channels read = read_hex_form(form);
    check(read.red == (r & 0xFF) && read.green == (g & 0xFF) && read.blue == (b & 0xFF));
}

// Holds for every int64, negatives included. denotes_over_255 must be true exactly when the value
// exceeds 255.
void decimal_text_round_trips(const std::uint8_t* data, std::size_t size) {
    const std::int64_t value = take_int64(data, size);
    check(parse_number(decimal_text(value)) == value);
    check(!denotes_over_255(decimal_text(value)) == (value <= 255));
}

// n and start each consume up to 8 bytes, and the remaining bytes are the UTF-8 text. A negative n
// allows no characters.
void parts_count_characters(const std::uint8_t* data, std::size_t size) {
    const std::int32_t n = take_int32(data, size);
    const std::int32_t start = take_int32(data, size);
    const Text text = text_from_utf8(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::size_t wanted = n < 0 ? 0 : static_cast<std::size_t>(n);
    const Text left = left_part(text, n);
    const Text right = right_part(text, n);
    const Text middle = middle_part(text, start, n);
    // pad_left really makes `width` characters; keep them few.
    const std::int32_t width = n % 4096;
    const Text padded = pad_left(text, width, U'0');
    check(left.size() <= wanted && left == text.substr(0, left.size()));
    check(right.size() <= wanted && right == text.substr(text.size() - right.size()));
    check(left.size() == std::min(wanted, text.size()));
    check(middle.size() <= wanted);
    // start counts from 1, and any start of 1 or less begins at the first character. A start past
    // the end must give an empty middle.
    const std::size_t skip = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
    check(skip >= text.size() ? middle.empty() : middle == text.substr(skip, middle.size()));
    check(padded.size() == static_cast<std::size_t>(width < 0 ? 0 : width));
    // A text longer than the width is cut to its first characters; otherwise zeros go in front.
    // For example, "abc" padded to 5 gives "00abc", and padded to 2 gives "ab".
    check(padded.size() < text.size() ? padded == text.substr(0, padded.size())
                                      : padded.substr(padded.size() - text.size()) == text);
    // Whatever goes in as UTF-8 comes back out as the same characters.
    check(text_from_utf8(text_to_utf8(text)) == text);
}

void packing_follows_the_layout(const std::uint8_t* data, std::size_t size) {
    const std::int64_t r = take_int64(data, size);
    const std::int64_t g = take_int64(data, size);
    const std::int64_t b = take_int64(data, size);
    const auto low = [](std::int64_t v) { return static_cast<std::uint64_t>(v) & 0xFFFFFFFF; };
    // Out-of-range channels spill into each other's bits, and only the low 32 bits count. The
    // packed value must be that pattern read as a signed 32-bit number.
    const std::uint64_t expected = ((low(b) << 16) | (low(g) << 8) | low(r)) & 0xFFFFFFFF;
    const std::int64_t packed = pack_color(r, g, b);
    check((static_cast<std::uint64_t>(packed) & 0xFFFFFFFF) == expected);
    check(packed == static_cast<std::int32_t>(static_cast<std::uint32_t>(expected)));
    if (r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255) {
        // For in-range channels this is plain arithmetic: (26, 43, 60) packs to 26 + 11008 +
        // 3932160 = 3943194.
        check(packed == r + 256 * g + 65536 * b);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the property modulo 5, so byte 7 runs case 2, and the bytes after it
    // are that property's input.
    const std::uint8_t which = data[0] % 5;
    ++data;
    --size;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    switch (which) {
        case 0:
            hex_text_reads_as_its_digits(text_from_utf8(bytes));
            break;
        case 1:
            hex_form_round_trips(data, size);
            break;
        case 2:
            decimal_text_round_trips(data, size);
            break;
        case 3:
            parts_count_characters(data, size);
            break;
        case 4:
            packing_follows_the_layout(data, size);
            break;
    }
    // Any text reads as some number, also one with a sign and a base.
    (void)parse_number(text_from_utf8(bytes));
    return 0;
}
