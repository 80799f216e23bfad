// Starting and stopping the Win32 front end, its message box and what it
// knows of the display.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>

#include "ui/toolkit.h"

#include "ui/win32/wide.h"
#include "ui/win32/win32_controls.h"

int start_failure_code = 1;

void refuse_to_start(const std::string& reason) {
    // A console that started the program sees the line; Explorer shows none.
    std::fprintf(stderr, "tintora: %s\n", reason.c_str());
    std::fflush(stderr);
    ExitProcess(static_cast<UINT>(start_failure_code));
}

void start_toolkit() {
    // The manifest asks for per-monitor DPI awareness; a program without it
    // (a test) asks here, before it makes any window.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    window_dpi = GetDpiForSystem();
}

void stop_toolkit() {}

void show_message_box(Control owner, const Text& title, const Text& text) {
    MessageBoxW(hwnd_of(owner), wide_of(text).c_str(), wide_of(title).c_str(), MB_OK);
}

// Windows' screen is read on demand; no reader brings a descriptor here.
void watch_descriptor(int, bool (*)(void*), void*) {}

double display_refresh_rate() {
    HMONITOR monitor = MonitorFromWindow(hwnd_of(main_window), MONITOR_DEFAULTTOPRIMARY);
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return 0;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) return 0;
    // 0 and 1 stand for the hardware's default rate.
    return mode.dmDisplayFrequency > 1 ? mode.dmDisplayFrequency : 0;
}
