// The loupe on Windows: a layered, topmost tool window that never activates
// and lets every click through, painted from a DIB of its own size in
// physical pixels. Where Windows offers it (10 version 2004 and later) the
// window is left out of screen captures too; elsewhere, Wine included, its
// place alone keeps it out of every read.
#include <windows.h>

#include "ui/loupe.h"
#include "ui/toolkit.h"
#include "ui/win32/image.h"
#include "ui/win32/system_procedure.h"
#include "ui/win32/win32_controls.h"

namespace {

const wchar_t loupe_class[] = L"TintoraLoupe";
HWND window = nullptr;
Image image;
PixelBlock shown;
bool has_picture = false;
LoupeSize size{};
ScreenRect place{};

LRESULT CALLBACK loupe_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            if (image.dc) BitBlt(dc, 0, 0, image.width, image.height, image.dc, 0, 0, SRCCOPY);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        default:
            return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

void exclude_from_capture(HWND hwnd) {
    using SetAffinity = BOOL(WINAPI*)(HWND, DWORD);
    constexpr DWORD exclude_from_capture = 0x11;  // WDA_EXCLUDEFROMCAPTURE
    static const auto set =
        system_procedure<SetAffinity>(L"user32.dll", "SetWindowDisplayAffinity");
    // Older Windows refuse the value; the loupe's place keeps it out then.
    if (set) set(hwnd, exclude_from_capture);
}

// The scale of the pointer's monitor, which may differ from the main
// window's: the loupe looks the same size on each. GetDpiForMonitor is
// Windows 8.1's; without it, the main window's.
UINT monitor_dpi(HMONITOR monitor) {
    using GetDpi = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    constexpr int effective_dpi = 0;  // MDT_EFFECTIVE_DPI
    static const auto get = system_procedure<GetDpi>(L"shcore.dll", "GetDpiForMonitor");
    UINT x = 0, y = 0;
    if (get && SUCCEEDED(get(monitor, effective_dpi, &x, &y)) && x > 0) return x;
    return window_dpi;
}

bool make_window() {
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    kind.lpfnWndProc = loupe_procedure;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = loupe_class;
    RegisterClassExW(&kind);
    window = CreateWindowExW(
        WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
        loupe_class, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr),
        nullptr);
    if (!window) return false;
    // Opaque: layered only so that clicks pass through it.
    SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
    exclude_from_capture(window);
    return true;
}

// Stands beside `pointer`, drawing the picture again only when it or the
// scale changed.
void stand_beside(ScreenPoint pointer, bool new_picture) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    HMONITOR monitor_at = MonitorFromPoint(POINT{pointer.x, pointer.y}, MONITOR_DEFAULTTONEAREST);
    if (!GetMonitorInfoW(monitor_at, &monitor)) return;
    const double scale = monitor_dpi(monitor_at) / 96.0;
    const LoupeSize measures = loupe_size(scale);
    const bool resized = measures.side != size.side;
    size = measures;
    const RECT& area = monitor.rcMonitor;
    const ScreenPoint at =
        place_loupe(pointer, {area.left, area.top, area.right - area.left, area.bottom - area.top},
                    size.side, loupe_gap(scale));
    const bool moved = at.x != place.x || at.y != place.y || resized;
    place = {at.x, at.y, size.side, size.side};
    // A resting pointer over unchanged pixels costs nothing more.
    if (window && !moved && !new_picture && IsWindowVisible(window)) return;
    if (!window && !make_window()) return;
    if (resized && !make_image(image, size.side, size.side)) return;
    if ((resized || new_picture) && image.pixels) {
        draw_loupe(shown, size, image.pixels, image.width);
        GdiFlush();
        InvalidateRect(window, nullptr, FALSE);
    }
    SetWindowPos(window, HWND_TOPMOST, at.x, at.y, size.side, size.side,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(window);
}

}  // namespace

void show_loupe(const PixelBlock& block) {
    const bool changed = !has_picture || block.pixels != shown.pixels;
    shown = block;
    has_picture = true;
    stand_beside(block.centre, changed);
}

void move_loupe(ScreenPoint pointer) {
    stand_beside(pointer, false);
}

bool loupe_in_the_way(ScreenPoint pointer) {
    return window && IsWindowVisible(window) && loupe_covers(place, pointer, 0);
}

void hide_loupe() {
    // Gone, not hidden: nothing of it outlives picking.
    if (window) DestroyWindow(window);
    window = nullptr;
    free_image(image);
    UnregisterClassW(loupe_class, GetModuleHandleW(nullptr));
    shown = PixelBlock{};
    has_picture = false;
    size = {};
}
