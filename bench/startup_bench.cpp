// Start-up of the real binary under Xvfb with openbox: time from exec to a
// mapped window, and resident memory once it is up. Prints medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/x_session.h"

namespace {

long resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::stoi(argv[1]) : 5;
    XSession session;
    std::vector<double> mapped_ms;
    std::vector<double> rss_mib;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        Process app = session.launch({TINTORA_BINARY});
        eventually([&] { return session.find_window("Tintora - V1.1").has_value(); },
                   std::chrono::seconds(10));
        const auto mapped = std::chrono::steady_clock::now();
        mapped_ms.push_back(std::chrono::duration<double, std::milli>(mapped - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        rss_mib.push_back(resident_kib(app.pid()) / 1024.0);
        app.kill();
        std::printf("run %d: exec to mapped window %.1f ms, RSS %.1f MiB\n", run + 1,
                    mapped_ms.back(), rss_mib.back());
    }
    std::printf("median of %d: exec to mapped window %.1f ms, RSS after start %.1f MiB\n", runs,
                median(mapped_ms), median(rss_mib));
}
