// What the tests' private desktop sessions (GNOME, KDE) share: their
// programs' environment, the session manager that links screen-cast
// streams, and the end of every program the session started.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "support/process.h"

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
void report_session_log(const std::string& log);
