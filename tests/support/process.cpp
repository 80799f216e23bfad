/*
 * Starts test programs with fork and execvp, waits for them against a deadline, and stops them
 * with SIGTERM, then SIGKILL. The constructor builds the environment and argument arrays before
 * forking, so the child only changes user, arms the parent-death signal and execs. A Process owns
 * its pid: moves hand it over and leave -1 behind, and destruction or move-assignment kills what
 * it still owns. Once reaped, the status is kept, so later calls return without touching the pid.
 */
#include "support/process.h"

#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "support/waiting.h"

extern char** environ;

Process::Process(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& env, std::optional<RunAs> user) {
    // Starts from the test's own environment; entries with no '=' are dropped.
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string item = *entry;
        const auto equals = item.find('=');
        if (equals != std::string::npos) merged[item.substr(0, equals)] = item.substr(equals + 1);
    }
    // An empty value takes the variable out.
    for (const auto& [key, value] : env) {
        if (value.empty()) {
            merged.erase(key);
        } else {
            merged[key] = value;
        }
    }
    // The pointer arrays point into these strings; the forked child has its own copy of them,
    // which lives until exec.
    std::vector<std::string> env_items;
    for (const auto& [key, value] : merged)
        env_items.push_back(key + "=" + value);
    std::vector<char*> env_ptrs;
    for (auto& item : env_items)
        env_ptrs.push_back(item.data());
    env_ptrs.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> arg_ptrs;
    for (auto& arg : args)
        arg_ptrs.push_back(arg.data());
    arg_ptrs.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("cannot start " + argv[0]);
    if (pid_ == 0) {
        // Groups, then group, then user: after setuid the child could no longer change the others.
        // Exit code 126 tells a failed switch apart from a failed exec (127).
        if (user &&
            (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0)) {
            _exit(126);
        }
        // Nothing started by a test may outlive it, even when it crashes.
        // (Set after changing user, which clears it.)
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the test died before prctl, no signal will come, so the child stops itself.
        if (getppid() != parent) _exit(127);
        environ = env_ptrs.data();
        execvp(arg_ptrs[0], arg_ptrs.data());
        _exit(127);
    }
}

Process::~Process() {
    kill();
}

Process::Process(Process&& other) noexcept : pid_(other.pid_), status_(other.status_) {
    other.pid_ = -1;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        kill();
        pid_ = other.pid_;
        status_ = other.status_;
        other.pid_ = -1;
    }
    return *this;
}

std::optional<int> Process::wait(std::chrono::milliseconds timeout) {
    if (status_ || pid_ < 0) return status_;
    eventually(
        [&] {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // A signal death maps to 128 plus its number, as shells report it: SIGTERM (15)
                // gives 143.
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            }
            return false;
        },
        timeout);
    return status_;
}

bool Process::running() {
    // A zero timeout polls once; a reaped or moved-from Process reads as not running.
    return pid_ >= 0 && !wait(std::chrono::milliseconds(0));
}

void Process::kill() {
    // Nothing to do once reaped; each signal gets three seconds before the next step.
    if (pid_ < 0 || status_) return;
    ::kill(pid_, SIGTERM);
    if (!wait(std::chrono::seconds(3))) {
        ::kill(pid_, SIGKILL);
        wait(std::chrono::seconds(3));
    }
}

// Reads the command's output until end of file; its exit status is discarded by pclose.
std::string command_output(const std::string& line) {
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(line.c_str(), "r"), &pclose);
    if (!pipe) return {};
    std::string output;
    std::array<char, 65536> buffer;
    std::size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        output.append(buffer.data(), got);
    return output;
}
