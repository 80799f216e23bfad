// The clipboard's keepers: each runs in the keeper's own process (forked by
// clipboard_keeper.cpp before the toolkit starts any thread), holds the
// text on one kind of display, says "held" or why not on `answer` (closing
// it), and returns once another program has taken the clipboard.
#pragma once

#include <string>

// Writes `answer` to the program waiting on `fd` and closes it.
void say(int fd, const std::string& answer);

// A Wayland compositor's clipboard, through its clipboard control (wlroots
// compositors, KWin). False, having said nothing, where there is none: the
// X server (XWayland, on GNOME) is tried next.
bool keep_on_wayland(const std::string& text, int answer);

void keep_on_x11(const std::string& text, int answer);
