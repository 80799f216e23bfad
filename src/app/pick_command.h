// `tintora --pick`: one pixel taken with the loupe, its color printed on
// standard output (and left on the clipboard with --copy), for hotkeys and
// scripts. It has no window; it runs the same passes, readers and loupe as
// picking from the window.
#pragma once

#include "app/command_line.h"

// Runs the command the arguments asked for (a pick, the help or the
// version) and ends the process with its exit code (command_line.h).
[[noreturn]] void run_command(const CommandLine& line);
