// Leaving a picked color on the desktop's clipboard so that it is still there
// after the program has ended, as clipboard tools do: handed to the
// desktop's clipboard manager where one runs, else served from the
// background until another program takes the clipboard.
#pragma once

#include <string>

// Called first thing, while the process has a single thread: starts what
// will keep the clipboard once the program has ended, where that takes a
// process of its own. It does nothing until a text is left with it, and
// ends when the program ends without leaving one.
void prepare_clipboard();

// Puts `utf8` on the clipboard. False, with `why`, when it cannot.
bool leave_on_clipboard(const std::string& utf8, std::string& why);
