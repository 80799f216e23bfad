// Runs one test program of the Windows build under Wine, on an X display of
// its own with a window manager, and ends with the program's exit code.
//   wine_runner [--dpi N] PROGRAM.exe [ARGUMENTS]
//   wine_runner --make-prefix | --remove-prefix
// --dpi runs the program with Windows' display scale at N dots per inch.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/wine.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: wine_runner [--dpi N] PROGRAM.exe [ARGUMENTS]\n");
        return 2;
    }
    std::string first = argv[1];
    int next = 2;
    try {
        std::optional<WineSetting> dpi;
        if (first == "--dpi" && argc > 3) {
            dpi.emplace("HKCU\\Control Panel\\Desktop", "LogPixels", "REG_DWORD", argv[2]);
            first = argv[3];
            next = 4;
        }
        if (first == "--make-prefix") {
            make_wine_prefix();
            return 0;
        }
        if (first == "--remove-prefix") {
            remove_wine_prefix();
            return 0;
        }
        // Large enough for the window at twice the usual scale, which Wine
        // would otherwise shrink to the screen.
        XSession session({{"1600x900x24"}});
        Process program =
            launch_under_wine(session, first, std::vector<std::string>(argv + next, argv + argc));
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
