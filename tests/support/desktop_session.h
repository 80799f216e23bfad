// What the tests' private desktop sessions (GNOME, KDE) share: their
// programs' environment, the session manager that links screen-cast
// streams, and the end of every program the session started.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "support/picture.h"
#include "support/process.h"

class QImage;

// Throws, naming the first of `programs` that is missing: ./dev installs
// them all, so a missing one is a fault of the set-up, not a reason to skip.
void require_programs(std::initializer_list<const char*> programs);

// A new folder for a session of `desktop`, with the home, runtime, config,
// data and cache folders its programs get.
std::string make_session_root(const std::string& desktop);

// The environment of a session's programs, on its own buses and display.
std::map<std::string, std::string> session_environment(const std::string& root,
                                                       const std::string& bus_address,
                                                       const std::string& desktop,
                                                       const std::string& wayland_display);
Process launch_with(std::map<std::string, std::string> environment,
                    const std::vector<std::string>& argv,
                    const std::map<std::string, std::string>& extra);

// A bus that stands in for the system bus, at root/system-bus.
Process start_system_bus(const std::string& root);
// Starts the session's script (root/session.sh) on a session bus of its
// own, its output in root/session.log, under `wrapper` and after the shell
// commands `before`; sets `bus_address` once the script has written it (the
// line session_bus_line gives, first in the script).
std::string session_bus_line(const std::string& root);
Process start_session_script(const std::string& root, const std::vector<std::string>& wrapper,
                             const std::string& before,
                             const std::map<std::string, std::string>& environment,
                             std::string& bus_address);

// Ends a session: reports its log if the test failed or the session never
// started, ends its programs and `processes`, and removes its folder.
void end_session(const std::string& root, std::initializer_list<Process*> processes,
                 bool started = true);

// `text` quoted for sh.
std::string shell_quoted(const std::string& text);
std::string read_text(const std::string& path);

// Runs a command with `environment` (an empty value unsets); its output.
std::string run_with(const std::map<std::string, std::string>& environment,
                     const std::string& command);

// Starts WirePlumber, which links the streams (without it every stream
// stays paused), once PipeWire's socket is in `runtime`. Started too early
// it dies silently, so it is started again until PipeWire counts it among
// its clients. Then waits for the desktop portal to offer screen casts:
// started late on a busy machine, a portal may give up waiting for the
// desktop's backend and offer none for the rest of the session.
void start_session_manager(Process& session_manager, const std::string& runtime,
                           const std::function<Process(std::vector<std::string>)>& launch,
                           const std::function<std::string(const std::string&)>& run);

// Ends every program whose XDG_RUNTIME_DIR is `runtime`: the compositor,
// PipeWire, WirePlumber and every service the session bus started.
void end_programs_of(const std::string& runtime);

// When the running test has failed: what in the session's log may say why
// (crashes, failures, warnings), on standard error.
void report_session_log(const std::string& log, bool always = false);

// A screenshot's pixels (any QImage format) as the tests compare them.
Picture picture_of(const QImage& image);

// The desktop tests' pattern: every pixel of one up to 4096 x 4096 has its
// own color.
inline Rgb desktop_pattern_color(int i, int j) {
    return {i & 0xFF, j & 0xFF, ((i >> 8) & 0x0F) | ((j >> 8) & 0x0F) << 4};
}
