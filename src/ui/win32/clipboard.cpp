// The clipboard on Windows: the system keeps what is put on it after the
// program has ended, so nothing has to be prepared.
#include <windows.h>

#include <cstring>

#include "ui/clipboard.h"
#include "ui/text.h"
#include "ui/win32/wide.h"

void prepare_clipboard() {}

bool leave_on_clipboard(const std::string& utf8, std::string& why) {
    const std::wstring text = wide_of(text_from_utf8(utf8));
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) {
        why = "out of memory";
        return false;
    }
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    // Another program may hold the clipboard open for a moment.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
            CloseClipboard();
            if (set) return true;
            break;
        }
        Sleep(20);
    }
    GlobalFree(memory);
    why = "another program holds the clipboard open";
    return false;
}
