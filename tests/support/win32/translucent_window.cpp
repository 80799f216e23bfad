// A translucent (layered) window for the tests: red at half opacity, always
// on top, at the place given, until it is closed or killed.
//   translucent_window X Y WIDTH HEIGHT
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    WNDCLASSW kind{};
    kind.lpfnWndProc = DefWindowProcW;
    kind.hbrBackground = CreateSolidBrush(RGB(255, 0, 0));
    kind.lpszClassName = L"TintoraTranslucent";
    RegisterClassW(&kind);
    HWND window =
        CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"TintoraTranslucent",
                        L"Translucent", WS_POPUP, std::atoi(argv[1]), std::atoi(argv[2]),
                        std::atoi(argv[3]), std::atoi(argv[4]), nullptr, nullptr, nullptr, nullptr);
    SetLayeredWindowAttributes(window, 0, 128, LWA_ALPHA);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
