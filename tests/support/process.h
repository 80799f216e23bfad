// Programs that tests start: run as a child that dies with the test, with
// an environment of the test's choosing, waited for with a deadline.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Someone other than the test to run a program as.
struct RunAs {
    uid_t uid;
    gid_t gid;
};

class Process {
  public:
    Process() = default;
    // `env` is added to the test's own environment; an empty value removes
    // that variable.
    Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            std::optional<RunAs> user = std::nullopt);
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;

    // The exit code, or nothing if it is still running after `timeout`.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    bool running();
    void kill();
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a shell command line; its standard output.
std::string command_output(const std::string& line);
