#include <windows.h>

#include <commctrl.h>

#include "ui/control_ops.h"

#include <algorithm>

#include "ui/events.h"
#include "ui/win32/wide.h"
#include "ui/win32/win32_controls.h"

void set_window_title(Control window, const Text& text) {
    SetWindowTextW(hwnd_of(window), wide_of(text).c_str());
}

// The edit control reports the new text (EN_CHANGE) while it is being set;
// the program write keeps that from the queue.
void set_control_text(Control control, const Text& text) {
    const ProgramWrite write;
    SetWindowTextW(hwnd_of(control), wide_of(text).c_str());
}

Text get_control_text(Control control) {
    HWND window = hwnd_of(control);
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text_of_wide(text);
}

void set_slider_position(Control slider, std::int64_t position) {
    const ProgramWrite write;
    SendMessageW(hwnd_of(slider), TBM_SETPOS, TRUE,
                 static_cast<LPARAM>(std::clamp<std::int64_t>(position, 0, 255)));
}

int get_slider_position(Control slider) {
    return static_cast<int>(SendMessageW(hwnd_of(slider), TBM_GETPOS, 0, 0));
}

void set_control_font(Control control, FontSlot slot) {
    SendMessageW(hwnd_of(control), WM_SETFONT, reinterpret_cast<WPARAM>(font_in_slot(slot)), TRUE);
}

// Windows' accessibility names a custom control by its window text, which
// such a control never paints, and announces each change of it.
void set_control_description(Control control, const Text& text) {
    SetWindowTextW(hwnd_of(control), wide_of(text).c_str());
}
