// What a program did, read from an strace log: the files it opened for
// writing, the sockets it made and connected, the files it changed and the
// programs and processes it started. The tests that confine Tintora trace it
// with `traced_command` and judge what this finds.
#pragma once

#include <string>
#include <vector>

// A shell line that runs `program` under strace, writing its log to `log`.
std::string traced_command(const std::string& program, const std::string& log);

struct TraceFindings {
    std::vector<std::string> written;       // paths opened for writing
    std::vector<std::string> socket_kinds;  // the families of new sockets
    std::vector<std::string> connected;     // the paths of sockets connected to
    std::vector<std::string> changed;       // lines that made, renamed or removed files
    std::vector<std::string> processes;     // lines that started a process, not a thread
    int programs = 0;                       // execve calls
    bool read = false;                      // whether the log could be read
};

TraceFindings read_trace(const std::string& log);
