// ES_NUMBER keeps typed non-digits out of a field but lets any paste in. A
// paste is taken when it is digits once the white space around it is
// trimmed (so a copied "42\r\n" pastes as 42), and refused whole otherwise,
// never altered: the same rule as the Linux front end.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>

#include "ui/win32/win32_controls.h"

namespace {

std::wstring clipboard_text(HWND owner) {
    std::wstring text;
    if (!OpenClipboard(owner)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

std::wstring trimmed(const std::wstring& text) {
    const auto blank = [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::wstring(first, last) : std::wstring();
}

// The edit class's own procedure, the same for every field. The fields are
// subclassed by hand rather than with SetWindowSubclass: comctl32 looks its
// subclass chain up in a window property on every message, and the clamp
// sends each channel field two messages every pass, which under Wine made
// eighteen round trips to the wineserver a pass for nothing.
WNDPROC edit_procedure = nullptr;

LRESULT CALLBACK digits_only(HWND field, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PASTE) {
        const std::wstring text = trimmed(clipboard_text(field));
        const bool digits =
            std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
        if (digits && !text.empty()) {
            SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
        }
        return 0;
    }
    return CallWindowProcW(edit_procedure, field, message, wparam, lparam);
}

}  // namespace

void refuse_non_digit_pastes(HWND field) {
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(digits_only)));
    if (!edit_procedure) edit_procedure = previous;
}
