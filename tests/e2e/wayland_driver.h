// Drives the real tintora binary on a WaylandSession the way a user does:
// the pointer moved and clicked, keys typed, the screen and the clipboard
// read back.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/spots.h"
#include "support/waiting.h"
#include "support/wayland_session.h"

// The window is placed at the desktop's top-left corner by the session.
class WaylandTintora {
  public:
    // With `log`, what the program writes to standard error goes there.
    explicit WaylandTintora(WaylandSession& session, std::map<std::string, std::string> env = {},
                            const std::string& log = "");

    void click(const double (&place)[2]);
    Rgb swatch() const;
    // Where the swatch is read, in logical desktop pixels.
    std::pair<double, double> swatch_spot() const {
        return {spot::swatch[0], spot::swatch[1] + menu_bar_};
    }
    // What the screen shows at a spot of the controls area.
    Rgb pixel_at(const double (&place)[2]) const;
    // A field's whole text, copied through the clipboard as a user would.
    std::string copy_field(const double (&place)[2]);
    // Presses "Start Picking" and waits until the swatch follows the
    // pointer resting on the button: the overlay is up and sampling. Presses
    // again should a busy machine lose the click.
    ::testing::AssertionResult start_picking();
    // Once picking has stopped, the overlay goes and the window has the
    // keyboard again. (A clipboard tool run while the overlay goes can leave
    // sway's keyboard focus nowhere, so the tests wait for this first.)
    ::testing::AssertionResult overlay_gone();
    Process& process() { return process_; }

  private:
    // The menu bar's height, from where the swatch's top edge is now.
    std::optional<double> measure_menu_bar() const;

    WaylandSession& session_;
    Process process_;
    double menu_bar_ = 0;
};

// Where in a physical pixel a test puts the pointer: a quarter in, not its
// middle, which in the last column of an output whose size the scale does
// not divide is the output's very edge, where the compositor stops the
// pointer a whole logical pixel short.
inline constexpr double inside_pixel = 0.25;

// Outputs side by side, one of which (the one sampled) shows a pattern in
// which every pixel has its own color.
struct PatternLayout {
    const char* name;
    std::vector<WaylandOutput> outputs;
    std::size_t sampled;
};
std::ostream& operator<<(std::ostream& out, const PatternLayout& layout);
// Scales 1, 2 and fractional ones, and a second output.
std::vector<PatternLayout> pattern_layouts();

struct PatternedSession {
    explicit PatternedSession(const PatternLayout& layout);
    WaylandSession session;
    const WaylandOutput& target;            // the sampled output
    const WaylandSession::Placement place;  // where it sits
};

// A test run on each layout, with its session.
class PatternTest : public ::testing::TestWithParam<PatternLayout> {
  protected:
    const PatternLayout& layout = GetParam();
    PatternedSession patterned{layout};
    WaylandSession& session = patterned.session;
    const WaylandOutput& target = patterned.target;
    const WaylandSession::Placement place = patterned.place;
};
