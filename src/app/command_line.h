// What Tintora is asked to do by its arguments: with none, it opens its
// window; with --pick, it takes one pixel and prints its color, for hotkeys
// and scripts. Reading the arguments is a pure rule, tested on its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "color/color_formats.h"

enum CommandMode { MODE_WINDOW, MODE_PICK, MODE_HELP, MODE_VERSION };

struct CommandLine {
    CommandMode mode = MODE_WINDOW;
    ColorFormat format;
    bool copy = false;
};

// The exit codes a script relies on.
inline constexpr int exit_taken = 0;
inline constexpr int exit_cancelled = 1;
inline constexpr int exit_failed = 2;

// The arguments after the program's name, as UTF-8. Nothing, with `why`
// saying in one line what is wrong, for any argument not understood:
// nothing is ever silently ignored.
std::optional<CommandLine> read_command_line(const std::vector<std::string>& arguments,
                                             std::string& why);

// What --help prints.
std::string usage_text();
