// ES_NUMBER keeps typed non-digits out of a field but lets any paste in. A
// paste is taken when it is digits once the white space around it is
// trimmed (so a copied "42\r\n" pastes as 42), and refused whole otherwise,
// never altered: the same rule as the Linux front end.
#include <windows.h>

#include <commctrl.h>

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

LRESULT CALLBACK digits_only(HWND field, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                             DWORD_PTR) {
    if (message == WM_PASTE) {
        const std::wstring text = trimmed(clipboard_text(field));
        const bool digits =
            std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
        if (digits && !text.empty()) {
            SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
        }
        return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(field, digits_only, 0);
    return DefSubclassProc(field, message, wparam, lparam);
}

}  // namespace

void refuse_non_digit_pastes(HWND field) {
    SetWindowSubclass(field, digits_only, 0, 0);
}
