// A private headless KDE Plasma session for end-to-end tests: KWin's
// virtual backend (OpenGL on the CPU), the real desktop portal with KDE's
// backend and its share dialog, PipeWire and WirePlumber, on session and
// system buses of its own. Input goes through KWin's fake-input protocol,
// windows are looked up by KWin scripts, and the screen is read back through
// KWin's own screenshots. The tests' executable is granted both through a
// desktop entry, as KWin grants them to any program.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/picture.h"
#include "support/process.h"

// The title of the desktop's share dialog.
inline constexpr const char* share_dialog_title = "Screen Sharing";

struct KdeSessionOptions {
    int width = 1024, height = 768;  // physical pixels
    double scale = 1.0;
};

// Whether this machine can run the session, and if not, why.
std::optional<std::string> kde_session_unavailable();

class KdeSession {
  public:
    explicit KdeSession(const KdeSessionOptions& options = {});
    ~KdeSession();
    KdeSession(const KdeSession&) = delete;
    KdeSession& operator=(const KdeSession&) = delete;

    std::map<std::string, std::string> environment() const;
    Process launch(const std::vector<std::string>& argv,
                   std::map<std::string, std::string> extra = {}) const;
    // Runs a command in the session's environment; its standard output.
    std::string run(const std::string& command) const;

    // Positions are logical pixels.
    void move_pointer(double x, double y) const;
    // Puts the pointer's hotspot on physical pixel x, y.
    void point_at_pixel(int x, int y) const;
    void click() const;
    // Moves near, then onto x, y and clicks: a lone move and press on a
    // button sometimes does nothing in KWin.
    void tap(double x, double y) const;
    // A key by its Linux input code (KEY_S), optionally with Control.
    void press_key(unsigned code, bool control = false) const;

    struct Rect {
        int x, y, width, height;
    };
    // The frame of the first window whose title starts with `prefix`.
    std::optional<Rect> window(const std::string& prefix) const;
    std::vector<std::string> window_titles() const;
    void close_window(const std::string& prefix) const;
    // The active window's title, or nothing.
    std::string active_window() const;
    std::string clipboard() const;
    void set_clipboard(const std::string& text) const;
    // The desktop's share dialog: chooses the screen and shares it, or
    // cancels; whether the dialog went.
    bool share_screen() const;
    bool decline_sharing() const;
    // A region of the screen in physical pixels, as KWin paints it.
    Picture capture(int x, int y, int width, int height) const;
    // Shows the pattern below every window, one pattern pixel per physical
    // pixel from the screen's top-left corner.
    void show_pattern() const;
    static Rgb pattern_color(int i, int j);
    // Screen-cast streams that `pid` has open now, as PipeWire lists them.
    int streams_of(pid_t pid) const;

    double scale() const { return scale_; }
    const std::string& root() const { return root_; }

  private:
    void start(const KdeSessionOptions& options);
    // Runs a KWin script; what it printed (lines starting "@@ ").
    std::vector<std::string> script(const std::string& code) const;
    void start_session_manager();
    // A point of the share dialog from its right edge and its top or
    // bottom, once it stands still.
    std::optional<std::pair<double, double>> in_dialog(double from_right, double from_edge,
                                                       bool from_bottom) const;
    bool press_until_dialog_goes(double from_right) const;

    std::string root_;
    double scale_;
    int width_, height_;
    std::string bus_address_;
    Process system_bus_;
    Process session_;
    Process session_manager_;
    mutable Process background_;
    struct Input;
    std::unique_ptr<Input> input_;
};
