#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/pick_command.h"
#include "ui/console.h"

// With no arguments Tintora opens its window; --pick takes one pixel for a
// hotkey or a script (tintora --help).
int main(int argc, char** argv) {
    const std::vector<std::string> arguments = command_arguments(argc, argv);
    if (!arguments.empty()) connect_standard_streams();
    std::string why;
    const auto line = read_command_line(arguments, why);
    if (!line) {
        std::fprintf(stderr, "tintora: %s\n", why.c_str());
        return exit_failed;
    }
    run_command(*line);
}
