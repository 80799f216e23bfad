/*
 * Builds an strace command that logs a program's file, socket and process calls, following its
 * children, and reads that log back into TraceFindings. Each line is tried against every pattern,
 * so one line may count under several kinds.
 */
#include "support/trace.h"

#include <fstream>
#include <regex>

std::string traced_command(const std::string& program, const std::string& log) {
    // LeakSanitizer cannot stop a traced process's threads; only the traced
    // calls stop the program (seccomp), so tracing costs little.
    return "ASAN_OPTIONS=detect_leaks=0 exec strace -f --seccomp-bpf -qq -o " + log +
           " -e trace=openat,open,creat,socket,connect,bind,mkdir,rename,unlink,truncate,execve,"
           "fork,vfork,clone,clone3 " +
           program;
}

TraceFindings read_trace(const std::string& log) {
    TraceFindings found;
    std::ifstream lines(log);
    // An unreadable log leaves `read` false and every list empty.
    found.read = lines.good();
    // Only opens with a write, create or truncate flag that returned a descriptor; group 2 is the
    // path.
    const std::regex writing(R"re(open(at)?\(.*"([^"]*)".*O_(WRONLY|RDWR|CREAT|TRUNC).*= \d+)re");
    // Group 3 is a Unix socket's path; other families push an empty string.
    const std::regex connected(R"re(connect\(\d+, \{sa_family=(\w+)(, sun_path=@?"([^"]*)")?)re");
    const std::regex socket_family(R"re(socket\((\w+),.*= \d+)re");
    // Only successful calls, ending in "= 0", count.
    const std::regex changed(R"re((mkdir|rename|unlink|truncate|creat)\(.*= 0$)re");
    // Threads are started with CLONE_THREAD; anything else is a process.
    const std::regex process(R"re((execve|fork|vfork|clone3?)\()re");
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_search(line, match, process)) {
            // Programs are only counted; other process calls keep the whole line.
            if (match[1] == "execve") {
                ++found.programs;
            } else if (line.find("CLONE_THREAD") == std::string::npos) {
                found.processes.push_back(line);
            }
        }
        if (std::regex_search(line, match, writing)) found.written.push_back(match[2].str());
        if (std::regex_search(line, match, socket_family)) found.socket_kinds.push_back(match[1]);
        if (std::regex_search(line, match, connected)) found.connected.push_back(match[3].str());
        if (std::regex_search(line, changed)) found.changed.push_back(line);
    }
    return found;
}
