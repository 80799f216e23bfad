// Whatever the user pastes, types or holds down, the real program keeps
// working and its controls end in step with one another: the Linux binary
// and tintora.exe under Wine alike.
#include <gtest/gtest.h>

#include <fstream>

#include "color/text_rules.h"
#include "e2e/tintora_driver.h"

namespace {

using namespace std::chrono_literals;

class HostileE2E : public ::testing::TestWithParam<Program> {
  protected:
    // Puts `text` on the clipboard, as another program would.
    void offer(const std::string& text) {
        const std::string file = session.environment().at("HOME") + "/clipboard";
        std::ofstream(file, std::ios::binary) << text;
        // xclip stays behind to serve the selection; it must not hold our pipe.
        session.run("xclip -selection clipboard -i " + file + " >/dev/null 2>&1");
    }

    void paste_into(const double (&spot)[2]) {
        app.click(spot[0], spot[1]);
        app.key("ctrl+a ctrl+v");
    }

    // The controls agree with one another and with the swatch.
    void expect_consistent() {
        const std::string red = app.copy_field(spot::red_field);
        const std::string green = app.copy_field(spot::green_field);
        const std::string blue = app.copy_field(spot::blue_field);
        const Rgb swatch = app.swatch();
        const auto number = [](const std::string& text) {
            return static_cast<int>(parse_number(text_from_utf8(text)));
        };
        EXPECT_EQ(swatch, (Rgb{number(red), number(green), number(blue)}))
            << "fields \"" << red << "\" \"" << green << "\" \"" << blue << "\"";
        const std::string hex = app.copy_field(spot::hex_field);
        const Channels read = read_hex_form(text_from_utf8(hex));
        EXPECT_EQ(swatch, (Rgb{static_cast<int>(read.red), static_cast<int>(read.green),
                               static_cast<int>(read.blue)}));
    }

    XSession session;
    Tintora app{session, GetParam()};
};

TEST_P(HostileE2E, AMegabytePasteIntoTheHexField) {
    offer("12ab34" + std::string(1 << 20, 'x'));
    paste_into(spot::hex_field);
    EXPECT_TRUE(app.swatch_becomes({18, 171, 52}));
    expect_consistent();
}

TEST_P(HostileE2E, AHundredThousandDigitPasteIntoAChannelField) {
    offer(std::string(100000, '9'));
    paste_into(spot::green_field);
    // Under Wine the paste crosses the X clipboard and Wine's own edit
    // control, which took nearly half a minute on a busy machine.
    EXPECT_TRUE(app.swatch_becomes({0, 255, 0}, 2min));
    EXPECT_EQ(app.copy_field(spot::green_field), "255");
    expect_consistent();
}

TEST_P(HostileE2E, ControlCharactersMarksAndEmojiInTheHexField) {
    offer(std::string("\xE2\x80\x8F#1a\x01\x00\x7F", 8) + "2b3c\xF0\x9F\x98\x80\t\n\r");
    paste_into(spot::hex_field);
    expect_consistent();
    EXPECT_TRUE(app.process.running());
    // Still answering ordinary input afterwards.
    app.click(spot::hex_field[0], spot::hex_field[1]);
    app.key("ctrl+a");
    app.type("0a0b0c");
    EXPECT_TRUE(app.swatch_becomes({10, 11, 12}));
}

TEST_P(HostileE2E, HoldingSForSeconds) {
    app.click(spot::hex_field[0], spot::hex_field[1]);
    app.type("405060");
    ASSERT_TRUE(app.swatch_becomes({64, 80, 96}));
    // The key is held down for three seconds, repeating all along.
    session.run("xdotool keydown s; sleep 3; xdotool keyup s");
    EXPECT_EQ(app.copy_field(spot::hex_field), "#405060");
    EXPECT_TRUE(app.process.running());
    expect_consistent();
}

TEST_P(HostileE2E, DraggingASliderForSecondsWhilePicking) {
    session.run("xsetroot -solid '#102030'");
    app.click(spot::pick_button[0], spot::pick_button[1]);
    const Tintora::Point thumb = app.at(236, 35);
    session.xdotool("mousemove " + std::to_string(thumb.x) + " " + std::to_string(thumb.y) +
                    " mousedown 1");
    std::string moves;
    for (int i = 0; i < 60; ++i) {
        moves +=
            "mousemove_relative -- " + std::string(i % 20 < 10 ? "15" : "-15") + " 0 sleep 0.05 ";
    }
    session.xdotool(moves + "mouseup 1");
    EXPECT_TRUE(app.process.running());
    session.xdotool("mousemove 5 5");
    EXPECT_TRUE(app.swatch_becomes({16, 32, 48}));
    app.key("s");
    expect_consistent();
    EXPECT_EQ(app.copy_field(spot::hex_field), "#102030");
}

INSTANTIATE_TEST_SUITE_P(linux, HostileE2E, ::testing::Values(linux_program()));
INSTANTIATE_TEST_SUITE_P(windows, HostileE2E, ::testing::ValuesIn(windows_programs()));

}  // namespace
