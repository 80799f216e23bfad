// A private headless GNOME Shell session for end-to-end tests: mutter with
// virtual monitors, the real desktop portal (xdg-desktop-portal-gnome),
// PipeWire and WirePlumber, on session and system buses of its own. Input
// goes through virtual devices of the shell's, and the screen is read back
// through the shell's own screenshots. Needs root: the shell insists on
// logind unless /run/systemd is hidden, which takes a mount namespace.
#pragma once

#include <sys/types.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/picture.h"
#include "support/process.h"

struct GnomeMonitor {
    int width, height;  // physical pixels
};

struct GnomeSessionOptions {
    std::vector<GnomeMonitor> monitors = {{1024, 768}};
    // The desktop's scale: integer scales draw everything larger in a
    // physical layout; a fractional one (mutter's scaled framebuffers) makes
    // the layout logical.
    double scale = 1.0;
    std::string background = "#1A2B3C";
};

// Whether this machine can run the session, and if not, why.
std::optional<std::string> gnome_session_unavailable();

class GnomeSession {
  public:
    explicit GnomeSession(const GnomeSessionOptions& options = {});
    ~GnomeSession();
    GnomeSession(const GnomeSession&) = delete;
    GnomeSession& operator=(const GnomeSession&) = delete;

    // Runs JavaScript in the shell; its result as text. Throws when it fails.
    std::string eval(const std::string& script) const;

    std::map<std::string, std::string> environment() const;
    Process launch(const std::vector<std::string>& argv,
                   std::map<std::string, std::string> extra = {}) const;
    // Runs a command in the session's environment; its standard output.
    std::string run(const std::string& command) const;

    // Positions are in the stage's units: physical pixels, or logical ones
    // when the scale is fractional.
    void move_pointer(double x, double y) const;
    // Puts the pointer's hotspot on physical pixel x, y.
    void point_at_pixel(int x, int y) const;
    void click() const;
    // A key by its keysym name ("s", "Escape"), optionally with Control.
    void press_key(const std::string& name, bool control = false) const;

    struct Rect {
        int x, y, width, height;
    };
    Rect monitor(int index) const;
    // The frame of the first window whose title starts with `prefix`.
    std::optional<Rect> window(const std::string& prefix) const;
    std::vector<std::string> window_titles() const;
    void close_window(const std::string& prefix) const;
    // A region of the screen in physical pixels, as the shell paints it.
    Picture capture(int x, int y, int width, int height) const;
    // Shows `width` x `height` physical pixels at x, y, one per physical
    // pixel, above the background: pixel (i, j) gets color(i, j), packed
    // red in bits 0-7.
    void show_pattern(int x, int y, int width, int height) const;
    // The pattern's color at its pixel i, j.
    static Rgb pattern_color(int i, int j);
    // The color the shell's one-shot picker (the desktop portal's PickColor)
    // would take on a click, or nothing while it is not open.
    std::optional<Rgb> picker_color() const;
    // What the top bar's screen-sharing indicator shows.
    bool sharing_indicator() const;
    std::string clipboard() const;
    void set_clipboard(const std::string& text) const;
    double scale() const { return scale_; }
    // Physical pixels per stage unit: the scale where it is fractional.
    double stage_scale() const { return std::floor(scale_) == scale_ ? 1.0 : scale_; }
    const std::string& root() const { return root_; }
    pid_t shell_pid() const;

  private:
    void start(const GnomeSessionOptions& options);
    void start_session_manager();
    void apply_fractional_scale(const GnomeSessionOptions& options);

    std::string root_;
    double scale_;
    std::string bus_address_;
    Process system_bus_;
    Process session_;
    Process session_manager_;
};
