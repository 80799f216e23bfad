// The least a Win32 program with Tintora's window can do while idle: the same
// eighteen controls (a plain child window for the swatch), the same manifest
// and a loop that waits for input in 100 ms steps, as Tintora's does, with
// nothing else in it. startup_bench prints Tintora's idle figures beside it.
#include <windows.h>

#include <commctrl.h>

namespace {

// Only WM_CLOSE is handled. It posts WM_QUIT for the loop in wWinMain to return on, without
// destroying the window first, and every other message goes to the default procedure.
LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// One control to create. Its style is ORed with WS_CHILD | WS_VISIBLE, and its position and size
// are in the parent's client pixels.
struct Child {
    const wchar_t* kind;
    const wchar_t* text;
    DWORD style;
    DWORD extended;
    int x, y, width, height;
};

// Eighteen controls, created in this order. The first STATIC, with empty text, stands in for the
// swatch.
const Child children[] = {
    {L"STATIC", L"", 0, 0, 20, 25, 140, 105},
    {TRACKBAR_CLASSW, L"", WS_TABSTOP | TBS_AUTOTICKS, 0, 230, 25, 175, 20},
    {TRACKBAR_CLASSW, L"", WS_TABSTOP | TBS_AUTOTICKS, 0, 230, 50, 175, 20},
    {TRACKBAR_CLASSW, L"", WS_TABSTOP | TBS_AUTOTICKS, 0, 230, 75, 175, 20},
    {L"EDIT", L"0", WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 190, 25, 35, 20},
    {L"EDIT", L"0", WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 190, 50, 35, 20},
    {L"EDIT", L"0", WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 190, 75, 35, 20},
    {L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 200, 105, 80, 20},
    {L"BUTTON", L"Color Palet", WS_TABSTOP | BS_PUSHBUTTON, 0, 295, 105, 110, 25},
    {L"STATIC", L"HEX:", 0, 0, 165, 107, 30, 20},
    {L"STATIC", L"R:", 0, 0, 165, 25, 20, 20},
    {L"STATIC", L"G:", 0, 0, 165, 50, 20, 20},
    {L"STATIC", L"B:", 0, 0, 165, 75, 20, 20},
    {L"BUTTON", L"RGB to HEX and back", BS_GROUPBOX, 0, 5, 5, 410, 135},
    {L"BUTTON", L"Pick color from desktop", BS_GROUPBOX, 0, 420, 5, 145, 135},
    {L"BUTTON", L"Start Picking", WS_TABSTOP | BS_PUSHBUTTON, 0, 430, 25, 125, 25},
    {L"STATIC", L"Press S key to stop", 0, 0, 430, 55, 120, 20},
    {L"STATIC", L"When picking, only hover, dont click anywhere", 0, 0, 430, 80, 125, 45},
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // ICC_BAR_CLASSES registers the trackbar class, without which the three TRACKBAR_CLASSW
    // children could not be created.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    kind.lpfnWndProc = window_procedure;
    kind.hInstance = instance;
    kind.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // A system colour index plus one stands for that colour's brush as a class background.
    kind.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    kind.lpszClassName = L"BareWindow";
    RegisterClassExW(&kind);
    // WS_CLIPCHILDREN keeps the parent's painting off its children. The 581 by 214 size is the
    // outer size, caption included.
    HWND window = CreateWindowExW(
        0, L"BareWindow", L"Bare",
        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, CW_USEDEFAULT,
        CW_USEDEFAULT, 581, 214, nullptr, nullptr, instance, nullptr);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (const Child& child : children) {
        HWND control = CreateWindowExW(
            child.extended, child.kind, child.text, WS_CHILD | WS_VISIBLE | child.style, child.x,
            child.y, child.width, child.height, window, nullptr, instance, nullptr);
        // FALSE asks for no redraw, since the window is not yet shown.
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    ShowWindow(window, SW_SHOWNORMAL);
    // Each round removes every queued message and then waits. With no handles, the wait ends on
    // new input or after 100 ms, so the idle loop wakes at least ten times a second.
    while (true) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return 0;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, 100, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}
