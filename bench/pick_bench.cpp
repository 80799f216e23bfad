// `tintora --pick` under Xvfb with openbox, started as a hotkey starts it:
// time from exec to the loupe showing beside the pointer, time from exec to
// exit after a scripted click, and resident memory while the loupe shows.
// Prints medians; the window's own start-up is startup_bench's to measure,
// on the same machine, beside it.
//
// Usage: pick_bench [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <xcb/xtest.h>

#include "support/waiting.h"
#include "support/x_session.h"
#include "ui/loupe.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

long resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    XSession session;
    session.run("xsetroot -solid '#1A2B3C'");
    const ScreenPoint pointer{300, 300};
    session.xdotool("mousemove 300 300");
    // The loupe's top-left corner, a pixel of its grid, on a bare X server
    // at scale 1.
    const LoupeSize size = loupe_size(1.0);
    const ScreenPoint corner =
        place_loupe(pointer, {0, 0, session.width(), session.height()}, size.side, loupe_gap(1.0));
    const Rgb background = session.pixel(corner.x, corner.y);

    std::vector<double> to_loupe, to_exit, click_to_exit, resident;
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        Process pick =
            session.launch({"/bin/sh", "-c", "exec " TINTORA_BINARY " --pick >/dev/null"});
        if (!eventually([&] { return session.pixel(corner.x, corner.y) != background; },
                        std::chrono::seconds(30))) {
            std::fprintf(stderr, "the loupe did not show within 30 s\n");
            return 1;
        }
        to_loupe.push_back(milliseconds_since(start));
        resident.push_back(resident_kib(pick.pid()) / 1024.0);
        // The click from here, through the X server's test extension: the
        // time of a separate tool's start-up would be counted otherwise.
        const Clock::time_point clicked = Clock::now();
        for (const std::uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
            xcb_test_fake_input(session.connection(), type, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        xcb_flush(session.connection());
        if (pick.wait(std::chrono::seconds(30)) != 0) {
            std::fprintf(stderr, "the pick did not end with 0 after the click\n");
            return 1;
        }
        to_exit.push_back(milliseconds_since(start));
        click_to_exit.push_back(milliseconds_since(clicked));
    }
    std::printf(
        "| runs | exec to loupe (ms) | exec to exit after the click (ms) | click to exit (ms) "
        "| RSS (MiB) |\n");
    std::printf("|---|---|---|---|---|\n");
    std::printf("| %d | %.1f | %.1f | %.1f | %.1f |\n", runs, median(to_loupe), median(to_exit),
                median(click_to_exit), median(resident));
}
