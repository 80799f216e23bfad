// Drives the real tintora binary on a KdeSession the way a user does: KWin's
// fake pointer and keyboard, the desktop's own share dialog, and the screen
// read back through KWin.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "e2e/spots.h"
#include "support/kde_session.h"
#include "support/waiting.h"

class KdeTintora {
  public:
    explicit KdeTintora(KdeSession& session, std::map<std::string, std::string> env = {});

    // A spot of the controls area, in logical desktop units.
    struct Point {
        double x, y;
    };
    Point at(const double (&spot)[2]) const;
    void click(const double (&spot)[2]) const;
    Rgb swatch() const;
    ::testing::AssertionResult swatch_becomes(Rgb color) const;
    std::string copy_field(const double (&spot)[2]) const;
    // Keys go to the window once it is the active one.
    void press_key(unsigned code, bool control = false) const;

    // Presses "Start Picking" and waits for the desktop's share dialog.
    ::testing::AssertionResult start_picking_and_see_dialog() const;
    // Chooses the screen in the share dialog and shares it; or cancels it.
    ::testing::AssertionResult share() const;
    ::testing::AssertionResult decline_sharing() const;

    std::optional<int> close();
    Process& process() { return process_; }

  private:
    ::testing::AssertionResult is_active() const;

    KdeSession& session_;
    Process process_;
    // The controls area's corner from the window frame's, in logical units.
    double corner_x_ = 0, corner_y_ = 0;
};
