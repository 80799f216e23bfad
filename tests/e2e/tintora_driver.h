// Drives a real Tintora on an XSession the way a user does: real clicks and
// keys through xdotool, and what the screen shows read back. The same
// driver serves the Linux binary and tintora.exe under Wine.
#pragma once

#include <string>
#include <vector>

#include "e2e/spots.h"
#include "support/waiting.h"
#include "support/x_session.h"

// Which build of Tintora a test drives.
struct Program {
    std::string name;  // "linux" or "windows", for the tests' names
    std::string path;
    bool under_wine = false;
    // The title of the color dialog each toolkit opens.
    std::string color_dialog_title;
};
// The Linux binary; tintora.exe, when the build knows of a Windows build.
const Program& linux_program();
std::vector<Program> windows_programs();
std::ostream& operator<<(std::ostream& out, const Program& program);

class Tintora;
// Waits for the Tintora window to be the active one.
void wait_until_active(const Tintora& app);

class Tintora {
  public:
    struct Point {
        int x, y;
    };

    explicit Tintora(XSession& session, const Program& program = linux_program(),
                     std::map<std::string, std::string> env = {}, double scale = 1.0);
    ~Tintora();
    Tintora(const Tintora&) = delete;
    Tintora& operator=(const Tintora&) = delete;

    // A point of the controls area (coordinates below the menu bar, in
    // the window's own units) on the screen.
    Point at(double x, double y) const;
    void move_to(double x, double y) const;
    void click(double x, double y) const;
    // Keys for the main window go to it once it is the active window, so
    // none is lost while the window manager hands the focus back from a
    // dialog. Keys for a dialog wait for it to be the active one.
    void type(const std::string& text) const;
    void key(const std::string& keys) const;
    void key_in(const std::string& title, const std::string& keys) const;

    Rgb swatch() const;
    // Waits for the swatch to show `color`; says what it showed last.
    ::testing::AssertionResult swatch_becomes(
        Rgb color, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    // Copies a field's whole text through the clipboard, as a user would.
    // The copy comes after every input sent before it has been handled.
    std::string copy_field(const double (&spot)[2]) const;

    // Opens a menu of the menu bar and chooses its `item`-th item (from 1)
    // with the keyboard, as soon as the menu is up.
    void choose_menu_item(double menu_x, int item) const;
    // A window of this program whose title starts with `title` is shown,
    // or none is.
    ::testing::AssertionResult window_appears(const std::string& title) const;
    ::testing::AssertionResult window_goes(const std::string& title) const;

    // Alt+F4 through the window manager; the exit code, if it ended.
    std::optional<int> close_by_window_manager();
    // Waits for the program to end; its exit code.
    std::optional<int> exit_code();

    XSession& session;
    const Program& program;
    Process process;
    xcb_window_t window = 0;
    // The window's inner area on the screen as it is now: the program
    // moves its window once more, to centre it, when the window manager has
    // framed it, which on a busy machine is after the window first shows.
    XSession::Rect inner() const;
    double scale;
    double menu_bar = 0;  // in window units
};

// Runs one of the Windows build's console tools (its tests folder) beside a
// running tintora.exe, with `arguments` and last the Windows path of a file
// the tool writes; what it wrote. Throws when the tool fails.
std::string windows_tool_output(const Tintora& app, const std::string& tool,
                                const std::vector<std::string>& arguments);

// Whether a window stands centred, frame and all, on the primary screen,
// within `slack` pixels: "" if it does, else where it is and where it would
// be (a window the window manager has not framed yet is not centred).
std::string off_centre(const XSession& session, xcb_window_t window, int slack = 0);
