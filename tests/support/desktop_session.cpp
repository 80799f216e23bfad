/*
 * Builds and tears down the private desktop sessions the tests run in. make_session_root comes
 * first, because every other path (runtime folder, system bus socket, script, log, bus address
 * file) hangs off that root. start_system_bus creates the socket that session_environment points
 * the system bus at. start_session_script then runs the desktop's session.sh under its own session
 * bus. The script's first line, from session_bus_line, writes that bus's address to a file, and
 * the caller waits for it. end_session reverses all this: it kills the listed processes, reports
 * the log, kills whatever else used the runtime folder, detaches leftover mounts and deletes the
 * root.
 */
#include "support/desktop_session.h"

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QImage>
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

// Wraps the text in single quotes and turns each single quote into '\'' (close, escaped quote,
// reopen). For example, it's becomes 'it'\''s', which sh reads back as it's.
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

void require_programs(std::initializer_list<const char*> programs) {
    for (const char* program : programs) {
        // This checks only that the path exists, so callers pass absolute paths rather than names
        // to look up on PATH.
        if (!std::filesystem::exists(program))
            throw std::runtime_error(std::string(program) + " is not installed");
    }
}

std::string make_session_root(const std::string& desktop) {
    // mkdtemp overwrites the XXXXXX in place, which is why it gets the string's writable buffer;
    // the folder's actual name is what gets returned.
    std::string pattern = "/tmp/tintora-" + desktop + "-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make the session's folder");
    for (const char* dir : {"home", "run", "config", "data", "cache"})
        std::filesystem::create_directories(pattern + "/" + dir);
    // With only owner_all set, the runtime folder gets mode 0700: no group or other access.
    std::filesystem::permissions(pattern + "/run", std::filesystem::perms::owner_all);
    return pattern;
}

std::map<std::string, std::string> session_environment(const std::string& root,
                                                       const std::string& bus_address,
                                                       const std::string& desktop,
                                                       const std::string& wayland_display) {
    // DISPLAY and QT_QPA_PLATFORM have empty values, which run_with turns into unset variables.
    // Everything else points at folders under root and at the session's own buses and Wayland
    // display.
    return {{"DISPLAY", ""},
            {"DBUS_SESSION_BUS_ADDRESS", bus_address},
            {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + root + "/system-bus"},
            {"HOME", root + "/home"},
            {"XDG_RUNTIME_DIR", root + "/run"},
            {"XDG_CONFIG_HOME", root + "/config"},
            {"XDG_DATA_HOME", root + "/data"},
            {"XDG_CACHE_HOME", root + "/cache"},
            {"XDG_CURRENT_DESKTOP", desktop},
            {"XDG_SESSION_TYPE", "wayland"},
            {"WAYLAND_DISPLAY", wayland_display},
            {"QT_QPA_PLATFORM", ""}};
}

Process launch_with(std::map<std::string, std::string> environment,
                    const std::vector<std::string>& argv,
                    const std::map<std::string, std::string>& extra) {
    // The environment is taken by value, so extra entries override same-named ones in this copy
    // only.
    for (const auto& [key, value] : extra)
        environment[key] = value;
    return Process(argv, environment);
}

Process start_system_bus(const std::string& root) {
    // A second dbus-daemon, run with the session configuration, listening on root/system-bus. It
    // gets an empty environment map.
    Process bus({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--nosyslog",
                 "--address=unix:path=" + root + "/system-bus"},
                {});
    // Waits for the socket file to appear before returning, so programs started afterwards can
    // connect to it.
    if (!eventually([&] { return std::filesystem::exists(root + "/system-bus"); })) {
        throw std::runtime_error("the stand-in system bus did not start");
    }
    return bus;
}

std::string session_bus_line(const std::string& root) {
    // The variable is expanded when the script runs under dbus-run-session, which sets it. The
    // address therefore lands in root/bus-address only once the session bus exists.
    return "echo \"$DBUS_SESSION_BUS_ADDRESS\" > " + root + "/bus-address\n";
}

Process start_session_script(const std::string& root, const std::vector<std::string>& wrapper,
                             const std::string& before,
                             const std::map<std::string, std::string>& environment,
                             std::string& bus_address) {
    const std::string log = root + "/session.log";
    std::vector<std::string> argv = wrapper;
    for (const char* word : {"sh", "-c"})
        argv.push_back(word);
    // Final argv: the wrapper's words, then sh -c with `before` followed by an exec of
    // dbus-run-session. Because of exec, the process that is started ends up as dbus-run-session
    // running the script, and all of its output goes to the log.
    argv.push_back(before + "exec dbus-run-session -- sh " + root + "/session.sh >" + log +
                   " 2>&1");
    Process session(argv, environment);
    // read_text gives an empty string while the file is missing or still empty, so this waits up
    // to 60 s for an address. On timeout, the error carries the whole log.
    if (!eventually([&] { return !read_text(root + "/bus-address").empty(); }, 60s)) {
        throw std::runtime_error("the session's bus did not start: " + read_text(log));
    }
    bus_address = read_text(root + "/bus-address");
    // Strips the newline that echo adds, so the address can be used as an environment value.
    while (!bus_address.empty() && bus_address.back() == '\n')
        bus_address.pop_back();
    return session;
}

void end_session(const std::string& root, std::initializer_list<Process*> processes, bool started) {
    for (Process* process : processes)
        process->kill();
    // Nothing of the session's was started before its folder was made.
    if (root.empty()) return;
    // When started is false the log is always reported; otherwise it is reported only if the
    // running test has failed.
    report_session_log(root + "/session.log", !started);
    end_programs_of(root + "/run");
    // The portal's document store mounts itself in the runtime folder, and
    // a killed one leaves its mount behind: detached, the folder can go.
    std::istringstream mounts(read_text("/proc/self/mounts"));
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string device, point;
        fields >> device >> point;
        // The prefix test uses root plus a slash, so for root /tmp/x-ab a mount under /tmp/x-abc
        // is left alone. MNT_DETACH unmounts lazily, even while the mount is still in use.
        if (point.rfind(root + "/", 0) == 0) umount2(point.c_str(), MNT_DETACH);
    }
    // With the error_code overload, a failed removal is ignored instead of thrown.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string read_text(const std::string& path) {
    // A file that cannot be opened yields an empty string; callers polling for a file rely on
    // this.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string run_with(const std::map<std::string, std::string>& environment,
                     const std::string& command) {
    // env takes every -u before the first assignment.
    std::string unset, set;
    // std::map iterates in key order, and every unset goes into its own string. For example, {A:
    // "", B: "x y"} becomes env -u A B='x y' sh -c '<command>'.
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
    // Each try first needs PipeWire's socket, then restarts WirePlumber if it has exited, and
    // counts only once pw-dump lists it as a client. Each launch replaces the caller's Process in
    // place.
    const bool linked = eventually(
        [&] {
            if (!std::filesystem::exists(runtime + "/pipewire-0")) return false;
            if (!session_manager.running()) session_manager = launch({"wireplumber"});
            return run("pw-dump 2>/dev/null").find("\"application.name\": \"WirePlumber\"") !=
                   std::string::npos;
        },
        60s);
    if (!linked) throw std::runtime_error("WirePlumber did not start within 60 s");
    // Any reply that mentions uint32 for the cursor modes property counts as a portal that offers
    // screen casts.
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
            // Entries of /proc that are not numbers give 0 from atoi and are skipped, as is this
            // process itself.
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0 || pid == getpid()) continue;
            const std::string environ =
                read_text("/proc/" + std::string(entry->d_name) + "/environ");
            // environ holds NUL-separated entries, so requiring a NUL after the marker matches the
            // exact value, not a longer path that begins with it. The second test covers the case
            // where the first occurrence ends the data.
            if (environ.find(marker + '\0') != std::string::npos ||
                environ.find(marker) + marker.size() == environ.size()) {
                // SIGKILL gives a program no chance to clean up, which is why leftover mounts are
                // detached afterwards. The environ of a process that cannot be read comes back
                // empty and never matches.
                kill(pid, SIGKILL);
            }
        }
        closedir(proc);
    }
}

void report_session_log(const std::string& log, bool always) {
    if (!always && !::testing::Test::HasFailure()) return;
    std::istringstream in(read_text(log));
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) {
        // Matching runs on a lowercased copy, while the original line is what gets stored and
        // shown.
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The break keeps a line that has several of these words from being stored more than once.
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
    // Starts at the first of the last `shown` lines: with 55 lines found, 40 are shown, from index
    // 15 to 54.
    for (std::size_t i = found.size() - shown; i < found.size(); ++i)
        std::cerr << "  " << found[i] << "\n";
}

Picture picture_of(const QImage& image) {
    // Converting to RGB32 makes every scan line an array of QRgb, whatever the source format.
    // Pixels are appended row by row, so pixel (column, row) is at index row * width + column.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    Picture picture;
    picture.width = rgb.width();
    picture.height = rgb.height();
    for (int row = 0; row < rgb.height(); ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(row));
        for (int column = 0; column < rgb.width(); ++column)
            picture.pixels.push_back(
                {qRed(line[column]), qGreen(line[column]), qBlue(line[column])});
    }
    return picture;
}
