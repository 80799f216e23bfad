#include "e2e/pick_driver.h"

#include <fstream>
#include <sstream>

namespace {

std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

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

PickRun::PickRun(const std::string& binary, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment) {
    std::string command = "exec " + quoted(binary);
    for (const std::string& argument : arguments)
        command += " " + quoted(argument);
    command += " >" + quoted((files_.root / "out").string()) + " 2>" +
               quoted((files_.root / "err").string());
    process_ = Process({"/bin/sh", "-c", command}, environment);
}

PickResult PickRun::finish(std::chrono::milliseconds timeout) {
    PickResult result;
    result.code = process_.wait(timeout);
    result.out = contents(files_.root / "out");
    result.err = contents(files_.root / "err");
    return result;
}
