// Drives the real tintora binary on an XSession the way a user does: real
// clicks and keys through xdotool, and what the screen shows read back.
#pragma once

#include <string>

#include "e2e/spots.h"
#include "support/x_session.h"

class Tintora {
  public:
    explicit Tintora(XSession& session, std::map<std::string, std::string> env = {},
                     double scale = 1.0, const std::string& binary = TINTORA_BINARY);

    // A point of the controls area (coordinates below the menu bar, in
    // the window's own units) on the screen.
    struct Point {
        int x, y;
    };
    Point at(double x, double y) const;
    void click(double x, double y) const;
    void move_to(double x, double y) const;
    Rgb swatch() const;
    // Copies a field's whole text through the clipboard, as a user would.
    std::string copy_field(double x, double y) const;
    void type(const std::string& text) const;
    void key(const std::string& keys) const;
    // Alt+F4 through the window manager; the exit code, if it ended.
    std::optional<int> close_by_window_manager();
    // Long enough for a few passes of the main loop to run.
    static void settle();

    XSession& session;
    Process process;
    xcb_window_t window = 0;
    XSession::Rect inner{};
    double scale;
    int menu_bar = 0;  // in window units
};
