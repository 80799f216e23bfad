/*
 * Unit tests for the text helpers that the handlers and the hex field rely on. These are number
 * parsing with wraparound, the over-255 test, decimal and hex writing, padding and trimming, and
 * character-counted substrings. Also covered are reading and writing the hex form and UTF-8
 * conversion. Text counts Unicode characters, so every length and position here is in characters,
 * not bytes or UTF-16 units.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "color/text_rules.h"

namespace {

struct NumberCase {
    const char32_t* text;
    std::int64_t value;
};

// Leading spaces and tabs are skipped but a newline is not. Reading stops at the first character
// that is not a digit. "$" starts hex and "%" starts binary, so "%102" stops at the 2 and reads 10
// = 2. Only ASCII digits count, so a non-ASCII digit reads 0. Overflow wraps modulo 2^64: 2^63
// gives the minimum and $1 followed by sixteen zeros gives 0.
TEST(ParseNumber, ReadsEveryForm) {
    const NumberCase cases[] = {
        {U"200", 200},
        {U"0300", 300},
        {U"  42", 42},
        {U"\t7", 7},
        {U"12abc", 12},
        {U"12.7", 12},
        {U"abc", 0},
        {U"", 0},
        {U"-5", -5},
        {U"+5", 5},
        {U"- 5", 0},
        {U"$FF", 255},
        {U"$ff", 255},
        {U"$7", 7},
        {U"$", 0},
        {U"$G1", 0},
        {U"$1G", 1},
        {U"-$FF", -255},
        {U"%101", 5},
        {U"%102", 2},
        {U"+-5", 0},
        {U"--5", 0},
        {U" \t 9x", 9},
        {U"\n5", 0},
        {U"٣", 0},
        {U"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {U"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {U"9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {U"18446744073709551617", 1},  // 2^64 + 1 wraps to 1
        {U"$FFFFFFFFFFFFFFFF", -1},
        {U"$10000000000000000", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_number(c.text), c.value) << text_to_utf8(c.text);
    }
}

// The text itself is judged, not just the wrapped value: a text whose value parse_number wraps
// into 0..255 or below zero still counts as over. "−$FFFFFFFFFFFFFFFF" is −(−1) = 1, so it is not
// over.
TEST(DenotesOver255, CatchesValuesThatWrapPastTheSignBit) {
    const struct {
        const char32_t* text;
        bool over;
    } cases[] = {
        {U"255", false},
        {U"256", true},
        {U"0000000000000000000000000000255", false},
        {U"1000", true},
        {U"", false},
        {U"-5", false},
        {U"9223372036854775808", true},   // parse_number reads it as negative
        {U"18446744073709551617", true},  // and this one as 1
        {U"99999999999999999999999999", true},
        {U"$100", true},
        {U"-$FFFFFFFFFFFFFFFF", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(denotes_over_255(c.text), c.over) << text_to_utf8(c.text);
}

TEST(DecimalText, WritesSignedDecimal) {
    EXPECT_EQ(decimal_text(200), U"200");
    EXPECT_EQ(decimal_text(0), U"0");
    EXPECT_EQ(decimal_text(-5), U"-5");
    EXPECT_EQ(decimal_text(std::numeric_limits<std::int64_t>::min()), U"-9223372036854775808");
    EXPECT_EQ(decimal_text(std::numeric_limits<std::int64_t>::max()), U"9223372036854775807");
}

// Only the low width bits are written: with width 8, 300 = 0x12C gives "2C", 256 gives "0" and −1
// gives "FF".
TEST(HexDigits, UpperCaseWithoutLeadingZeros) {
    const struct {
        std::int64_t value;
        int width;
        const char32_t* digits;
    } cases[] = {
        {255, 8, U"FF"},
        {10, 8, U"A"},
        {0, 8, U"0"},
        {300, 8, U"2C"},
        {256, 8, U"0"},
        {-1, 8, U"FF"},
        {4096, 64, U"1000"},
        {255, 64, U"FF"},
        {0, 64, U"0"},
        {-1, 64, U"FFFFFFFFFFFFFFFF"},
        {0x3C2B1A, 64, U"3C2B1A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex_digits(c.value, c.width), c.digits) << c.value;
}

// Text longer than width keeps its leftmost characters, and a negative width gives an empty text.
TEST(PadLeft, FillsOrCutsToWidth) {
    EXPECT_EQ(pad_left(U"F", 2, U'0'), U"0F");
    EXPECT_EQ(pad_left(U"FF", 2, U'0'), U"FF");
    EXPECT_EQ(pad_left(U"", 2, U'0'), U"00");
    EXPECT_EQ(pad_left(U"FF", 6, U'0'), U"0000FF");
    EXPECT_EQ(pad_left(U"FFFFFFFF", 6, U'0'), U"FFFFFF");
    EXPECT_EQ(pad_left(U"ABCDEFGH", 6, U'0'), U"ABCDEF");
    EXPECT_EQ(pad_left(U"AB", -3, U'0'), U"");
}

TEST(TrimChar, RemovesOnlyTheEnds) {
    EXPECT_EQ(trim_char(U"##FF8000", U'#'), U"FF8000");
    EXPECT_EQ(trim_char(U"#FF8000#", U'#'), U"FF8000");
    EXPECT_EQ(trim_char(U"FF#80", U'#'), U"FF#80");
    EXPECT_EQ(trim_char(U"###", U'#'), U"");
    EXPECT_EQ(trim_char(U"", U'#'), U"");
}

// middle_part counts from 1. A start of 0 or below is treated as 1, a count that runs past the end
// stops at the end, and a negative count gives nothing.
TEST(Parts, CountCharactersAndClampCounts) {
    EXPECT_EQ(left_part(U"0000FF", 2), U"00");
    EXPECT_EQ(right_part(U"0000FF", 2), U"FF");
    EXPECT_EQ(left_part(U"AB", 5), U"AB");
    EXPECT_EQ(right_part(U"AB", 5), U"AB");
    EXPECT_EQ(left_part(U"AB", -1), U"");
    EXPECT_EQ(right_part(U"AB", -1), U"");
    EXPECT_EQ(middle_part(U"FF8000", 1, 2), U"FF");
    EXPECT_EQ(middle_part(U"FF8000", 3, 2), U"80");
    EXPECT_EQ(middle_part(U"FF8000", 5, 2), U"00");
    EXPECT_EQ(middle_part(U"F80", 3, 2), U"0");
    EXPECT_EQ(middle_part(U"F8", 3, 2), U"");
    EXPECT_EQ(middle_part(U"F8", 5, 2), U"");
    EXPECT_EQ(middle_part(U"FF8000", 0, 2), U"FF");
    EXPECT_EQ(middle_part(U"FF8000", -7, 2), U"FF");
    EXPECT_EQ(middle_part(U"FF8000", 2, -2), U"");
}

TEST(Parts, CountCharactersOutsideAsciiAsOne) {
    // U+00E9 takes two bytes in UTF-8 and U+1F600 four (two UTF-16 units).
    const Text text = text_from_utf8("é😀ab😀");
    ASSERT_EQ(text.size(), 5u);
    EXPECT_EQ(text_to_utf8(left_part(text, 2)), "é😀");
    EXPECT_EQ(text_to_utf8(right_part(text, 1)), "😀");
    EXPECT_EQ(text_to_utf8(middle_part(text, 2, 2)), "😀a");
    EXPECT_EQ(text_to_utf8(pad_left(text, 3, U'0')), "é😀a");
    EXPECT_EQ(text_to_utf8(pad_left(text_from_utf8("😀"), 3, U'0')), "00😀");
}

TEST(HexForm, SevenCharactersFromLowBits) {
    const struct {
        std::int64_t r, g, b;
        const char32_t* form;
    } cases[] = {
        {255, 128, 0, U"#FF8000"}, {0, 0, 0, U"#000000"},  {10, 11, 12, U"#0A0B0C"},
        {300, 0, 0, U"#2C0000"},   {-1, 0, 0, U"#FF0000"}, {256, -5, 0, U"#00FB00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex_form(c.r, c.g, c.b), c.form);
}

// '#' is trimmed only at the ends, and the rest is read as pairs from the left, with anything past
// six characters ignored. A pair stops at its first character that is not hex: "1G" reads 1, and
// "#8" in "FF#800" reads 0. A leading space shifts every pair, so " FF8000" reads " F" = 0, "F8" =
// 248 and "00".
TEST(ReadHexForm, AnyTextGivesThreeChannels) {
    const struct {
        const char32_t* text;
        std::int64_t r, g, b;
    } cases[] = {
        {U"FF8000", 255, 128, 0}, {U"#FF8000", 255, 128, 0},  {U"##ff8000##", 255, 128, 0},
        {U"F80", 248, 0, 0},      {U"F", 15, 0, 0},           {U"", 0, 0, 0},
        {U"#", 0, 0, 0},          {U"FF8000AA", 255, 128, 0}, {U"FF#800", 255, 0, 0},
        {U"1G2H3I", 1, 2, 3},     {U" FF8000", 0, 248, 0},    {U"#0a0B0c", 10, 11, 12},
    };
    for (const auto& c : cases) {
        const Channels read = read_hex_form(c.text);
        EXPECT_EQ(read.red, c.r) << text_to_utf8(c.text);
        EXPECT_EQ(read.green, c.g) << text_to_utf8(c.text);
        EXPECT_EQ(read.blue, c.b) << text_to_utf8(c.text);
    }
}

TEST(TextCodec, RoundTripsAndReplacesBrokenSequences) {
    // The const char* overload stops at the first NUL, while the std::string overload keeps all
    // three bytes. Each bad sequence below is pinned to an exact count of U+FFFD replacements.
    EXPECT_EQ(text_to_utf8(text_from_utf8("a\0b😀é")), "a");  // a C string stops at NUL
    const std::string with_nul("a\0b", 3);
    EXPECT_EQ(text_from_utf8(with_nul).size(), 3u);
    EXPECT_EQ(text_to_utf8(text_from_utf8("😀é")), "😀é");
    EXPECT_EQ(text_from_utf8("\xC0\x80"), U"\uFFFD\uFFFD");            // overlong NUL
    EXPECT_EQ(text_from_utf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // a surrogate
    EXPECT_EQ(text_from_utf8("\xF0\x9F"), U"\uFFFD\uFFFD");            // cut short
}

}  // namespace
