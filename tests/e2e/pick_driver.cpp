/*
 * Starts a program the way a shell script would, through `sh -c`, with every word single-quoted
 * and its standard output and error sent to files named out and err in one folder. It then waits
 * for the program to end and reads both files into a PickResult. The folder is either one the
 * caller gives, which the launched user must be able to write, or a scratch folder owned by the
 * run.
 */
#include "e2e/pick_driver.h"

#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened gives an empty string, as does an empty file.
std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

// Each single quote becomes '\'', which closes the quote, adds an escaped quote and reopens it, so
// it's gives 'it'\''s'. Empty text gives ''.
std::string quoted(const std::string& text) {
    std::string word = "'";
    for (const char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::ostream& operator<<(std::ostream& out, const PickResult& result) {
    out << "exit ";
    if (result.code) {
        out << *result.code;
    } else {
        out << "(still running)";
    }
    return out << ", out \"" << result.out << "\", err \"" << result.err << "\"";
}

// The empty folder makes the run use its own scratch folder.
PickRun::PickRun(const std::string& binary, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment)
    : PickRun(binary, arguments,
              [&](const std::vector<std::string>& argv) { return Process(argv, environment); },
              {}) {}

PickRun::PickRun(const std::string& binary, const std::vector<std::string>& arguments,
                 const Launcher& launch, const std::filesystem::path& folder)
    : folder_(folder.empty() ? scratch_.root : folder) {
    // With `exec` the shell becomes the program, so the process waited for, and its exit code, are
    // the program's own.
    std::string command = "exec " + quoted(binary);
    for (const std::string& argument : arguments)
        command += " " + quoted(argument);
    command +=
        " >" + quoted((folder_ / "out").string()) + " 2>" + quoted((folder_ / "err").string());
    process_ = launch({"/usr/bin/sh", "-c", command});
}

PickResult PickRun::finish(std::chrono::milliseconds timeout) {
    PickResult result;
    // The files are read only after the wait, so they hold everything written. If the wait times
    // out, code stays empty and whatever was written so far is still read.
    result.code = process_.wait(timeout);
    result.out = contents(folder_ / "out");
    result.err = contents(folder_ / "err");
    return result;
}
