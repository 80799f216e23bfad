#include "support/desktop_session.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "support/waiting.h"

using namespace std::chrono_literals;

std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string run_with(const std::map<std::string, std::string>& environment,
                     const std::string& command) {
    // env takes every -u before the first assignment.
    std::string unset, set;
    for (const auto& [key, value] : environment) {
        if (value.empty()) {
            unset += "-u " + key + " ";
        } else {
            set += key + "=" + shell_quoted(value) + " ";
        }
    }
    return command_output("env " + unset + set + "sh -c " + shell_quoted(command));
}

void start_session_manager(Process& session_manager, const std::string& runtime,
                           const std::function<Process(std::vector<std::string>)>& launch,
                           const std::function<std::string(const std::string&)>& run) {
    const bool linked = eventually(
        [&] {
            if (!std::filesystem::exists(runtime + "/pipewire-0")) return false;
            if (!session_manager.running()) session_manager = launch({"wireplumber"});
            return run("pw-dump 2>/dev/null").find("\"application.name\": \"WirePlumber\"") !=
                   std::string::npos;
        },
        60s);
    if (!linked) throw std::runtime_error("WirePlumber did not start within 60 s");
    const bool portal = eventually(
        [&] {
            return run("gdbus call --session -d org.freedesktop.portal.Desktop -o "
                       "/org/freedesktop/portal/desktop -m org.freedesktop.DBus.Properties.Get "
                       "org.freedesktop.portal.ScreenCast AvailableCursorModes 2>/dev/null")
                       .find("uint32") != std::string::npos;
        },
        120s);
    if (!portal) throw std::runtime_error("the desktop portal offered no screen casts in 120 s");
}

void end_programs_of(const std::string& runtime) {
    const std::string marker = "XDG_RUNTIME_DIR=" + runtime;
    // Twice: a service may be started by the bus while the first round runs.
    for (int round = 0; round < 2; ++round) {
        DIR* proc = opendir("/proc");
        if (!proc) return;
        while (dirent* entry = readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0 || pid == getpid()) continue;
            const std::string environ =
                read_text("/proc/" + std::string(entry->d_name) + "/environ");
            if (environ.find(marker + '\0') != std::string::npos ||
                environ.find(marker) + marker.size() == environ.size()) {
                kill(pid, SIGKILL);
            }
        }
        closedir(proc);
    }
}

void report_session_log(const std::string& log) {
    if (!::testing::Test::HasFailure()) return;
    std::istringstream in(read_text(log));
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const char* word : {"crash", "fail", "error", "critical", "warning", "fatal"}) {
            if (lower.find(word) != std::string::npos) {
                found.push_back(line);
                break;
            }
        }
    }
    // The latest, where a test's failure usually is.
    const std::size_t shown = std::min<std::size_t>(found.size(), 40);
    std::cerr << "The session's log said (" << shown << " of " << found.size()
              << " lines of note):\n";
    for (std::size_t i = found.size() - shown; i < found.size(); ++i)
        std::cerr << "  " << found[i] << "\n";
}
