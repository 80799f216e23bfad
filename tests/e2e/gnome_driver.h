// Drives the real tintora binary on a GnomeSession the way a user does: the
// shell's virtual pointer and keyboard, the desktop's own share dialog, and
// the screen and clipboard read back through the shell.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "e2e/spots.h"
#include "support/gnome_session.h"
#include "support/waiting.h"

// The share dialog's title.
inline constexpr const char* share_dialog = "Screen Share";

class GnomeTintora {
  public:
    // `argv` is Tintora itself, or a wrapper that starts it.
    explicit GnomeTintora(GnomeSession& session, std::map<std::string, std::string> env = {},
                          std::vector<std::string> argv = {TINTORA_BINARY});

    // A spot of the controls area on the stage.
    struct Point {
        double x, y;
    };
    Point at(const double (&spot)[2]) const;
    void click(const double (&spot)[2]) const;
    Rgb swatch() const;
    ::testing::AssertionResult swatch_becomes(Rgb color) const;
    // A field's whole text, copied through the clipboard as a user would.
    std::string copy_field(const double (&spot)[2]) const;
    // Keys go to the window once it is the active one.
    void press_key(const std::string& name, bool control = false) const;

    // Presses "Start Picking" and waits for the desktop's share dialog.
    ::testing::AssertionResult start_picking_and_see_dialog() const;
    // Chooses the first `monitors` monitors in the share dialog and shares
    // them; or cancels it.
    ::testing::AssertionResult share(int monitors) const;
    ::testing::AssertionResult decline_sharing() const;

    // Closes the window as its close button does; the exit code.
    std::optional<int> close();
    Process& process() { return process_; }

  private:
    ::testing::AssertionResult click_in_dialog(double x, double y) const;
    // Presses a button of the share dialog until the dialog goes.
    ::testing::AssertionResult press_until_dialog_goes(const double (&button)[2],
                                                       const char* name) const;
    // A pixel of the share dialog, at a point in its own units.
    Rgb dialog_pixel(double x, double y) const;
    ::testing::AssertionResult is_active() const;

    GnomeSession& session_;
    Process process_;
    // Stage units per window unit (or per unit of the share dialog), and
    // the controls area's corner from the window frame's, in stage units.
    double units_ = 1;
    double corner_x_ = 0, corner_y_ = 0;
};
