// The real binary, and its peers, under Xvfb with openbox: time from exec to
// a mapped window and to its first painted frame, resident memory after
// start, and CPU share and wake-ups per second while idle and, for Tintora,
// while picking with the pointer over the desktop (and the X server's CPU
// share then). Prints medians.
//
// Usage: startup_bench [runs] [program ...]   (default: Tintora alone)
// With build/windows/bench/bare_window.exe named last, the others' idle
// figures are also given as multiples of that bare Win32 loop's.
// A program ending in .exe runs under Wine, in the prefix WINEPREFIX names
// (made when missing), with a wineserver kept running between runs: a warm
// start, as on a desktop where Wine is already in use.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/waiting.h"
#include "support/wine.h"
#include "support/x_session.h"

namespace {

using Clock = std::chrono::steady_clock;

long status_field(const std::string& path, const std::string& field) {
    std::ifstream status(path);
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
    }
    return 0;
}

// CPU seconds and context switches (each one a wake-up or a preemption)
// of every thread of a process.
struct Usage {
    double cpu = 0;
    long switches = 0;
};

// Time on a CPU comes from each thread's schedstat, in nanoseconds: the
// clock ticks of /proc/PID/stat are too coarse for a program that is idle.
Usage usage_of(pid_t pid) {
    Usage usage;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream schedstat(task.path() / "schedstat");
        double nanoseconds = 0;
        if (schedstat >> nanoseconds) usage.cpu += nanoseconds / 1e9;
        usage.switches += status_field(task.path() / "status", "voluntary_ctxt_switches:");
    }
    return usage;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Figures {
    std::vector<double> mapped_ms, painted_ms, rss_mib, idle_cpu, idle_wakeups, pick_cpu,
        pick_wakeups, pick_server_cpu;
};

std::vector<std::uint32_t> clients(const XSession& session) {
    return session.cardinals(session.root(), "_NET_CLIENT_LIST");
}

bool under_wine(const std::string& program) {
    return program.ends_with(".exe");
}

void measure_once(XSession& session, const std::string& program, Figures& figures) {
    const auto start = Clock::now();
    Process app =
        under_wine(program) ? launch_under_wine(session, program) : session.launch({program});
    std::vector<std::uint32_t> windows;
    eventually([&] { return !(windows = clients(session)).empty(); }, std::chrono::seconds(20));
    figures.mapped_ms.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // Painted once the middle of the window is no longer the server's black.
    XSession::Rect area{};
    eventually(
        [&] {
            area = session.geometry(windows.front());
            return area.width > 0 &&
                   session.pixel(area.x + area.width / 2, area.y + area.height / 2) != Rgb{0, 0, 0};
        },
        std::chrono::seconds(20));
    figures.painted_ms.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    session.xdotool("mousemove 2 2");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    figures.rss_mib.push_back(
        status_field("/proc/" + std::to_string(app.pid()) + "/status", "VmRSS:") / 1024.0);

    const auto window_usage = [&](std::vector<double>& cpu, std::vector<double>& wakeups) {
        const Usage before = usage_of(app.pid());
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const Usage after = usage_of(app.pid());
        cpu.push_back(100.0 * (after.cpu - before.cpu) / 3.0);
        wakeups.push_back((after.switches - before.switches) / 3.0);
    };
    window_usage(figures.idle_cpu, figures.idle_wakeups);
    if (program.find("tintora") != std::string::npos) {
        // "Start Picking" sits 430 + 62 px across and 25 + 12 px below the
        // menu bar; the menu bar is about 20 px tall.
        session.xdotool("mousemove " + std::to_string(area.x + 492) + " " +
                        std::to_string(area.y + 57) + " click 1 sleep 0.3 mousemove 2 2");
        const Usage server_before = usage_of(session.server_pid());
        window_usage(figures.pick_cpu, figures.pick_wakeups);
        const Usage server_after = usage_of(session.server_pid());
        figures.pick_server_cpu.push_back(100.0 * (server_after.cpu - server_before.cpu) / 3.0);
    }
    app.kill();
    eventually([&] { return clients(session).empty(); }, std::chrono::seconds(5));
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::stoi(argv[1]) : 5;
    std::vector<std::string> programs;
    for (int i = 2; i < argc; ++i)
        programs.push_back(argv[i]);
    if (programs.empty()) programs.push_back(TINTORA_BINARY);
    XSession session;
    Process wineserver;
    if (std::any_of(programs.begin(), programs.end(), under_wine)) {
        if (!std::filesystem::exists(wine_environment().at("WINEPREFIX") + "/system.reg")) {
            make_wine_prefix();
        }
        wineserver = session.launch({"wineserver", "-f", "-p"}, wine_environment());
    }
    std::printf(
        "| program | exec to mapped (ms) | exec to first paint (ms) | RSS (MiB) | idle CPU "
        "(%%) | idle wake-ups/s | picking CPU (%%) | picking wake-ups/s | X server CPU while "
        "picking (%%) |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    // Programs take turns, run by run, so a slow moment of the machine
    // falls on all of them alike.
    std::vector<Figures> figures(programs.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            measure_once(session, programs[p], figures[p]);
        }
    }
    for (std::size_t p = 0; p < programs.size(); ++p) {
        const Figures& f = figures[p];
        const std::string name = std::filesystem::path(programs[p]).filename();
        std::printf("| %s | %.1f | %.1f | %.1f | %.2f | %.1f |", name.c_str(), median(f.mapped_ms),
                    median(f.painted_ms), median(f.rss_mib), median(f.idle_cpu),
                    median(f.idle_wakeups));
        if (f.pick_cpu.empty()) {
            std::printf(" n/a | n/a | n/a |\n");
        } else {
            std::printf(" %.2f | %.1f | %.2f |\n", median(f.pick_cpu), median(f.pick_wakeups),
                        median(f.pick_server_cpu));
        }
    }
    std::printf("(medians of %d runs)\n", runs);
    // Each program beside the last one named, when that one is the bare
    // Win32 loop: how many times its idle cost that is.
    const std::string last = std::filesystem::path(programs.back()).filename();
    if (programs.size() > 1 && last == "bare_window.exe") {
        const Figures& bare = figures.back();
        for (std::size_t p = 0; p + 1 < programs.size(); ++p) {
            const Figures& f = figures[p];
            std::printf("%s beside %s, idle: wake-ups %.2fx, CPU %.2fx, RSS %.2fx\n",
                        std::filesystem::path(programs[p]).filename().c_str(), last.c_str(),
                        median(f.idle_wakeups) / median(bare.idle_wakeups),
                        median(f.idle_cpu) / median(bare.idle_cpu),
                        median(f.rss_mib) / median(bare.rss_mib));
        }
    }
    if (wineserver.running()) stop_wine();
}
