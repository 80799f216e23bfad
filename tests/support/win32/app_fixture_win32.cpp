// The test fixture's toolkit side for Win32: real controls, input posted to
// the thread's message queue as the window system would deliver it.
#include <windows.h>

#include <colordlg.h>
#include <commctrl.h>

#include "app/application.h"
#include "color/palette.h"
#include "support/app_fixture.h"
#include "ui/win32/wide.h"
#include "ui/win32/win32_controls.h"

namespace {

// Where press_slider_thumb pressed, in the slider's client coordinates. drag_slider_thumb moves
// relative to this point, so a press must come first.
POINT thumb_pressed_at{};

POINT thumb_centre(HWND slider) {
    RECT thumb{};
    SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    // The centre of the thumb's rectangle in the slider's client coordinates.
    return {(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
}

std::string window_text(HWND window) {
    wchar_t text[512] = {};
    // At most 511 characters are read; the last place in the buffer holds the terminator.
    GetWindowTextW(window, text, 512);
    return text_to_utf8(text_of_wide(text));
}

// The modal window of this thread that is up now, other than main_window.
HWND modal_window() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM result) -> BOOL {
            // Windows that return TRUE are skipped and enumeration goes on.
            if (window == hwnd_of(main_window) || !IsWindowVisible(window)) return TRUE;
            wchar_t kind[16] = {};
            GetClassNameW(window, kind, 16);
            // Both message boxes and the color dialog have the dialog class #32770. Returning
            // FALSE stops the enumeration at the first match.
            if (std::wstring(kind) != L"#32770") return TRUE;
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// One answer at a time: each answer_next_modal call overwrites the global pending, and seen must
// outlive the dialog.
struct PendingAnswer {
    Modal* seen;
    bool confirm;
    std::optional<std::int64_t> choose;
    std::function<void()> inside;
};
PendingAnswer pending;
// The id of the polling thread timer, 0 when none is set.
UINT_PTR poll = 0;

void look_at(HWND dialog, Modal& seen) {
    seen.title = window_text(dialog);
    seen.owned_by_main_window = GetWindow(dialog, GW_OWNER) == hwnd_of(main_window);
    if (GetDlgItem(dialog, COLOR_BOX1)) {
        seen.color_dialog = true;
        // The dialog keeps its current color in its (maybe hidden) edits.
        seen.color = GetDlgItemInt(dialog, COLOR_RED, nullptr, FALSE) |
                     (GetDlgItemInt(dialog, COLOR_GREEN, nullptr, FALSE) << 8) |
                     (GetDlgItemInt(dialog, COLOR_BLUE, nullptr, FALSE) << 16);
        seen.custom = custom_colors;
        return;
    }
    seen.message_box = true;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t kind[16] = {};
        GetClassNameW(child, kind, 16);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        // Counts the visible buttons, and marks an icon only when a visible icon-style static
        // actually holds one.
        if (std::wstring(kind) == L"Button" && IsWindowVisible(child)) ++seen.buttons;
        if (std::wstring(kind) == L"Static" && (style & SS_TYPEMASK) == SS_ICON &&
            IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0)) {
            seen.icon = true;
        }
    }
    // A message box shows its text in the static control numbered 0xFFFF.
    seen.text = window_text(GetDlgItem(dialog, 0xFFFF));
}

void CALLBACK answer(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = modal_window();
    // No dialog yet: the timer fires again in 10 ms.
    if (!dialog) return;
    // The timer is killed as soon as the dialog is found, so each pending answer is given once.
    KillTimer(nullptr, poll);
    poll = 0;
    look_at(dialog, *pending.seen);
    if (pending.choose) {
        // The chosen color is split back into the dialog's edits with the same byte layout look_at
        // reads.
        SetDlgItemInt(dialog, COLOR_RED, static_cast<UINT>(*pending.choose & 0xFF), FALSE);
        SetDlgItemInt(dialog, COLOR_GREEN, static_cast<UINT>((*pending.choose >> 8) & 0xFF), FALSE);
        SetDlgItemInt(dialog, COLOR_BLUE, static_cast<UINT>((*pending.choose >> 16) & 0xFF), FALSE);
    }
    // The callback runs while the dialog is still up, before it is closed.
    if (pending.inside) pending.inside();
    // Posting IDOK or IDCANCEL closes the dialog as its buttons would.
    PostMessageW(dialog, WM_COMMAND, pending.confirm ? IDOK : IDCANCEL, 0);
}

void post_key(HWND target, UINT key) {
    // lParam 1 is a repeat count of one; 0xC0000001 also sets the previous-state and transition
    // bits that a key release carries.
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

}  // namespace

void AppTest::SetUp() {
    start_application();
    // The window is brought to the foreground and the queue drained before a test posts any input.
    SetForegroundWindow(hwnd_of(main_window));
    run_passes_until_idle();
}

void AppTest::TearDown() {
    release_application();
}

void give_focus(Control control) {
    SetFocus(hwnd_of(control));
}

// Characters as the keyboard's translation delivers them to the field.
void post_text(Control field, const std::string& text) {
    // Each wide character is posted as its own WM_CHAR.
    for (wchar_t c : wide_of(text_from_utf8(text)))
        PostMessageW(hwnd_of(field), WM_CHAR, static_cast<WPARAM>(c), 1);
}

void post_delete_all(Control field) {
    // Select everything first, so the posted Delete removes it all.
    SendMessageW(hwnd_of(field), EM_SETSEL, 0, -1);
    post_key(hwnd_of(field), VK_DELETE);
}

void put_cursor_at_end(Control field) {
    const int length = GetWindowTextLengthW(hwnd_of(field));
    // An empty selection at the text's length puts the caret after the last character.
    SendMessageW(hwnd_of(field), EM_SETSEL, static_cast<WPARAM>(length), length);
}

// The thumb moves, and the trackbar tells its parent, as it does for a key.
void move_slider_as_user(Control slider, int position) {
    SendMessageW(hwnd_of(slider), TBM_SETPOS, TRUE, position);
    // The position is set with a redraw, then the notification is posted to the main window with
    // the new position, as a key on the trackbar would produce.
    PostMessageW(hwnd_of(main_window), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                 reinterpret_cast<LPARAM>(hwnd_of(slider)));
}

void press_slider_thumb(Control slider) {
    thumb_pressed_at = thumb_centre(hwnd_of(slider));
    PostMessageW(hwnd_of(slider), WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(thumb_pressed_at.x, thumb_pressed_at.y));
}

void drag_slider_thumb(Control slider, int dx) {
    // dx is passed through scaled and added to the pressed point's x, with the button still held.
    PostMessageW(hwnd_of(slider), WM_MOUSEMOVE, MK_LBUTTON,
                 MAKELPARAM(thumb_pressed_at.x + scaled(dx), thumb_pressed_at.y));
}

void release_slider_thumb(Control slider) {
    POINT cursor{};
    GetCursorPos(&cursor);
    // The release goes wherever the cursor is, converted to the slider's client coordinates.
    ScreenToClient(hwnd_of(slider), &cursor);
    PostMessageW(hwnd_of(slider), WM_LBUTTONUP, 0, MAKELPARAM(cursor.x, cursor.y));
}

void request_close() {
    // SC_CLOSE goes the same way as a close from the title bar or the system menu.
    PostMessageW(hwnd_of(main_window), WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool window_visible() {
    return IsWindowVisible(hwnd_of(main_window));
}

Rgb swatch_pixel(int x, int y) {
    HWND swatch = hwnd_of(preview_canvas);
    HDC dc = GetDC(swatch);
    // Reads the on-screen pixel at the scaled position in the swatch's client area.
    const COLORREF pixel = GetPixel(dc, scaled(x), scaled(y));
    ReleaseDC(swatch, dc);
    return rgb_of(pixel);
}

bool swatch_is(Rgb color) {
    HWND swatch = hwnd_of(preview_canvas);
    RECT area{};
    GetClientRect(swatch, &area);
    HDC dc = GetDC(swatch);
    bool all = true;
    // Checks every client pixel, stopping at the first one that differs.
    for (int y = 0; y < area.bottom && all; ++y) {
        for (int x = 0; x < area.right && all; ++x)
            all = rgb_of(GetPixel(dc, x, y)) == color;
    }
    ReleaseDC(swatch, dc);
    return all;
}

void answer_next_modal(Modal& seen, bool confirm, std::optional<std::int64_t> choose,
                       std::function<void()> inside) {
    pending = {&seen, confirm, choose, std::move(inside)};
    // A thread timer runs inside whichever message loop is running: the
    // dialog's own.
    poll = SetTimer(nullptr, 0, 10, answer);
}
