// `tintora --pick` on X11 as a hotkey or a script runs it: the real binary on
// Xvfb with openbox, real clicks and keys through xdotool, the color it
// prints checked against the pixel it was over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "color/color_formats.h"
#include "e2e/pick_driver.h"
#include "e2e/tintora_driver.h"
#include "support/process.h"
#include "support/waiting.h"
#include "support/wine.h"
#include "support/x_session.h"

namespace {

using namespace std::chrono_literals;

// A desktop whose every pixel has a color of its own, none grey.
void paint_pattern(XSession& session) {
    // Packs the pattern's color as 0xRRGGBB: red 0x12, green 0x34 and blue 0x56 give 0x123456.
    session.paint_root([](int x, int y) {
        const Rgb color = pattern_color(x, y);
        return static_cast<std::uint32_t>(color.red << 16 | color.green << 8 | color.blue);
    });
}

// Whether another client holds the pointer: a grab of our own fails.
bool pointer_grabbed(const XSession& session) {
    xcb_connection_t* connection = session.connection();
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
        connection,
        xcb_grab_pointer(connection, 0, session.root(), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
        nullptr);
    // Only ALREADY_GRABBED counts as held elsewhere. A missing reply or any other failed status
    // reads as free.
    const bool held_elsewhere = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    // A successful probe leaves the test holding the pointer, so it is given back and flushed at
    // once. Otherwise the program's own grab would fail.
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
    std::free(reply);
    return held_elsewhere;
}

bool selection_owned(const XSession& session, const std::string& name) {
    xcb_connection_t* connection = session.connection();
    // only_if_exists is 0, so the atom is created if no client has made it yet. A failed reply
    // means not owned.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr);
    if (!atom) return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(atom);
    std::free(owner);
    return owned;
}

// A pick started on `session`, ready once it holds the pointer.
struct Pick {
    Pick(XSession& session, const std::vector<std::string>& arguments,
         std::map<std::string, std::string> extra = {})
        : run(TINTORA_BINARY, arguments, [&] {
              // std::map::merge moves over only the keys the session does not already set, so a
              // key in `extra` cannot override the session's value.
              auto environment = session.environment();
              environment.merge(extra);
              return environment;
          }()) {
        // Ready also counts a program that has already ended. finish() then reports its exit
        // instead of the test waiting on a grab that will never come.
        ready = waited_for("tintora --pick to grab the pointer",
                           [&] { return pointer_grabbed(session) || !run.running(); });
    }
    PickRun run;
    ::testing::AssertionResult ready = ::testing::AssertionFailure();
};

std::string formatted(const char* format, Rgb color) {
    std::string why;
    // The expected line is built by the program's own format code, plus the newline the pick
    // prints after it.
    const auto read = read_color_format(text_from_utf8(format), why);
    return text_to_utf8(color_text(*read, static_cast<std::uint8_t>(color.red),
                                   static_cast<std::uint8_t>(color.green),
                                   static_cast<std::uint8_t>(color.blue))) +
           "\n";
}

TEST(PickE2E, PrintsThePixelUnderTheClickInEveryFormat) {
    XSession session;
    paint_pattern(session);
    const char* formats[] = {"hex",   "hex-lower",   "rgb",
                             "hsl",   "hsv",         "cmyk",
                             "plain", "{r},{g},{b}", "0x{RR}{gg}{BB} {hex}"};
    int x = 101;
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        // Each format samples its own pixel. The first is at 138,96 (y = 50 + 138/3), the second
        // at 175,108, so a color printed for the wrong spot shows.
        x += 37;
        const int y = 50 + x / 3;
        session.xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
        // The pointer is moved before the pick starts, so the pick begins already over the pixel
        // to take.
        Pick pick(session, {"--pick", "--format", format});
        ASSERT_TRUE(pick.ready);
        session.xdotool("click 1");
        const PickResult result = pick.run.finish();
        EXPECT_EQ(result.code, 0) << result;
        EXPECT_EQ(result.out, formatted(format, pattern_color(x, y))) << result;
        EXPECT_EQ(result.err, "") << result;
    }
}

TEST(PickE2E, EnterAndSpaceTakeThePixelToo) {
    XSession session;
    paint_pattern(session);
    // KP_Enter is the keypad's Enter, a separate keysym from Return.
    for (const char* key : {"Return", "space", "KP_Enter"}) {
        session.xdotool("mousemove 400 300");
        Pick pick(session, {"-p", "-f", "plain"});
        ASSERT_TRUE(pick.ready);
        session.xdotool(std::string("key ") + key);
        const PickResult result = pick.run.finish();
        EXPECT_EQ(result.code, 0) << key << ": " << result;
        EXPECT_EQ(result.out, formatted("plain", pattern_color(400, 300))) << key;
    }
}

TEST(PickE2E, EscapeAndTheSecondaryButtonCancelWithCodeOne) {
    XSession session;
    paint_pattern(session);
    for (const char* input : {"key Escape", "click 3"}) {
        // No --format is given, so on success something would be printed. Cancelling must print
        // nothing and end with code 1.
        Pick pick(session, {"--pick"});
        ASSERT_TRUE(pick.ready);
        session.xdotool(input);
        const PickResult result = pick.run.finish();
        EXPECT_EQ(result.code, 1) << input << ": " << result;
        EXPECT_EQ(result.out, "") << input;
        EXPECT_EQ(result.err, "") << input;
        // Every way out gives the pointer back.
        EXPECT_TRUE(
            waited_for("the pointer to be free", [&] { return !pointer_grabbed(session); }));
    }
}

// A window of the test's own that counts the presses it receives.
class PressCounter {
  public:
    explicit PressCounter(const XSession& session) : connection_(session.connection()) {
        window_ = xcb_generate_id(connection_);
        // The values follow the bit order of the mask, background pixel first, then the event
        // mask. 0x336699 is the color the pick must read back.
        const std::uint32_t values[] = {0x336699,
                                        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, session.root(), 200, 200, 300,
                          200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
    }
    int presses() {
        // A round trip: every event sent before it has arrived.
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // Masking off the top bit also counts presses that were sent as synthetic events.
            if ((event->response_type & 0x7F) == XCB_BUTTON_PRESS) ++presses_;
            std::free(event);
        }
        return presses_;
    }
    xcb_window_t window() const { return window_; }

  private:
    xcb_connection_t* connection_;
    xcb_window_t window_;
    int presses_ = 0;
};

TEST(PickE2E, TheClickReachesNoWindowBeneath) {
    XSession session;
    PressCounter counter(session);
    // The window manager places the window where it likes.
    int x = 0, y = 0;
    ASSERT_TRUE(waited_for("the test's window to show", [&] {
        // The center is recomputed on every try, because the window manager may move or frame the
        // window before it settles at width 300 on top.
        const XSession::Rect area = session.geometry(counter.window());
        x = area.x + area.width / 2;
        y = area.y + area.height / 2;
        return area.width == 300 &&
               session.top_level_at(x, y) == session.top_level_of(counter.window());
    }));
    session.xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
    {
        Pick pick(session, {"--pick"});
        ASSERT_TRUE(pick.ready);
        session.xdotool("click 1");
        const PickResult result = pick.run.finish();
        EXPECT_EQ(result.code, 0) << result;
        EXPECT_EQ(result.out, "#336699\n") << result;
    }
    // The pick has ended by now, so a press that reached the window would already be queued. Zero
    // means the pick swallowed the click.
    EXPECT_EQ(counter.presses(), 0);
    // Without a pick, the same click reaches the window.
    session.xdotool("click 1");
    EXPECT_TRUE(waited_for("the window to see a click", [&] { return counter.presses() == 1; }));
}

TEST(PickE2E, ArrowsMoveThePointerByOnePhysicalPixelAtScaleTwo) {
    XSession session({{"1600x900x24"}});
    // Xft.dpi 192 is twice 96, so the desktop is scaled by two.
    session.run("printf 'Xft.dpi: 192\\n' | xrdb -merge");
    paint_pattern(session);
    session.xdotool("mousemove 700 400");
    Pick pick(session, {"--pick", "--format", "{r} {g} {b}"});
    ASSERT_TRUE(pick.ready);
    // Right 1 + 10, down 1, left 1 + 1, up 10: ends 9 right and 9 up.
    for (const char* key : {"Right", "shift+Right", "Down", "Left", "Left", "shift+Up"})
        session.xdotool(std::string("key ") + key);
    // Steps of one logical pixel at scale two would land at 718,382. The pointer must instead
    // stand at 700+1+10−1−1 = 709 and 400+1−10 = 391.
    EXPECT_TRUE(waited_for("the pointer to stand at 709,391", [&] {
        // head -2 keeps only the X= and Y= lines of the shell output.
        return session.run("xdotool getmouselocation --shell | head -2") == "X=709\nY=391\n";
    }));
    session.xdotool("key Return");
    const PickResult result = pick.run.finish();
    EXPECT_EQ(result.code, 0) << result;
    EXPECT_EQ(result.out, formatted("{r} {g} {b}", pattern_color(709, 391))) << result;
}

TEST(PickE2E, CopyLeavesTheColorOnTheClipboardAfterTintoraHasEnded) {
    // Both runs must leave the color readable after tintora has printed, with and without a
    // manager that takes over the clipboard.
    for (const bool manager : {false, true}) {
        SCOPED_TRACE(manager ? "with xfce4-clipman" : "without a clipboard manager");
        XSession session;
        paint_pattern(session);
        Process clipman;
        if (manager) {
            clipman = session.launch({"xfce4-clipman"});
            ASSERT_TRUE(waited_for("xfce4-clipman to own CLIPBOARD_MANAGER",
                                   [&] { return selection_owned(session, "CLIPBOARD_MANAGER"); }));
        }
        session.xdotool("mousemove 321 123");
        Pick pick(session, {"--pick", "--copy", "-f", "hex-lower"});
        ASSERT_TRUE(pick.ready);
        session.xdotool("click 1");
        const PickResult result = pick.run.finish();
        const std::string expected = formatted("hex-lower", pattern_color(321, 123));
        EXPECT_EQ(result.code, 0) << result;
        EXPECT_EQ(result.out, expected) << result;
        // xclip prints the text without a newline, while the expected line ends in one.
        EXPECT_EQ(session.run("xclip -o -selection clipboard") + "\n", expected);
        // Another copy takes the clipboard over, and the keeper ends.
        session.run("printf other | xclip -selection clipboard >/dev/null 2>&1");
        EXPECT_TRUE(waited_for("the clipboard to hold the other copy", [&] {
            return session.run("xclip -o -selection clipboard") == "other";
        }));
        // The brackets keep pgrep from finding the shell that runs it.
        const std::string binary = TINTORA_BINARY;
        // For /usr/bin/tintora this gives "[/]usr/bin/tintora --pick". As a regex it matches the
        // keeper's command line, but not pgrep's own shell, whose line holds the brackets.
        const std::string keeper = "[" + binary.substr(0, 1) + "]" + binary.substr(1) + " --pick";
        EXPECT_TRUE(waited_for("the keeper to end", [&] {
            // pgrep exits 1 when nothing matches, and `|| true` makes that case succeed with empty
            // output.
            return command_output("pgrep -f -- '" + keeper + "' || true").empty();
        }));
    }
}

TEST(PickE2E, AGrabHeldByAnotherProgramEndsWithCodeTwo) {
    XSession session;
    // The test holds the pointer itself, as another program's open menu
    // would.
    xcb_connection_t* connection = session.connection();
    // Only the reply is freed. The grab stays with the test's connection while tintora starts.
    std::free(xcb_grab_pointer_reply(
        connection,
        xcb_grab_pointer(connection, 0, session.root(), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
        nullptr));
    // PickRun is used directly, because Pick would wait for a grab that this run can never make.
    PickRun run(TINTORA_BINARY, {"--pick"}, session.environment());
    const PickResult result = run.finish();
    EXPECT_EQ(result.code, 2) << result;
    EXPECT_EQ(result.out, "") << result;
    EXPECT_EQ(result.err,
              "tintora: another program holds the pointer (an open menu or another "
              "picker?)\n")
        << result;
}

// name becomes the test's name. says is what the error line must begin with after "tintora: ".
struct BadCall {
    const char* name;
    std::vector<std::string> arguments;
    const char* says;
};

class PickRefusalE2E : public ::testing::TestWithParam<BadCall> {};

// Refused before anything starts: one line on standard error, exit 2.
TEST_P(PickRefusalE2E, SaysWhatIsWrongInOneLineWithCodeTwo) {
    XSession session;
    PickRun run(TINTORA_BINARY, GetParam().arguments, session.environment());
    const PickResult result = run.finish();
    EXPECT_EQ(result.code, 2) << result;
    EXPECT_EQ(result.out, "") << result;
    // rfind from position 0 finds a match only at the very start, so this is a starts-with check.
    EXPECT_EQ(result.err.rfind(std::string("tintora: ") + GetParam().says, 0), 0u) << result;
    // Exactly one newline means the whole refusal is a single line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result;
    // A refused call must not have fallen through to opening the main window.
    EXPECT_FALSE(session.find_window("Tintora")) << "a window opened";
}

INSTANTIATE_TEST_SUITE_P(
    BadCalls, PickRefusalE2E,
    ::testing::Values(
        BadCall{
            "unknown_format", {"--pick", "--format", "css"}, "--format: unknown format \"css\""},
        BadCall{"unknown_placeholder",
                {"-p", "-f", "{r}-{x}"},
                "--format: unknown placeholder \"{x}\""},
        BadCall{"missing_format", {"-p", "-f"}, "-f needs a format"},
        BadCall{"unknown_option", {"--pick", "--colour"}, "unknown option \"--colour\""},
        BadCall{"stray_word", {"--pick", "now"}, "unexpected argument \"now\""},
        BadCall{"window_with_an_argument", {"--copy"}, "--copy is for a pick"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PickE2E, WithoutADisplayItEndsWithCodeTwo) {
    // No XSession is made here, and both display variables are given empty values.
    PickRun run(TINTORA_BINARY, {"--pick"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    const PickResult result = run.finish();
    EXPECT_EQ(result.code, 2) << result;
    EXPECT_EQ(result.err,
              "tintora: no display to open: set DISPLAY for an X server or WAYLAND_DISPLAY for a "
              "Wayland compositor\n");
}

TEST(PickE2E, HelpAndVersionEndWithCodeZero) {
    // The environment is empty, and help and version must still succeed without any display.
    PickRun help(TINTORA_BINARY, {"--help"}, {});
    const PickResult helped = help.finish();
    EXPECT_EQ(helped.code, 0) << helped;
    EXPECT_NE(helped.out.find("Exit status: 0 when a color was picked"), std::string::npos);
    PickRun version(TINTORA_BINARY, {"--version"}, {});
    const PickResult versioned = version.finish();
    EXPECT_EQ(versioned.code, 0) << versioned;
    EXPECT_EQ(versioned.out.rfind("tintora ", 0), 0u) << versioned;
}

// tintora.exe under Wine, started as a script starts it: its output a pipe
// to a file, the pick taken by a window of its own over the screen.
class WindowsPickE2E : public ::testing::TestWithParam<Program> {
  protected:
    PickResult pick(XSession& session, const std::vector<std::string>& arguments,
                    const std::string& input) {
        // wine is the binary run, and the .exe path becomes its first argument.
        std::vector<std::string> all = {GetParam().path};
        all.insert(all.end(), arguments.begin(), arguments.end());
        auto environment = session.environment();
        // Here too merge keeps the session's value for a key both sets.
        environment.merge(wine_environment());
        PickRun run("wine", all, environment);
        // Keys go to it once it is the active window, as a user sees it.
        const bool shown = waited_for(
            "the pick's window to cover the screen and be the active one",
            [&] {
                const auto window = session.find_window("Tintora - Pick a Color");
                // An ended program also stops the wait, so a run that exits early is reported by
                // finish rather than by a timeout.
                return !run.running() || (window && session.run("xdotool getactivewindow") ==
                                                        std::to_string(*window) + "\n");
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(shown);
        // Wine gives a window that the window manager has just made active
        // the keyboard a moment later; a key pressed before then is lost, and
        // is pressed again, as a user would.
        for (int attempt = 0; attempt < 6; ++attempt) {
            session.xdotool(input);
            if (eventually([&] { return !run.running(); }, std::chrono::seconds(5))) break;
        }
        PickResult result = run.finish(std::chrono::seconds(60));
        // A Windows program ends its lines as Windows does.
        std::erase(result.out, '\r');
        return result;
    }
    void TearDown() override { stop_wine(); }
};

TEST_P(WindowsPickE2E, PrintsThroughAPipeCancelsAndCopies) {
    XSession session;
    // 0x1A, 0x2B and 0x3C are 26, 43 and 60, the values the rgb format must print.
    session.run("xsetroot -solid '#1A2B3C'");
    session.xdotool("mousemove 300 300");
    const PickResult taken = pick(session, {"--pick", "--format", "rgb"}, "click 1");
    EXPECT_EQ(taken.code, 0) << taken;
    EXPECT_EQ(taken.out, "rgb(26, 43, 60)\n") << taken;
    // Arguments come from Windows' own command line, in UTF-16.
    const PickResult templated = pick(session, {"-p", "-f", "ü {r}-{gg}"}, "key space");
    EXPECT_EQ(templated.code, 0) << templated;
    EXPECT_EQ(templated.out, "ü 26-2b\n") << templated;
    const PickResult cancelled = pick(session, {"--pick"}, "key Escape");
    EXPECT_EQ(cancelled.code, 1) << cancelled;
    EXPECT_EQ(cancelled.out, "") << cancelled;

    // The clipboard is read by a Windows program once tintora.exe has ended.
    ScratchDirs files;
    const auto windows_path = [](const std::filesystem::path& path) {
        // Wine's Z: drive maps the Unix root, so /tmp/a/go becomes Z:\tmp\a\go.
        std::string name = "Z:" + path.string();
        std::replace(name.begin(), name.end(), '/', '\\');
        return name;
    };
    const std::filesystem::path go = files.root / "go", read = files.root / "clipboard";
    // The reader is started before the pick and handed both paths. The test writes `go` only once
    // tintora.exe has ended.
    Process reader = launch_under_wine(
        session,
        (std::filesystem::path(GetParam().path).parent_path() / "tests/clipboard_text.exe")
            .string(),
        {windows_path(go), windows_path(read)});
    const PickResult copied = pick(session, {"-p", "-c", "-f", "hex-lower"}, "key Return");
    EXPECT_EQ(copied.code, 0) << copied;
    EXPECT_EQ(copied.out, "#1a2b3c\n") << copied;
    // Writing go only after copied has returned means the clipboard is read with no tintora.exe
    // left running.
    std::ofstream(go).put('\n');
    EXPECT_EQ(reader.wait(std::chrono::seconds(60)), 0);
    std::ifstream text(read);
    // The clipboard holds the color without the newline the pick printed.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(text), {}), "#1a2b3c");
}

// Each Windows program gives its own name to its test.
INSTANTIATE_TEST_SUITE_P(windows, WindowsPickE2E, ::testing::ValuesIn(windows_programs()),
                         [](const auto& info) { return info.param.name; });
// A build with no Windows programs instantiates this suite with no cases, which this macro allows.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WindowsPickE2E);

}  // namespace
