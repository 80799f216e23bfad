// Live picking on a real headless GNOME Shell through the portal's screen
// cast, inside the program's own main loop: with the pointer moving at 60 Hz
// and resting, the buffers the compositor sends and the samples taken from
// them, the latency from a pointer move to the sample, Tintora's CPU and the
// shell's, and the cost when not picking. Scale 1 and 2.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "color/color_state.h"
#include "cpu_time.h"
#include "picking/picking.h"
#include "picking/screencast/state.h"
#include "support/gnome_session.h"
#include "support/waiting.h"
#include "ui/controls.h"

namespace {

using Clock = std::chrono::steady_clock;

// GLib's monotonic clock, which the shell stamps its moves with.
std::int64_t monotonic_us() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int passes = 0;
std::map<int, std::int64_t> seen;  // pattern column -> when first sampled

void run_for(std::chrono::milliseconds span) {
    const auto end = Clock::now() + span;
    while (Clock::now() < end) {
        run_pass(pass_wait_ms());
        ++passes;
        // The pattern's column from the sample: red is its low byte.
        const int column = int(red) | ((int(blue) & 0x0F) << 8);
        if (!seen.count(column)) seen[column] = monotonic_us();
    }
}

// Moves the pointer right along row `y` (physical pixels), one pixel a
// step, 60 steps a second, `steps` in all; `stamped` keeps each step's time.
std::string motion_script(int steps, int y, double stage_scale, bool stamped) {
    const std::string scale = std::to_string(stage_scale);
    return R"js(
        const GLib = imports.gi.GLib;
        global._moves = [];
        global._moving = true;
        const start = GLib.get_monotonic_time();
        let sent = -1;
        GLib.timeout_add(GLib.PRIORITY_HIGH, 4, () => {
            const now = GLib.get_monotonic_time();
            const step = Math.min()js" +
           std::to_string(steps - 1) + R"js(, Math.floor((now - start) * 60 / 1e6));
            if (step !== sent) {
                sent = step;
                global._tintoraPointer.notify_absolute_motion(now, (20 + step) / )js" +
           scale + ", " + std::to_string(y) + " / " + scale + R"js();
                if ()js" +
           (stamped ? "true" : "false") + R"js() global._moves.push(step + ':' + now);
            }
            global._moving = step < )js" +
           std::to_string(steps - 1) + R"js(;
            return global._moving;
        });
        1)js";
}

double percentile(std::vector<double> values, double at) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(at * double(values.size())))];
}

void measure(double scale) {
    const int width = int(1024 * scale), height = int(768 * scale);
    GnomeSession session({{{width, height}}, scale});
    session.show_pattern(0, 0, width, height);
    for (const auto& [key, value] : session.environment()) {
        if (value.empty()) {
            unsetenv(key.c_str());
        } else {
            setenv(key.c_str(), value.c_str(), 1);
        }
    }
    setenv("TINTORA_PICKER", "screencast", 1);
    start_application();
    const pid_t shell = session.shell_pid();
    std::printf("scale %.0f (%dx%d):\n", scale, width, height);

    // Not picking: the loop's idle passes.
    run_for(std::chrono::milliseconds(1000));
    double cpu = cpu_seconds();
    long woken = wake_ups();
    passes = 0;
    run_for(std::chrono::milliseconds(5000));
    std::printf("  not picking: Tintora %.2f %% of a core, %.1f passes/s, %.1f wake-ups/s\n",
                (cpu_seconds() - cpu) / 5 * 100, passes / 5.0, double(wake_ups() - woken) / 5);

    // The share dialog, accepted once: the first monitor, then Share, each
    // clicked once the dialog has settled, the loop running meanwhile.
    start_picking();
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    std::optional<GnomeSession::Rect> dialog, last;
    int clicks = 0;
    auto shared_at = Clock::now();
    while (Clock::now() < deadline) {
        run_for(std::chrono::milliseconds(200));
        last = dialog;
        dialog = session.window("Screen Share");
        if (!dialog && clicks == 2) break;
        // A busy shell may lose a click: start over after a while.
        if (clicks == 2 && Clock::now() - shared_at > std::chrono::seconds(5)) clicks = 0;
        if (!dialog || !last || dialog->width == 0 || dialog->x != last->x ||
            dialog->width != last->width || clicks == 2) {
            continue;
        }
        const auto [x, y] = clicks == 0 ? std::pair{259.0, 176.0} : std::pair{472.0, 22.0};
        session.move_pointer(dialog->x + x * scale / session.stage_scale() - 3,
                             dialog->y + y * scale / session.stage_scale());
        session.move_pointer(dialog->x + x * scale / session.stage_scale(),
                             dialog->y + y * scale / session.stage_scale());
        session.click();
        if (++clicks == 2) shared_at = Clock::now();
    }
    if (session.window("Screen Share")) std::printf("  the share dialog never went\n");
    session.point_at_pixel(10, height - 10);
    run_for(std::chrono::milliseconds(2000));

    // The pointer moving right one pixel a step, 60 steps a second, each
    // move stamped by the shell. A late tick of the shell's busy loop sends
    // the step that is due then, so the motion keeps to 60 Hz.
    const int moves = 300;
    session.eval(motion_script(moves, height - 20, session.stage_scale(), true));
    const screencast::Counts before = screencast_counts();
    cpu = cpu_seconds();
    const double shell_before = process_cpu_seconds(shell);
    const auto start = Clock::now();
    seen.clear();
    passes = 0;
    while (session.eval("global._moving ? 1 : 0") == "1" ||
           Clock::now() - start < std::chrono::milliseconds(moves * 1000 / 60)) {
        run_for(std::chrono::milliseconds(100));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const screencast::Counts after = screencast_counts();
    const double own = (cpu_seconds() - cpu) / seconds * 100;
    const double shell_share = (process_cpu_seconds(shell) - shell_before) / seconds * 100;
    // Each move the shell sent, by its step: a late tick skips steps.
    std::map<int, std::int64_t> stamps;
    std::stringstream list(session.eval("global._moves.join(',')"));
    for (std::string item; std::getline(list, item, ',');) {
        const auto colon = item.find(':');
        stamps[std::stoi(item.substr(0, colon))] = std::stoll(item.substr(colon + 1));
    }
    std::vector<double> latency;
    for (const auto& [step, stamp] : stamps) {
        const auto found = seen.find(20 + step);
        if (found != seen.end()) latency.push_back(double(found->second - stamp) / 1000);
    }
    const double buffers = double(after.buffers - before.buffers);
    const double used = double(after.used - before.used);
    std::printf(
        "  pointer moving at 60 Hz: %.1f buffers/s (%.1f with a frame), %.1f used/s "
        "(%.2f of the buffers; %.1f/s came in a batch behind a newer one), %.1f passes/s\n",
        buffers / seconds, double(after.frames - before.frames) / seconds, used / seconds,
        buffers > 0 ? used / buffers : 0.0, double(after.superseded - before.superseded) / seconds,
        passes / seconds);
    std::printf(
        "  latency from a move to its sample: median %.1f ms, p90 %.1f ms (%zu of the %zu "
        "moves the shell sent were sampled)\n",
        percentile(latency, 0.5), percentile(latency, 0.9), latency.size(), stamps.size());
    std::printf("  CPU: Tintora %.2f %% of a core, the shell %.1f %%\n", own, shell_share);

    // Resting.
    run_for(std::chrono::milliseconds(1000));
    const screencast::Counts resting = screencast_counts();
    cpu = cpu_seconds();
    woken = wake_ups();
    passes = 0;
    const double shell_resting = process_cpu_seconds(shell);
    run_for(std::chrono::milliseconds(5000));
    std::printf(
        "  pointer resting: %.1f buffers/s, %.1f samples/s, %.1f passes/s, Tintora %.2f %% of a "
        "core and %.1f wake-ups/s, the shell %.1f %%\n",
        double(screencast_counts().buffers - resting.buffers) / 5,
        double(screencast_counts().used - resting.used) / 5, passes / 5.0,
        (cpu_seconds() - cpu) / 5 * 100, double(wake_ups() - woken) / 5,
        (process_cpu_seconds(shell) - shell_resting) / 5 * 100);

    // The shell's cost of the cast itself: the same motion without a stream.
    stop_picking();
    run_for(std::chrono::milliseconds(1000));
    session.eval(motion_script(moves, height - 40, session.stage_scale(), false));
    const double shell_alone = process_cpu_seconds(shell);
    const auto alone = Clock::now();
    while (session.eval("global._moving ? 1 : 0") == "1")
        run_for(std::chrono::milliseconds(100));
    std::printf("  the shell with the same motion and no stream: %.1f %% of a core\n",
                (process_cpu_seconds(shell) - shell_alone) /
                    std::chrono::duration<double>(Clock::now() - alone).count() * 100);
    release_application();
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto why = gnome_session_unavailable()) {
        std::printf("%s\n", why->c_str());
        return 1;
    }
    std::vector<double> scales = {1.0, 2.0};
    if (argc > 1) scales = {std::atof(argv[1])};
    for (double scale : scales)
        measure(scale);
}
