// A private X display for end-to-end tests: Xvfb (optionally with several
// screens joined by Xinerama), a real window manager, and helpers to start
// programs on it, send real input with xdotool and read the screen back.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "picking/root_format.h"
#include "support/picture.h"
#include "support/process.h"
#include "support/rgb.h"
#include "support/scratch_dirs.h"

struct XSessionOptions {
    std::vector<std::string> screens = {"1024x768x24"};
    // Several screens side by side as one desktop. Xvfb stacks its screens
    // at one origin, so they are made by Xephyr, nested in an Xvfb.
    bool xinerama = false;
    bool window_manager = true;
    // Monitors the one screen is split into, as RandR describes them
    // ("WxH+X+Y"); the first is the primary.
    std::vector<std::string> monitors = {};
    // A compositing manager to run over the window manager (its command
    // line), or none.
    std::vector<std::string> compositor = {};
};

class XSession {
  public:
    explicit XSession(const XSessionOptions& options = {});
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& display() const { return display_; }
    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }
    int width() const;
    int height() const;
    int depth() const;

    // Ends the X server, as a crash or a logout would.
    void kill_server() { server_.kill(); }
    pid_t window_manager_pid() const { return window_manager_.pid(); }
    // Whether a compositing manager draws the screen.
    bool composited() const;
    // The X server the programs talk to (Xephyr's, when it is nested).
    pid_t server_pid() const { return server_.pid(); }

    // The environment a program on this display gets.
    std::map<std::string, std::string> environment() const;
    Process launch(const std::vector<std::string>& argv,
                   std::map<std::string, std::string> extra = {}) const;
    // Runs a command with DISPLAY set; returns its standard output.
    std::string run(const std::string& command) const;
    void xdotool(const std::string& arguments) const;

    Rgb pixel(int x, int y) const;
    // The whole screen as it shows now, in one request.
    Picture screenshot() const;
    // Sets the root window's background to width x height raw pixels of the
    // root depth, from `raw(x, y)`.
    void paint_root(const std::function<std::uint32_t(int, int)>& raw) const;
    // Decodes a raw pixel of the root visual to 8-bit channels.
    Rgb decode(std::uint32_t raw) const;

    // The first viewable window whose title starts with `prefix`.
    std::optional<xcb_window_t> find_window(const std::string& prefix) const;
    struct Rect {
        int x, y, width, height;
    };
    Rect geometry(xcb_window_t window) const;  // inner area, in root coordinates
    // The first screen, where programs centre their windows.
    Rect primary() const { return primary_; }
    // The topmost viewable window, child of the root, at a point; the child
    // of the root that holds `window` (its window manager's frame).
    xcb_window_t top_level_at(int x, int y) const;
    xcb_window_t top_level_of(xcb_window_t window) const;
    // A property of 32-bit values (CARDINAL, WINDOW, ...).
    std::vector<std::uint32_t> cardinals(xcb_window_t window, const char* property) const;

  private:
    bool window_manager_ready() const;

    ScratchDirs dirs_;
    Process host_;
    Process server_;
    Process window_manager_;
    Process compositor_;
    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    const xcb_screen_t* screen_ = nullptr;
    Rect primary_{};
    PixelLayout format_{};
    // The root window's picture, kept for compositing managers.
    mutable xcb_pixmap_t root_pixmap_ = 0;
};
