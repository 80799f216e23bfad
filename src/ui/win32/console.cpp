// The command line and the standard streams of a Windows program of the GUI
// subsystem.
#include <windows.h>

#include <cstdio>

#include "ui/console.h"
#include "ui/text.h"
#include "ui/win32/system_procedure.h"
#include "ui/win32/wide.h"

std::vector<std::string> command_arguments(int argc, char**) {
    std::vector<std::string> arguments;
    // The window, started with no arguments, does without shell32, which is
    // heavy to load.
    if (argc <= 1) return arguments;
    using Split = wchar_t**(WINAPI*)(const wchar_t*, int*);
    static const auto split = system_procedure<Split>(L"shell32.dll", "CommandLineToArgvW");
    int count = 0;
    wchar_t** words = split ? split(GetCommandLineW(), &count) : nullptr;
    if (!words) return arguments;
    for (int at = 1; at < count; ++at)
        arguments.push_back(text_to_utf8(text_of_wide(words[at])));
    LocalFree(words);
    return arguments;
}

void connect_standard_streams() {
    // A program of the GUI subsystem gets the handles of a pipe or a file it
    // is started with, but no console: where it has none, it writes to the
    // console of whoever started it, if any.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
}
