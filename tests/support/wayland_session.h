// A private headless wlroots compositor (sway) for end-to-end tests, with a
// pointer of the tests' own, keys through wtype and the screen read back
// through grim. sway refuses to run as root, so a test running as root runs
// the compositor and the programs under test as an unprivileged user.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/picture.h"
#include "support/x_session.h"

struct WaylandOutput {
    int width, height;  // physical pixels
    double scale = 1.0;
};

struct WaylandSessionOptions {
    std::vector<WaylandOutput> outputs = {{1024, 768, 1.0}};
    // The background of every output: a color "#RRGGBB", or an image file
    // (shown unscaled from the output's top-left corner).
    std::string background = "#1A2B3C";
};

class WaylandSession {
  public:
    explicit WaylandSession(const WaylandSessionOptions& options = {});
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // Where an output sits in the desktop, in logical pixels.
    struct Placement {
        double x, y, width, height, scale;
    };
    Placement output(std::size_t index) const { return placements_[index]; }
    std::string output_name(std::size_t index) const;

    // Starts a program on the compositor as the session's user. A program of
    // the build is copied where that user can read it.
    Process launch(std::vector<std::string> argv, std::map<std::string, std::string> extra = {});
    // Where a program of the build is copied for the session's user to run.
    std::string installed(const std::string& program);
    std::map<std::string, std::string> environment() const;
    // Runs a command (as the test) against the compositor; its output.
    std::string run(const std::string& command) const;

    // The pointer's hotspot to logical desktop position x, y; a left click,
    // or a right one.
    void move_pointer(double x, double y);
    void click(bool secondary = false);
    // A key by its name (Escape, Return, Left), with Shift held or not.
    void key(const std::string& name, bool shift = false) const;
    // Types `keys` as text (wtype gives an upper-case letter a key of its
    // own, with no Shift held); press_with_shift holds Shift down.
    void type(const std::string& keys) const;
    void press_with_shift(char key) const;

    // An output, or a region of the desktop in logical pixels, as captured.
    Picture capture_output(std::size_t index) const;
    Picture capture(int x, int y, int width, int height) const;
    const std::string& root() const { return root_; }
    pid_t compositor_pid() const { return compositor_.pid(); }
    // Ends the compositor, as a crash or a logout would.
    void kill_compositor() { compositor_.kill(); }
    std::optional<RunAs> user() const { return user_; }

  private:
    std::string root_;
    std::optional<RunAs> user_;
    std::vector<Placement> placements_;
    Process compositor_;
    Process keyboard_holder_;
    struct Pointer;
    std::unique_ptr<Pointer> pointer_;
};
