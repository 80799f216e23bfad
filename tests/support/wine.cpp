#include "support/wine.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

std::string prefix() {
    const char* path = std::getenv("WINEPREFIX");
    if (!path || !*path) throw std::runtime_error("WINEPREFIX is not set");
    return path;
}

// Runs a Wine tool for the prefix to its end; its exit code.
int run_wine_tool(const std::vector<std::string>& argv, std::map<std::string, std::string> env) {
    for (const auto& [key, value] : wine_environment())
        env.emplace(key, value);
    Process tool(argv, env);
    const std::optional<int> code = tool.wait(std::chrono::minutes(3));
    if (!code) throw std::runtime_error(argv[0] + " did not end within three minutes");
    return *code;
}

// Runs `wine reg` with `arguments` in the prefix, and waits for its
// wineserver to write the registry out.
void wine_reg(const std::string& arguments) {
    std::string line;
    for (const auto& [key, value] : wine_environment())
        line += key + "='" + value + "' ";
    command_output(line + "wine reg " + arguments + " >/dev/null 2>&1; " + line + "wineserver -w");
}

}  // namespace

std::map<std::string, std::string> wine_environment() {
    return {{"WINEPREFIX", prefix()},
            {"WINEDEBUG", "-all"},
            // No Mono or Gecko: nothing to offer to install, nothing to fetch.
            {"WINEDLLOVERRIDES", "mscoree=;mshtml="}};
}

Process launch_under_wine(const XSession& session, const std::string& exe,
                          const std::vector<std::string>& arguments,
                          std::map<std::string, std::string> extra) {
    if (!std::filesystem::exists(exe)) {
        throw std::runtime_error(exe + " is missing: build it with cmake --build --preset windows");
    }
    for (const auto& [key, value] : wine_environment())
        extra.emplace(key, value);
    std::vector<std::string> argv = {"wine", exe};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return session.launch(argv, extra);
}

void stop_wine() {
    run_wine_tool({"wineserver", "-k"}, {});
    run_wine_tool({"wineserver", "-w"}, {});
}

void make_wine_prefix() {
    // On a busy machine wineboot now and then fails to start one of its own
    // programs ("ShellExecuteEx failed: Internal error"); a fresh attempt
    // succeeds.
    for (int attempt = 1;; ++attempt) {
        remove_wine_prefix();
        std::filesystem::create_directories(prefix());
        // Without a display: wineboot needs none, and shows nothing.
        if (run_wine_tool({"wineboot", "-i"}, {{"DISPLAY", ""}}) == 0) break;
        if (attempt == 3) {
            throw std::runtime_error("wineboot could not make " + prefix() + " in three attempts");
        }
    }
    run_wine_tool({"wineserver", "-w"}, {});
}

void remove_wine_prefix() {
    if (std::filesystem::exists(prefix() + "/system.reg")) run_wine_tool({"wineserver", "-k"}, {});
    std::filesystem::remove_all(prefix());
}

WineSetting::WineSetting(const std::string& key, const std::string& name, const std::string& type,
                         const std::string& value)
    : key_(key), name_(name) {
    wine_reg("add '" + key_ + "' /v " + name_ + " /t " + type + " /d " + value + " /f");
}

WineSetting::~WineSetting() {
    wine_reg("delete '" + key_ + "' /v " + name_ + " /f");
}
