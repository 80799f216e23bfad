// Win32's side of the event queue: main_window's window procedure turns the
// controls' notifications, the menu, the accelerator and the close request
// into queued events, and the wait takes one message from the thread's
// queue.
#include <windows.h>

#include <chrono>
#include <iterator>

#include "ui/events.h"
#include "ui/toolkit.h"
#include "ui/win32/win32_controls.h"

namespace {

HACCEL stop_key = nullptr;
// The control that had the focus when the window was last deactivated.
HWND remembered_focus = nullptr;

bool is_text_field(HWND window) {
    const Control control = control_of(window);
    return control && (control == red_field || control == green_field || control == blue_field ||
                       control == hex_field);
}

void on_command(WPARAM wparam, LPARAM lparam) {
    const UINT id = LOWORD(wparam);
    const UINT code = HIWORD(wparam);
    HWND control = reinterpret_cast<HWND>(lparam);
    if (!control) {
        // A menu item (code 0) or the accelerator (code 1).
        if (id >= menu_command_base && id <= menu_command_base + MENU_STOP_PICKING) {
            raise_event(EVENT_MENU, id - menu_command_base, DETAIL_NONE);
        }
        return;
    }
    const EventSource source = source_of(control_of(control));
    if (is_text_field(control)) {
        switch (code) {
            case EN_CHANGE:
                raise_event(EVENT_CONTROL, source, DETAIL_TEXT_CHANGED);
                break;
            case EN_SETFOCUS:
                raise_event(EVENT_CONTROL, source, DETAIL_FOCUS_GAINED);
                break;
            case EN_KILLFOCUS:
                raise_event(EVENT_CONTROL, source, DETAIL_FOCUS_LOST);
                break;
            default:
                break;
        }
    } else if (code == BN_CLICKED &&
               (control_of(control) == palette_button || control_of(control) == pick_button)) {
        raise_event(EVENT_CONTROL, source, DETAIL_CLICKED);
    }
}

// The window remembers which control had the focus and gives it back when
// it is activated again, as dialogs do; with none, the window keeps it.
void on_activate(HWND window, WPARAM wparam) {
    if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        remembered_focus = focus && IsChild(window, focus) ? focus : nullptr;
    } else if (!HIWORD(wparam)) {
        SetFocus(remembered_focus && IsWindow(remembered_focus) ? remembered_focus : window);
    }
}

void on_dpi_changed(HWND window, WPARAM wparam, LPARAM lparam) {
    window_dpi = HIWORD(wparam);
    remake_fonts();
    const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
    SetWindowPos(window, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    lay_out_controls();
    free_replaced_fonts();
}

// Tab and Shift+Tab go round the focusable controls in creation order.
void move_focus(bool backwards) {
    const Control order[] = {red_slider, green_slider, blue_slider,    red_field,  green_field,
                             blue_field, hex_field,    palette_button, pick_button};
    const int count = static_cast<int>(std::size(order));
    const Control focus = control_of(GetFocus());
    int next = backwards ? count - 1 : 0;
    for (int i = 0; i < count; ++i) {
        if (order[i] == focus) next = (i + (backwards ? count - 1 : 1)) % count;
    }
    HWND target = hwnd_of(order[next]);
    SetFocus(target);
    // As in a dialog, a field reached by Tab has its whole text selected.
    if (is_text_field(target)) SendMessageW(target, EM_SETSEL, 0, -1);
}

bool main_window_active() {
    return main_window && GetActiveWindow() == hwnd_of(main_window);
}

// Keys that the window takes before the focused control sees them.
bool take_window_key(MSG& message) {
    if (!main_window_active()) return false;
    if (stop_key && TranslateAcceleratorW(hwnd_of(main_window), stop_key, &message)) return true;
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB &&
        !(GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000)) {
        move_focus(GetKeyState(VK_SHIFT) & 0x8000);
        return true;
    }
    return false;
}

}  // namespace

LRESULT CALLBACK main_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND:
            on_command(wparam, lparam);
            return 0;
        case WM_HSCROLL:
            if (lparam)
                raise_event(EVENT_CONTROL, source_of(control_of(reinterpret_cast<HWND>(lparam))),
                            DETAIL_SCROLLED);
            return 0;
        case WM_CTLCOLORSTATIC:
            if (HBRUSH brush =
                    paint_label(reinterpret_cast<HWND>(lparam), reinterpret_cast<HDC>(wparam))) {
                return reinterpret_cast<LRESULT>(brush);
            }
            break;
        case WM_CLOSE:
            // The window stays until the pass that hands out the request
            // has finished; shutdown destroys it.
            raise_event(EVENT_CLOSE, source_of(main_window), DETAIL_NONE);
            return 0;
        case WM_ACTIVATE:
            on_activate(window, wparam);
            return 0;
        case WM_DPICHANGED:
            on_dpi_changed(window, wparam, lparam);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void wait_for_input(int timeout_ms) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
    while (true) {
        MSG message;
        // Messages sent from other threads are handled inside PeekMessage;
        // a posted one is taken and handled here, one per call.
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!take_window_key(message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            return;
        }
        if (events_queued()) return;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return;
        // Once the wait has run its course the pass is due; looking at the
        // queue again first would cost one more round trip to the window
        // system for what the next wait looks at anyway.
        if (MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left), QS_ALLINPUT,
                                        MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT) {
            return;
        }
    }
}

void bind_stop_key() {
    if (stop_key) return;
    ACCEL key{FVIRTKEY, 'S', static_cast<WORD>(menu_command_base + MENU_STOP_PICKING)};
    stop_key = CreateAcceleratorTableW(&key, 1);
}

void unbind_stop_key() {
    if (stop_key) DestroyAcceleratorTable(stop_key);
    stop_key = nullptr;
    remembered_focus = nullptr;
}
