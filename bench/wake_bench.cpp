// What picking costs on X11 when little or nothing changes, inside the
// program's own main loop on Xvfb with openbox (and picom with "picom"):
// the screen reads the X server receives (counted by the server itself,
// through RECORD), Tintora's CPU and wake-ups, the X server's CPU, and the
// latency from a pointer move to the sample that shows it. Four cases: not
// picking, the pointer resting on a still screen, moving a pixel 60 times a
// second (relative motion through XTEST, as a mouse gives), and resting
// under a window that repaints a new colour 60 times a second.
//
// Usage: wake_bench [picom]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xtest.h>

#include "app/application.h"
#include "color/color_state.h"
#include "cpu_time.h"
#include "picking/picking.h"
#include "support/solid_window.h"
#include "support/x_record.h"
#include "support/x_session.h"

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> values, double at) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(double(values.size()) * at))];
}

// The pattern on the root: along the row the pointer moves on, each column
// its own colour (red and green hold the column), blue 77.
constexpr int row = 650;  // below the window, which is centred
constexpr int first_column = 100;
std::uint32_t pattern(int x, int y) {
    return std::uint32_t(x & 0xFF) << 16 | std::uint32_t((x >> 8) & 0xFF) << 8 |
           std::uint32_t(y == row ? 77 : 20);
}

// Something that goes on beside the loop while it is measured: a hand
// moving the pointer, or a window repainting, on a connection of its own.
class Beside {
  public:
    Beside(const std::string& display, bool moving, bool repainting)
        : connection_(xcb_connect(display.c_str(), nullptr)) {
        if (repainting) window_ = std::make_unique<SolidWindow>(connection_, 600, 400, 100);
        if (moving || repainting) {
            thread_ = std::thread([this, moving] { run(moving); });
        }
    }
    ~Beside() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        window_.reset();
        xcb_disconnect(connection_);
    }

    // When each change was made: column (moving) or colour (repainting).
    std::map<std::uint32_t, Clock::time_point> made() {
        std::lock_guard lock(mutex_);
        return made_;
    }

  private:
    void run(bool moving) {
        auto next = Clock::now();
        for (int step = 1; !stop_; ++step) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
            std::uint32_t key = 0;
            // Stamped before it is sent: the sample may come before the
            // request returns here.
            const auto sent = Clock::now();
            if (moving) {
                // To and fro over 200 columns, a pixel a step.
                const int dx = (step - 1) / 200 % 2 == 0 ? 1 : -1;
                xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 1, XCB_CURRENT_TIME,
                                    XCB_WINDOW_NONE, static_cast<std::int16_t>(dx), 0, 0);
                column_ += dx;
                key = pattern(column_, row);
            } else {
                key = 0x400000u | std::uint32_t(step & 0xFFFF);
                window_->paint(key);
            }
            xcb_flush(connection_);
            std::lock_guard lock(mutex_);
            made_.emplace(key, sent);
        }
    }

    xcb_connection_t* connection_;
    std::unique_ptr<SolidWindow> window_;
    int column_ = first_column;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::uint32_t, Clock::time_point> made_;
};

}  // namespace

int main(int argc, char** argv) {
    XSessionOptions options;
    const bool picom = argc > 1 && std::string(argv[1]) == "picom";
    if (picom) options.compositor = {"picom", "--backend", "xrender", "--config", "/dev/null"};
    XSession session(options);
    session.paint_root(pattern);
    for (const auto& [key, value] : session.environment())
        setenv(key.c_str(), value.c_str(), 1);
    setenv("TINTORA_PICKER", "xcb", 1);
    start_application();
    const pid_t server = session.server_pid();
    std::printf("X11%s, medians of the passes over 5 s:\n", picom ? " under picom" : "");

    const auto measure = [&](const char* name, bool picking, bool moving, bool repainting) {
        if (picking && !picking_active) start_picking();
        if (!picking && picking_active) stop_picking();
        session.xdotool(repainting ? "mousemove 650 450"
                                   : "mousemove " + std::to_string(first_column) + " " +
                                         std::to_string(row));
        for (const auto settle = Clock::now() + std::chrono::seconds(1); Clock::now() < settle;)
            run_pass(pass_wait_ms());
        RequestCounter reads(session.display(), get_image_opcode,
                             xcb_get_setup(session.connection())->resource_id_base);
        Beside beside(session.display(), moving, repainting);
        const double cpu = cpu_seconds();
        const long woken = wake_ups();
        const double server_cpu = process_cpu_seconds(server);
        std::map<std::uint32_t, Clock::time_point> sampled;
        const auto start = Clock::now();
        while (Clock::now() - start < std::chrono::seconds(5)) {
            run_pass(pass_wait_ms());
            const std::uint32_t shown =
                std::uint32_t(red) << 16 | std::uint32_t(green) << 8 | std::uint32_t(blue);
            sampled.emplace(shown, Clock::now());
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const int read = reads.count();
        std::vector<double> latency;
        for (const auto& [key, when] : beside.made()) {
            const auto found = sampled.find(key);
            if (found != sampled.end() && found->second >= when) {
                latency.push_back(
                    std::chrono::duration<double, std::milli>(found->second - when).count());
            }
        }
        std::printf("| %s | %.1f | %.2f | %.1f | %.2f |", name, read / seconds,
                    100 * (cpu_seconds() - cpu) / seconds, double(wake_ups() - woken) / seconds,
                    100 * (process_cpu_seconds(server) - server_cpu) / seconds);
        if (moving || repainting) {
            std::printf(" %.1f | %.1f | %zu of %zu |\n", percentile(latency, 0.5),
                        percentile(latency, 0.9), latency.size(), beside.made().size());
        } else {
            std::printf(" | | |\n");
        }
        std::fflush(stdout);
    };
    std::printf(
        "| case | screen reads/s | Tintora CPU (%%) | Tintora wake-ups/s | X server CPU (%%) | "
        "move or repaint to sample, median (ms) | p90 (ms) | changes seen |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    measure("not picking", false, false, false);
    measure("resting, still screen", true, false, false);
    measure("moving 60/s", true, true, false);
    measure("resting, window repainting 60/s", true, false, true);
    release_application();
}
