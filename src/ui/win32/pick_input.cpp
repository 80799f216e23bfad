// A pick's input on Windows: a window of its own over every monitor,
// topmost, taking the click and the keys, so that neither reaches the
// window beneath. It shows the screen as it was when the pick began, pixel
// for pixel, and the reader samples what it shows: the screen holds still
// for the pick, and nothing drawn over it can change a sample. A window that
// only looked through would be blended into every read (a layered window is
// copied with the screen), and low-level hooks are not told of input that
// never reaches a Windows window (as under Wine).
#include <windows.h>

#include <cstdio>
#include <vector>

#include "ui/pick_input.h"

namespace {

const wchar_t window_class[] = L"TintoraPick";
PickAnswer answer = PICK_PENDING;
std::vector<HWND> windows;
// The virtual screen when the pick began, in physical pixels.
RECT desktop{};
HDC snapshot = nullptr;
HBITMAP snapshot_bitmap = nullptr;
HGDIOBJ snapshot_before = nullptr;

// The arrows move the pointer by one physical pixel, ten with Shift: the
// program is aware of each monitor's scale, so its pointer positions are
// physical pixels.
void move_pointer(int dx, int dy, bool by_ten) {
    const int step = by_ten ? 10 : 1;
    POINT at{};
    if (GetCursorPos(&at)) SetCursorPos(at.x + dx * step, at.y + dy * step);
}

void on_key(UINT key, bool by_ten) {
    switch (key) {
        case VK_RETURN:
        case VK_SPACE:
            answer = PICK_TAKE;
            break;
        case VK_ESCAPE:
            answer = PICK_CANCEL;
            break;
        case VK_LEFT:
            move_pointer(-1, 0, by_ten);
            break;
        case VK_RIGHT:
            move_pointer(1, 0, by_ten);
            break;
        case VK_UP:
            move_pointer(0, -1, by_ten);
            break;
        case VK_DOWN:
            move_pointer(0, 1, by_ten);
            break;
        default:
            break;
    }
}

LRESULT CALLBACK pick_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            const HDC dc = BeginPaint(window, &paint);
            RECT place{};
            GetWindowRect(window, &place);
            BitBlt(dc, 0, 0, place.right - place.left, place.bottom - place.top, snapshot,
                   place.left - desktop.left, place.top - desktop.top, SRCCOPY);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_SETCURSOR:
            SetCursor(LoadCursorW(nullptr, IDC_CROSS));
            return TRUE;
        case WM_LBUTTONDOWN:
            answer = PICK_TAKE;
            return 0;
        case WM_RBUTTONDOWN:
            answer = PICK_CANCEL;
            return 0;
        case WM_KEYDOWN:
            on_key(static_cast<UINT>(wparam), GetKeyState(VK_SHIFT) & 0x8000);
            return 0;
        case WM_HOTKEY:
            on_key(HIWORD(lparam), LOWORD(lparam) & MOD_SHIFT);
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

// The pick's keys, taken whatever window has the keyboard: Windows may not
// let a program that starts in the background take the foreground, and the
// keys must not reach another program.
struct PickKey {
    UINT modifiers;
    UINT key;
};
constexpr PickKey pick_keys[] = {
    {0, VK_RETURN},        {0, VK_SPACE},      {0, VK_ESCAPE},       {0, VK_LEFT},
    {0, VK_RIGHT},         {0, VK_UP},         {0, VK_DOWN},         {MOD_SHIFT, VK_LEFT},
    {MOD_SHIFT, VK_RIGHT}, {MOD_SHIFT, VK_UP}, {MOD_SHIFT, VK_DOWN},
};

BOOL CALLBACK cover_monitor(HMONITOR, HDC, LPRECT area, LPARAM) {
    const HWND window =
        CreateWindowExW(WS_EX_TOPMOST, window_class, L"Tintora - Pick a Color", WS_POPUP,
                        area->left, area->top, area->right - area->left, area->bottom - area->top,
                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window) windows.push_back(window);
    return TRUE;
}

}  // namespace

PickInputStart begin_pick_input(std::string& why) {
    answer = PICK_PENDING;
    desktop = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
    desktop.right = desktop.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    desktop.bottom = desktop.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const HDC screen = GetDC(nullptr);
    snapshot = CreateCompatibleDC(screen);
    snapshot_bitmap =
        CreateCompatibleBitmap(screen, desktop.right - desktop.left, desktop.bottom - desktop.top);
    snapshot_before = SelectObject(snapshot, snapshot_bitmap);
    const bool copied = snapshot_bitmap && BitBlt(snapshot, 0, 0, desktop.right - desktop.left,
                                                  desktop.bottom - desktop.top, screen,
                                                  desktop.left, desktop.top, SRCCOPY | CAPTUREBLT);
    ReleaseDC(nullptr, screen);
    WNDCLASSW type{};
    type.lpfnWndProc = pick_window_procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = window_class;
    type.hCursor = LoadCursorW(nullptr, IDC_CROSS);
    RegisterClassW(&type);
    if (copied) EnumDisplayMonitors(nullptr, nullptr, cover_monitor, 0);
    if (windows.empty()) {
        why = "could not cover the screen to take the click (error " +
              std::to_string(GetLastError()) + ")";
        end_pick_input();
        return PICK_INPUT_REFUSED;
    }
    for (const HWND window : windows) {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }
    SetForegroundWindow(windows.front());
    SetFocus(windows.front());
    // A key another program has taken for itself still reaches the pick's
    // window while it has the keyboard.
    for (int id = 0; id < static_cast<int>(std::size(pick_keys)); ++id) {
        RegisterHotKey(windows.front(), id + 1, pick_keys[id].modifiers, pick_keys[id].key);
    }
    return PICK_INPUT_TAKEN;
}

PickAnswer pick_answer() {
    return answer;
}

void end_pick_input() {
    if (!windows.empty()) {
        for (int id = 0; id < static_cast<int>(std::size(pick_keys)); ++id)
            UnregisterHotKey(windows.front(), id + 1);
    }
    for (const HWND window : windows)
        DestroyWindow(window);
    windows.clear();
    if (snapshot) {
        SelectObject(snapshot, snapshot_before);
        DeleteDC(snapshot);
    }
    if (snapshot_bitmap) DeleteObject(snapshot_bitmap);
    snapshot = nullptr;
    snapshot_bitmap = nullptr;
}
