// Runs `tintora --pick` the way a hotkey or a script does: the real binary
// with its arguments, its standard output and error kept in files, its exit
// code waited for.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/scratch_dirs.h"

struct PickResult {
    std::optional<int> code;  // nothing if it did not end in time
    std::string out;
    std::string err;
};
std::ostream& operator<<(std::ostream& out, const PickResult& result);

class PickRun {
  public:
    // `environment` is the session's, for the program to find its display.
    PickRun(const std::string& binary, const std::vector<std::string>& arguments,
            const std::map<std::string, std::string>& environment);
    // Started by `launch` (a session's, which may run it as another user),
    // its output kept in `folder`, which that user can write (a folder of
    // the run's own when empty).
    using Launcher = std::function<Process(const std::vector<std::string>& argv)>;
    PickRun(const std::string& binary, const std::vector<std::string>& arguments,
            const Launcher& launch, const std::filesystem::path& folder);
    PickRun(const PickRun&) = delete;
    PickRun& operator=(const PickRun&) = delete;

    // Waits for the program to end and reads what it wrote.
    PickResult finish(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    bool running() { return process_.running(); }

  private:
    ScratchDirs scratch_;
    std::filesystem::path folder_;
    Process process_;
};

// A shell word: `text` in single quotes.
std::string quoted(const std::string& text);
