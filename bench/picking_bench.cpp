// Picking on a real X display (Xvfb with openbox) or a headless sway, inside
// the program's own main loop, with the pointer over another window, first
// resting, then moving a pixel each pass: samples per second, the share of
// one core it takes and the X server or the compositor takes meanwhile, and
// the cost of one sample. With the argument "picom", the X display has a
// compositing manager that draws shadows.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "color/color_state.h"
#include "cpu_time.h"
#include "picking/picking.h"
#include "picking/screen.h"
#ifdef ON_WAYLAND
#include "support/wayland_session.h"
#else
#include <xcb/xtest.h>

#include "support/x_session.h"
#endif
#include "ui/controls.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
    (void)argv;
#ifdef ON_WAYLAND
    (void)argc;
    // The desktop of a headless sway, the pointer over its background.
    WaylandSession session;
    for (const auto& [key, value] : session.environment())
        setenv(key.c_str(), value.c_str(), 1);
    setenv("TINTORA_PICKER", SCREEN_NAME, 1);
    start_application();
    start_picking();
    session.move_pointer(800, 500);
#else
    // `picking_bench_xcb picom`: under a compositing manager that draws
    // shadows, as many X desktops have.
    XSessionOptions options;
    if (argc > 1 && std::string(argv[1]) == "picom") {
        options.compositor = {"picom", "--backend", "xrender", "--config", "/dev/null", "--shadow"};
    }
    XSession session(options);
    // Another program's window under the pointer.
    Process other = session.launch({"xmessage", "-geometry", "300x200+20+20", "another window"});
    for (const auto& [key, value] : session.environment())
        setenv(key.c_str(), value.c_str(), 1);
    setenv("TINTORA_PICKER", SCREEN_NAME, 1);
    start_application();
    session.xdotool("mousemove 100 80");
    start_picking();
#endif
    for (int i = 0; i < 20; ++i)
        run_pass(pass_wait_ms());
#ifdef ON_WAYLAND
    const pid_t server = session.compositor_pid();
    const char* server_name = "the compositor";
    // A hand moving the pointer: a pixel along each pass, to and fro.
    const auto move_to = [&](int x) { session.move_pointer(800 + x, 500); };
#else
    const pid_t server = session.server_pid();
    const char* server_name = "the X server";
    // Motion through XTEST, which the X server tells of as a mouse's.
    const auto move_to = [&](int x) {
        xcb_test_fake_input(session.connection(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME,
                            session.root(), static_cast<std::int16_t>(100 + x), 80, 0);
        xcb_flush(session.connection());
    };
#endif
    // Five seconds of passes, with the pointer resting or moving.
    const auto measure = [&](const char* pointer, bool moving) {
        const double cpu_before = cpu_seconds();
        const long woken = wake_ups();
        const std::uint64_t reads = screen_reads;
        const double server_before = process_cpu_seconds(server);
        const auto start = Clock::now();
        int samples = 0;  // passes: each may take a sample
        std::vector<double> periods;
        auto previous = start;
        while (Clock::now() - start < std::chrono::seconds(5)) {
            if (moving) move_to(samples % 40 < 20 ? samples % 20 : 20 - samples % 20);
            run_pass(pass_wait_ms());
            ++samples;
            const auto now = Clock::now();
            periods.push_back(std::chrono::duration<double, std::milli>(now - previous).count());
            previous = now;
        }
        std::sort(periods.begin(), periods.end());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%s reader, %s: pass period median %.2f ms, p90 %.2f ms, max %.2f ms\n",
                    SCREEN_NAME, pointer, periods[periods.size() / 2],
                    periods[periods.size() * 9 / 10], periods.back());
        std::printf(
            "%s reader, %s: %.1f passes/s and %.1f screen reads/s, CPU "
            "%.2f %% of one core and %.1f wake-ups/s; %s meanwhile %.2f %%\n",
            SCREEN_NAME, pointer, samples / seconds, double(screen_reads - reads) / seconds,
            100.0 * (cpu_seconds() - cpu_before) / seconds, double(wake_ups() - woken) / seconds,
            server_name, 100.0 * (process_cpu_seconds(server) - server_before) / seconds);
    };
    measure("pointer resting", false);
    measure("pointer moving", true);
    stop_picking();
    measure("not picking", false);
    start_picking();

    std::vector<double> micros;
    for (int i = 0; i < 2000; ++i) {
        const auto before = Clock::now();
        sample_desktop_pixel();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
    }
    std::sort(micros.begin(), micros.end());
    std::printf(
        "%s reader: one sample (cursor, pixel, swatch repaint) median %.1f us, p99 %.1f us\n",
        SCREEN_NAME, micros[micros.size() / 2], micros[micros.size() * 99 / 100]);
    micros.clear();
    for (int i = 0; i < 2000; ++i) {
        const auto before = Clock::now();
        const auto cursor = screen_cursor(screen_dc);
        if (cursor) (void)screen_pixel(screen_dc, cursor->x, cursor->y);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
    }
    std::sort(micros.begin(), micros.end());
    std::printf("%s reader: cursor and pixel read alone median %.1f us\n", SCREEN_NAME,
                micros[micros.size() / 2]);
    std::printf("%s reader: the last sample was %lld, %lld, %lld\n", SCREEN_NAME,
                static_cast<long long>(red), static_cast<long long>(green),
                static_cast<long long>(blue));
    release_application();
}
