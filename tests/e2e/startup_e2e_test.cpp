// How the real binary ends when it cannot start, or when its display goes
// away: in one line that says what is wrong, with a non-zero exit code, and
// never by a signal (no abort, no core dump).
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/tintora_driver.h"

namespace {

using namespace std::chrono_literals;

struct Failure {
    const char* name;
    const char* environment;  // for env(1)
    const char* says;
};

class StartupE2E : public ::testing::TestWithParam<Failure> {};

TEST_P(StartupE2E, SaysWhatIsWrongInOneLineAndEndsWithCodeOne) {
    const std::string output = command_output(
        std::string("cd /tmp && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") +
        GetParam().environment + " " TINTORA_BINARY " 2>&1; echo \"exit $?\"");
    EXPECT_NE(output.find(GetParam().says), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << output;
    EXPECT_NE(output.find("\nexit 1\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("einstall"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    NoDisplay, StartupE2E,
    ::testing::Values(
        Failure{"none", "",
                "tintora: no display to open: set DISPLAY for an X server or WAYLAND_DISPLAY"},
        Failure{"x_server_missing", "DISPLAY=:97",
                "tintora: cannot connect to the X server at DISPLAY=:97: is it running"},
        Failure{"compositor_missing", "WAYLAND_DISPLAY=no-such-compositor XDG_RUNTIME_DIR=/tmp",
                "the Wayland compositor at WAYLAND_DISPLAY=no-such-compositor"},
        Failure{"platform_chosen", "QT_QPA_PLATFORM=xcb DISPLAY=:97",
                "tintora: could not connect to display :97"},
        // A reader this build does not have: picking would never sample.
        Failure{"picker_unknown", "TINTORA_PICKER=qt DISPLAY=:97",
                "tintora: TINTORA_PICKER=qt names no way of reading the screen; it takes xcb, "},
        Failure{"picker_misspelt", "TINTORA_PICKER=wlroot WAYLAND_DISPLAY=wayland-0",
                "TINTORA_PICKER=wlroot names no way of reading the screen"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayLostE2E, TheProgramEndsPromptlyWhenTheXServerGoesAway) {
    XSession session;
    Tintora app(session);
    app.click(spot::pick_button[0], spot::pick_button[1]);
    session.kill_server();
    const std::optional<int> code = app.process.wait(30s);
    ASSERT_TRUE(code) << "still running 30 s after the X server went away";
    EXPECT_GT(*code, 0);
    EXPECT_LT(*code, 128) << "ended by signal " << *code - 128;
}

}  // namespace
