// The program's own main loop on a real X display while hostile input comes
// in through xdotool and the clipboard: the longest pass of each scenario.
// Then a soak: 100 000 passes with picking active, resident memory sampled.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QWidget>

#include "app/application.h"
#include "picking/picking.h"
#include "support/x_session.h"
#include "ui/controls.h"
#include "ui/qt/qt_controls.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns VmRSS in KiB, or -1 if no such line is found. For a line "VmRSS:   5120 kB", substr(6)
// leaves "   5120 kB" and stol skips the spaces and stops at the next one, giving 5120.
long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Gives the control's centre in global screen pixels, moved dx to the right, as "x y" text for an
// xdotool mousemove.
std::string centre_of(Control control, int dx = 0) {
    const QWidget* widget = widget_of(control);
    const QPoint p = widget->mapToGlobal(widget->rect().center());
    return std::to_string(p.x() + dx) + " " + std::to_string(p.y());
}

// Runs passes until the script has finished and the queue is quiet; returns
// the longest pass in milliseconds.
double longest_pass_while(const XSession& session, const std::string& script) {
    Process actions = session.launch({"sh", "-c", script});
    double longest = 0;
    int quiet = 0;
    // After the script exits, passes go on until 20 in a row return no event, so input still
    // queued is handled and timed; any event resets the count.
    while (actions.running() || quiet < 20) {
        const auto start = Clock::now();
        const Event event = run_pass(pass_wait_ms());
        // The measured time includes the wait that run_pass is given.
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        quiet = event.kind == EVENT_NONE ? quiet + 1 : 0;
    }
    return longest;
}

void offer(const XSession& session, const std::string& text) {
    const std::string file = session.environment().at("HOME") + "/clipboard";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // xclip reads it; binary mode writes the bytes unchanged.
    std::ofstream(file, std::ios::binary) << text;
    session.run("xclip -selection clipboard -i " + file + " >/dev/null 2>&1");
}

}  // namespace

int main() {
    XSession session;
    for (const auto& [key, value] : session.environment())
        setenv(key.c_str(), value.c_str(), 1);
    start_application();
    // Half a second of passes to let start-up work settle before anything is measured.
    longest_pass_while(session, "sleep 0.5");

    // Selects all of the field, then pastes, with 40 ms between keys; the trailing sleep keeps the
    // script running for one more second.
    const std::string paste = "xdotool key --delay 40 ctrl+a ctrl+v; sleep 1";
    // Six hex digits followed by 1 << 20 = 1 048 576 'x' bytes.
    offer(session, "12ab34" + std::string(1 << 20, 'x'));
    std::printf("1 MB paste into the hex field: longest pass %.1f ms\n",
                longest_pass_while(
                    session, "xdotool mousemove " + centre_of(hex_field) + " click 1; " + paste));
    offer(session, std::string(100000, '9'));
    std::printf("100 000-digit paste into a channel field: longest pass %.1f ms\n",
                longest_pass_while(
                    session, "xdotool mousemove " + centre_of(green_field) + " click 1; " + paste));
    // The explicit length of 8 keeps the NUL byte and the byte after it, which a plain C-string
    // constructor would drop.
    offer(session, std::string("\xE2\x80\x8F#1a\x01\x00\x7F", 8) + "2b3c\xF0\x9F\x98\x80\t\n");
    std::printf("control characters, NUL, RLM and emoji in the hex field: longest pass %.1f ms\n",
                longest_pass_while(
                    session, "xdotool mousemove " + centre_of(hex_field) + " click 1; " + paste));
    std::printf("holding S for 3 s: longest pass %.1f ms\n",
                longest_pass_while(session, "xdotool keydown s; sleep 3; xdotool keyup s"));
    start_picking();
    // The drag starts 80 px left of the slider's centre.
    std::string drag = "xdotool mousemove " + centre_of(red_slider, -80) + " mousedown 1";
    for (int i = 0; i < 60; ++i) {
        // Each cycle of 20 steps is ten moves of +15 px, then ten of -15 px; 60 steps at 50 ms
        // make about 3 s and end where the drag began.
        drag +=
            std::string(" mousemove_relative -- ") + (i % 20 < 10 ? "15" : "-15") + " 0 sleep 0.05";
    }
    std::printf("dragging a slider for 3 s while picking: longest pass %.1f ms\n",
                longest_pass_while(session, drag + " mouseup 1"));

    // Soak: passes without waiting, picking all along, the pointer still.
    session.xdotool("mousemove 5 5");
    // RSS at pass 10 000; the final line reports growth over this value.
    long warm = 0;
    for (int pass = 1; pass <= 100000; ++pass) {
        // A wait of 0, so the passes run back to back.
        run_pass(0);
        if (pass == 10000) warm = resident_kib();
        if (pass % 20000 == 0) std::printf("soak: %d passes, RSS %ld KiB\n", pass, resident_kib());
    }
    std::printf("soak: RSS growth after warm-up (passes 10 000 to 100 000): %ld KiB\n",
                resident_kib() - warm);
    release_application();
}
