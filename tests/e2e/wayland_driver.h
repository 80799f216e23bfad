// Drives the real tintora binary on a WaylandSession the way a user does:
// the pointer moved and clicked, keys typed, the screen and the clipboard
// read back.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "e2e/spots.h"
#include "support/waiting.h"
#include "support/wayland_session.h"

// The window is placed at the desktop's top-left corner by the session.
class WaylandTintora {
  public:
    explicit WaylandTintora(WaylandSession& session, std::map<std::string, std::string> env = {});

    void click(const double (&place)[2]);
    Rgb swatch() const;
    // A field's whole text, copied through the clipboard as a user would.
    std::string copy_field(const double (&place)[2]);
    void start_picking();
    // Starts picking and waits until `sampling` holds, pressing "Start
    // Picking" again when the press did not take (a busy machine can lose a
    // click on a window that has only just appeared).
    // False when it never held.
    bool start_picking(const std::function<bool()>& sampling);
    Process& process() { return process_; }

  private:
    WaylandSession& session_;
    Process process_;
    double menu_bar_ = 0;
};
