// The forms a picked color is written in, on a table of colors: black,
// white, grey, the six primaries and secondaries, and colors whose hue or
// percents fall on a rounding edge.
#include <gtest/gtest.h>

#include "color/color_formats.h"

namespace {

// One color and the text each named format must give for it. Only the three channels feed
// color_text, so the templates test can build a Row whose strings are all empty.
struct Row {
    int red, green, blue;
    const char* hex;
    const char* hex_lower;
    const char* rgb;
    const char* hsl;
    const char* hsv;
    const char* cmyk;
    const char* plain;
};

// Worked row 26, 43, 60: blue is largest and red smallest (delta 34), so the hue is 60 × (4 + (26
// − 43)/34) = 210. K is 1 − 60/255 = 0.76, giving 76%, and C is (60 − 26)/60 = 0.57, giving 57%.
const Row rows[] = {
    {0, 0, 0, "#000000", "#000000", "rgb(0, 0, 0)", "hsl(0, 0%, 0%)", "hsv(0, 0%, 0%)",
     "cmyk(0%, 0%, 0%, 100%)", "0 0 0"},
    {255, 255, 255, "#FFFFFF", "#ffffff", "rgb(255, 255, 255)", "hsl(0, 0%, 100%)",
     "hsv(0, 0%, 100%)", "cmyk(0%, 0%, 0%, 0%)", "255 255 255"},
    {128, 128, 128, "#808080", "#808080", "rgb(128, 128, 128)", "hsl(0, 0%, 50%)",
     "hsv(0, 0%, 50%)", "cmyk(0%, 0%, 0%, 50%)", "128 128 128"},
    {255, 0, 0, "#FF0000", "#ff0000", "rgb(255, 0, 0)", "hsl(0, 100%, 50%)", "hsv(0, 100%, 100%)",
     "cmyk(0%, 100%, 100%, 0%)", "255 0 0"},
    {0, 255, 0, "#00FF00", "#00ff00", "rgb(0, 255, 0)", "hsl(120, 100%, 50%)",
     "hsv(120, 100%, 100%)", "cmyk(100%, 0%, 100%, 0%)", "0 255 0"},
    {0, 0, 255, "#0000FF", "#0000ff", "rgb(0, 0, 255)", "hsl(240, 100%, 50%)",
     "hsv(240, 100%, 100%)", "cmyk(100%, 100%, 0%, 0%)", "0 0 255"},
    {255, 255, 0, "#FFFF00", "#ffff00", "rgb(255, 255, 0)", "hsl(60, 100%, 50%)",
     "hsv(60, 100%, 100%)", "cmyk(0%, 0%, 100%, 0%)", "255 255 0"},
    {0, 255, 255, "#00FFFF", "#00ffff", "rgb(0, 255, 255)", "hsl(180, 100%, 50%)",
     "hsv(180, 100%, 100%)", "cmyk(100%, 0%, 0%, 0%)", "0 255 255"},
    {255, 0, 255, "#FF00FF", "#ff00ff", "rgb(255, 0, 255)", "hsl(300, 100%, 50%)",
     "hsv(300, 100%, 100%)", "cmyk(0%, 100%, 0%, 0%)", "255 0 255"},
    {26, 43, 60, "#1A2B3C", "#1a2b3c", "rgb(26, 43, 60)", "hsl(210, 40%, 17%)",
     "hsv(210, 57%, 24%)", "cmyk(57%, 28%, 0%, 76%)", "26 43 60"},
    // A hue of exactly half a degree rounds up.
    {120, 1, 0, "#780100", "#780100", "rgb(120, 1, 0)", "hsl(1, 100%, 24%)", "hsv(1, 100%, 47%)",
     "cmyk(0%, 99%, 100%, 53%)", "120 1 0"},
    // A hue of 359.76 degrees rounds to 360, which is 0.
    {255, 0, 1, "#FF0001", "#ff0001", "rgb(255, 0, 1)", "hsl(0, 100%, 50%)", "hsv(0, 100%, 100%)",
     "cmyk(0%, 100%, 100%, 0%)", "255 0 1"},
    // Light and dark: saturation over what the lightness leaves room for.
    {250, 240, 230, "#FAF0E6", "#faf0e6", "rgb(250, 240, 230)", "hsl(30, 67%, 94%)",
     "hsv(30, 8%, 98%)", "cmyk(0%, 4%, 8%, 2%)", "250 240 230"},
};

// Reads the format name or template, then writes the row's channels with it. A format that fails
// to read reports its reason and returns an empty string, so the caller's EXPECT_EQ fails as well
// and nothing dereferences an empty result.
std::string text(const char* format, const Row& row) {
    std::string why;
    const auto read = read_color_format(text_from_utf8(format), why);
    EXPECT_TRUE(read) << format << ": " << why;
    if (!read) return {};
    return text_to_utf8(color_text(*read, static_cast<std::uint8_t>(row.red),
                                   static_cast<std::uint8_t>(row.green),
                                   static_cast<std::uint8_t>(row.blue)));
}

// One loop checks all thirteen rows, so SCOPED_TRACE tags every failure with the row's rgb text to
// show which color broke.
TEST(ColorFormats, EachNamedFormOnTheTable) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rgb);
        EXPECT_EQ(text("hex", row), row.hex);
        EXPECT_EQ(text("hex-lower", row), row.hex_lower);
        EXPECT_EQ(text("rgb", row), row.rgb);
        EXPECT_EQ(text("hsl", row), row.hsl);
        EXPECT_EQ(text("hsv", row), row.hsv);
        EXPECT_EQ(text("cmyk", row), row.cmyk);
        EXPECT_EQ(text("plain", row), row.plain);
    }
}

TEST(ColorFormats, TemplatesFillEveryPlaceholder) {
    // rows[9] is the 26, 43, 60 row. {r} writes decimal, {RR} two upper-case hex digits and {rr}
    // two lower-case ones.
    const Row color = rows[9];  // 26, 43, 60
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"{r},{g},{b}", "26,43,60"},
        {"0x{RR}{GG}{BB}", "0x1A2B3C"},
        {"{rr}{gg}{bb}", "1a2b3c"},
        {"color: {hex};", "color: #1A2B3C;"},
        {"{{{r}}} {{hex}}", "{26} {hex}"},
        {"{b}{b}{r}", "606026"},
        {"}", "}"},
        {"€ {r} ü", "€ 26 ü"},
    };
    // Text outside placeholders is copied unchanged, and a doubled brace writes a single brace, so
    // "{{{r}}}" gives "{26}". A lone "}" passes through, a placeholder may repeat in any order,
    // and non-ASCII text survives the trip through Text and back to UTF-8.
    for (const auto& test : cases)
        EXPECT_EQ(text(test.format, color), test.expected);
    // Channels below 16 still give two digits.
    EXPECT_EQ(text("{RR}{gg}{BB}", Row{5, 10, 0, "", "", "", "", "", "", ""}), "050a00");
}

// Names are matched case-sensitively ("HEX" fails where "hex" works), and an empty text is an
// unknown format. Template errors quote only the offending placeholder with its braces, or the
// unclosed tail.
TEST(ColorFormats, RefusesWhatItCannotWriteAndNamesTheBadPart) {
    const struct {
        const char* format;
        const char* why;
    } cases[] = {
        {"HEX", "unknown format \"HEX\""},
        {"css", "unknown format \"css\""},
        {"", "unknown format \"\""},
        {"{red}", "unknown placeholder \"{red}\""},
        {"0x{RR}{Gg}", "unknown placeholder \"{Gg}\""},
        {"{}", "unknown placeholder \"{}\""},
        {"{r}, {g", "unclosed placeholder \"{g\""},
    };
    // The reason text is compared exactly, so any change to the error wording must be made in
    // these cases too.
    for (const auto& test : cases) {
        std::string why;
        EXPECT_FALSE(read_color_format(text_from_utf8(test.format), why)) << test.format;
        EXPECT_EQ(why, test.why) << test.format;
    }
}

}  // namespace
