// Runs one test program of the Windows build under Wine, on an X display of
// its own with a window manager, and ends with the program's exit code.
//   wine_runner PROGRAM.exe [ARGUMENTS]
//   wine_runner --make-prefix | --remove-prefix
#include <cstdio>
#include <string>
#include <vector>

#include "support/wine.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: wine_runner PROGRAM.exe [ARGUMENTS]\n");
        return 2;
    }
    const std::string first = argv[1];
    try {
        if (first == "--make-prefix") {
            make_wine_prefix();
            return 0;
        }
        if (first == "--remove-prefix") {
            remove_wine_prefix();
            return 0;
        }
        XSession session;
        Process program =
            launch_under_wine(session, first, std::vector<std::string>(argv + 2, argv + argc));
        const std::optional<int> code = program.wait(std::chrono::minutes(10));
        if (!code) std::fprintf(stderr, "%s did not end within ten minutes\n", first.c_str());
        program.kill();
        stop_wine();
        return code.value_or(1);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "wine_runner: %s\n", error.what());
        return 1;
    }
}
