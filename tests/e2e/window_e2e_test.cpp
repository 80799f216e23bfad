// The real program on Xvfb under openbox, driven as a user drives it: the
// Linux binary and tintora.exe under Wine alike.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/tintora_driver.h"
#include "support/wine.h"

namespace {

using namespace std::chrono_literals;

class WindowE2E : public ::testing::TestWithParam<Program> {
  protected:
    XSession session;
};

// The menu titles' places on the menu bar, in window units.
constexpr double menu_menu = 15;
constexpr double help_menu = 62;

TEST_P(WindowE2E, OpensCentredWithItsStartState) {
    Tintora app(session, GetParam());
    EXPECT_TRUE(session.find_window("Tintora - V1.1 - https://tintora.example"));
    EXPECT_EQ(app.inner().width, 575);
    EXPECT_EQ(app.inner().height, 170);
    // The frame is known only once the window manager has put it around
    // the window, and the program centres the window again then.
    EXPECT_EQ(off_centre(session, app.window), "");
    EXPECT_EQ(app.swatch(), (Rgb{0, 0, 0}));
    // The hex field first, as focus on a channel field writes the hex form.
    // It is empty: a 0 typed at its end is all it then holds (its own focus
    // rewrites only the channel fields, with "0").
    app.click(spot::hex_field[0], spot::hex_field[1]);
    app.key("End");
    app.type("0");
    EXPECT_EQ(app.copy_field(spot::hex_field), "0");
    EXPECT_EQ(app.copy_field(spot::red_field), "0");
    EXPECT_EQ(app.copy_field(spot::blue_field), "0");
}

TEST_P(WindowE2E, CannotBeResizedByTheWindowManager) {
    Tintora app(session, GetParam());
    session.xdotool("windowsize " + std::to_string(app.window) + " 800 400");
    // Once the window manager has answered, a copy goes through.
    EXPECT_EQ(app.copy_field(spot::red_field), "0");
    const XSession::Rect after = session.geometry(app.window);
    EXPECT_EQ(after.width, 575);
    EXPECT_EQ(after.height, 170);
    const auto actions =
        session.run("xprop -id " + std::to_string(app.window) + " _NET_WM_ALLOWED_ACTIONS");
    EXPECT_EQ(actions.find("MAXIMIZE"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("RESIZE"), std::string::npos) << actions;
    EXPECT_NE(actions.find("MINIMIZE"), std::string::npos) << actions;
}

TEST_P(WindowE2E, TypingOver255IntoAChannelFieldShows255) {
    Tintora app(session, GetParam());
    app.click(spot::red_field[0], spot::red_field[1]);
    app.key("ctrl+a BackSpace");
    app.type("300");
    EXPECT_TRUE(app.swatch_becomes({255, 0, 0}));
    EXPECT_EQ(app.copy_field(spot::red_field), "255");
    EXPECT_EQ(app.copy_field(spot::hex_field), "#FF0000");
}

TEST_P(WindowE2E, TypingAHexTextSetsTheColor) {
    Tintora app(session, GetParam());
    app.click(spot::hex_field[0], spot::hex_field[1]);
    app.type("1a2b3c");
    EXPECT_TRUE(app.swatch_becomes({26, 43, 60}));
    EXPECT_EQ(app.copy_field(spot::green_field), "43");
    // Leaving the hex field for a channel field rewrote it in its plain form.
    EXPECT_EQ(app.copy_field(spot::hex_field), "#1A2B3C");
}

TEST_P(WindowE2E, ChannelFieldsTakeDigitsAndRefuseOtherPastes) {
    Tintora app(session, GetParam());
    app.click(spot::red_field[0], spot::red_field[1]);
    app.key("ctrl+a");
    app.type("1a2");
    EXPECT_EQ(app.copy_field(spot::red_field), "12");
    const auto paste = [&](const std::string& text) {
        session.run("printf '" + text + "' | xclip -selection clipboard -i >/dev/null 2>&1");
        app.click(spot::red_field[0], spot::red_field[1]);
        app.key("ctrl+a ctrl+v");
    };
    paste("4x");
    EXPECT_EQ(app.copy_field(spot::red_field), "12");
    paste(" 42\\n");
    EXPECT_EQ(app.copy_field(spot::red_field), "42");
    EXPECT_TRUE(app.swatch_becomes({42, 0, 0}));
}

// Tab from a window where no control has the focus visits the controls in
// creation order; each shows where it is by what a key does there.
TEST_P(WindowE2E, TabVisitsTheControlsInCreationOrder) {
    session.run("xsetroot -solid '#405060'");
    Tintora app(session, GetParam());
    app.key("Tab End");  // red slider
    EXPECT_TRUE(app.swatch_becomes({255, 0, 0}));
    app.key("Tab End");  // green slider
    EXPECT_TRUE(app.swatch_becomes({255, 255, 0}));
    app.key("Tab End");  // blue slider
    EXPECT_TRUE(app.swatch_becomes({255, 255, 255}));
    // A field reached by Tab has its text selected: typing replaces it.
    app.key("Tab 1");  // red field
    EXPECT_TRUE(app.swatch_becomes({1, 255, 255}));
    app.key("Tab 2");  // green field
    EXPECT_TRUE(app.swatch_becomes({1, 2, 255}));
    app.key("Tab 3");  // blue field
    EXPECT_TRUE(app.swatch_becomes({1, 2, 3}));
    // The blue field's handler, run as it loses the focus, rewrites the hex
    // field and so ends its selection.
    app.key("Tab ctrl+a");  // hex field
    app.type("0a0b0c");
    EXPECT_TRUE(app.swatch_becomes({10, 11, 12}));
    app.key("Tab space");  // palette button
    EXPECT_TRUE(app.window_appears(GetParam().color_dialog_title));
    app.key_in(GetParam().color_dialog_title, "Escape");
    EXPECT_TRUE(app.window_goes(GetParam().color_dialog_title));
    app.key("Tab space");  // pick button
    session.xdotool("mousemove 20 20");
    EXPECT_TRUE(app.swatch_becomes({64, 80, 96}));
    app.key("s");
    app.key("Tab Home");  // round to the red slider
    EXPECT_TRUE(app.swatch_becomes({0, 80, 96}));
}

TEST_P(WindowE2E, DraggingASliderUpdatesTheColorBeforeTheThumbIsLetGo) {
    Tintora app(session, GetParam());
    const Tintora::Point thumb = app.at(236, 35);
    session.xdotool("mousemove " + std::to_string(thumb.x) + " " + std::to_string(thumb.y) +
                    " mousedown 1 mousemove_relative -- 40 0 mousemove_relative -- 40 0");
    EXPECT_TRUE(waited_for("the swatch to turn red while the thumb is held",
                           [&] { return app.swatch().red > 0; }));
    session.xdotool("mouseup 1");
    const Rgb shown = app.swatch();
    EXPECT_GT(shown.red, 100);
    EXPECT_EQ(app.copy_field(spot::red_field), std::to_string(shown.red));
}

TEST_P(WindowE2E, PlainSInTheHexFieldStopsPickingAndShiftSTypes) {
    Tintora app(session, GetParam());
    app.click(spot::hex_field[0], spot::hex_field[1]);
    app.key("s");
    EXPECT_EQ(app.copy_field(spot::hex_field), "#000000");
    app.key("ctrl+a shift+s");
    EXPECT_EQ(app.copy_field(spot::hex_field), "S");
}

TEST_P(WindowE2E, HelpShowsTheHelpBoxUntilItIsDismissed) {
    Tintora app(session, GetParam());
    app.choose_menu_item(help_menu, 1);
    ASSERT_TRUE(app.window_appears("Help"));
    app.key_in("Help", "Return");
    EXPECT_TRUE(app.window_goes("Help"));
    EXPECT_EQ(app.copy_field(spot::red_field), "0");
}

TEST_P(WindowE2E, TheColorDialogCancelledChangesNothingAndConfirmedTakesItsColor) {
    Tintora app(session, GetParam());
    app.click(spot::hex_field[0], spot::hex_field[1]);
    app.type("1a2b3c");
    EXPECT_TRUE(app.swatch_becomes({26, 43, 60}));
    const std::string& title = GetParam().color_dialog_title;
    app.click(spot::palette_button[0], spot::palette_button[1]);
    ASSERT_TRUE(app.window_appears(title));
    app.key_in(title, "Escape");
    ASSERT_TRUE(app.window_goes(title));
    EXPECT_EQ(app.copy_field(spot::hex_field), "1a2b3c");
    // Confirmed as it opened, the color comes back in its plain forms.
    app.click(spot::palette_button[0], spot::palette_button[1]);
    ASSERT_TRUE(app.window_appears(title));
    app.key_in(title, "Return");
    ASSERT_TRUE(app.window_goes(title));
    EXPECT_EQ(app.copy_field(spot::hex_field), "#1A2B3C");
    EXPECT_EQ(app.swatch(), (Rgb{26, 43, 60}));
}

TEST_P(WindowE2E, ClosingThroughTheWindowManagerEndsWithCodeZero) {
    Tintora app(session, GetParam());
    EXPECT_EQ(app.close_by_window_manager(), 0);
}

TEST_P(WindowE2E, ExitFromTheMenuEndsWithCodeZero) {
    Tintora app(session, GetParam());
    app.choose_menu_item(menu_menu, 1);
    EXPECT_EQ(app.exit_code(), 0);
}

INSTANTIATE_TEST_SUITE_P(linux, WindowE2E, ::testing::Values(linux_program()));
INSTANTIATE_TEST_SUITE_P(windows, WindowE2E, ::testing::ValuesIn(windows_programs()));

// What a Windows screen reader hears of each control, read through oleacc by
// a console program beside the running tintora.exe.
struct Heard {
    std::string kind, name, value;
};

std::vector<Heard> heard(const Tintora& app) {
    std::vector<Heard> controls;
    std::istringstream lines(windows_tool_output(app, "accessible_names.exe", {}));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        fields.resize(3);
        controls.push_back({fields[0], fields[1], fields[2]});
    }
    return controls;
}

// The name and value heard of the first control of `kind` named `name`, or
// of the swatch when `kind` is its class.
std::optional<Heard> heard_of(const std::vector<Heard>& controls, const std::string& kind,
                              const std::string& name = "") {
    for (const Heard& control : controls) {
        if (control.kind == kind && (name.empty() || control.name == name)) return control;
    }
    return std::nullopt;
}

std::string swatch_heard(const Tintora& app) {
    const std::optional<Heard> swatch = heard_of(heard(app), "TintoraSwatch");
    return swatch ? swatch->name : "no swatch";
}

class WindowsAccessibilityE2E : public ::testing::TestWithParam<Program> {
  protected:
    XSession session;
};

TEST_P(WindowsAccessibilityE2E, FieldsAreNamedByTheirLabelsAndTheSwatchSaysItsColor) {
    session.run("xsetroot -solid '#1A2B3C'");
    Tintora app(session, GetParam());
    std::vector<Heard> controls = heard(app);
    const struct {
        const char* name;
        const char* value;
    } fields[] = {{"R:", "0"}, {"G:", "0"}, {"B:", "0"}, {"HEX:", ""}};
    for (const auto& field : fields) {
        const std::optional<Heard> edit = heard_of(controls, "Edit", field.name);
        ASSERT_TRUE(edit) << "no field is named " << field.name;
        EXPECT_EQ(edit->value, field.value) << field.name;
    }
    std::vector<std::string> edits;
    for (const Heard& control : controls) {
        if (control.kind == "Edit") edits.push_back(control.name);
    }
    EXPECT_EQ(edits, (std::vector<std::string>{"R:", "G:", "B:", "HEX:"}));
    for (const char* caption : {"Color Palet", "Start Picking"})
        EXPECT_TRUE(heard_of(controls, "Button", caption)) << caption;
    EXPECT_EQ(swatch_heard(app), "#000000, red 0, green 0, blue 0");

    // Every change is heard: typed,
    app.click(spot::red_field[0], spot::red_field[1]);
    app.key("ctrl+a");
    app.type("200");
    ASSERT_TRUE(app.swatch_becomes({200, 0, 0}));
    EXPECT_EQ(swatch_heard(app), "#C80000, red 200, green 0, blue 0");
    EXPECT_EQ(heard_of(heard(app), "Edit", "R:").value_or(Heard{}).value, "200");
    // and picked.
    app.click(spot::pick_button[0], spot::pick_button[1]);
    session.xdotool("mousemove 20 20");
    ASSERT_TRUE(app.swatch_becomes({26, 43, 60}));
    EXPECT_EQ(swatch_heard(app), "#1A2B3C, red 26, green 43, blue 60");
    app.key("s");
    EXPECT_EQ(app.copy_field(spot::hex_field), "#1A2B3C");
    EXPECT_EQ(heard_of(heard(app), "Edit", "HEX:").value_or(Heard{}).value, "#1A2B3C");
}

INSTANTIATE_TEST_SUITE_P(windows, WindowsAccessibilityE2E, ::testing::ValuesIn(windows_programs()));
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WindowsAccessibilityE2E);

// A window manager busy when the program starts maps its window only after
// start-up has stopped waiting for that; the window is centred all the same.
TEST(WindowE2ELinux, IsCentredWhenTheWindowManagerMapsItLate) {
    XSession session;
    ASSERT_EQ(::kill(session.window_manager_pid(), SIGSTOP), 0);
    Process app = session.launch({linux_program().path});
    ASSERT_TRUE(waited_for("the program to make its window", [&] {
        return !session.run("xdotool search --name '^Tintora - V1.1' 2>/dev/null").empty();
    }));
    // The busy spell itself, longer than start-up waits for the window.
    std::this_thread::sleep_for(3s);
    ASSERT_EQ(::kill(session.window_manager_pid(), SIGCONT), 0);
    std::optional<xcb_window_t> window;
    ASSERT_TRUE(waited_for("the window to be shown", [&] {
        return (window = session.find_window("Tintora - V1.1")).has_value();
    }));
    std::string away;
    EXPECT_TRUE(waited_for("the window to be centred", [&] {
        return (away = off_centre(session, *window)).empty();
    })) << away;
}

// Qt's color dialog would save its custom colors in a file of its own.
TEST(WindowE2ELinux, WritesNoSettings) {
    XSession session;
    {
        Tintora app(session);
        app.click(spot::palette_button[0], spot::palette_button[1]);
        ASSERT_TRUE(app.window_appears("Select Color"));
        app.key_in("Select Color", "Escape");
        ASSERT_TRUE(app.window_goes("Select Color"));
        EXPECT_EQ(app.close_by_window_manager(), 0);
    }
    const auto config = session.environment().at("XDG_CONFIG_HOME");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(config)) {
        ADD_FAILURE() << "written: " << entry.path();
    }
}

}  // namespace
