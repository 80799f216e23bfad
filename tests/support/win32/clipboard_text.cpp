// Reads the Windows clipboard's text for a test, once the test says so: it
// waits (a minute at most) for the file named by its first argument to
// exist, then writes the clipboard's text, as UTF-8, to the file named by its
// second. Started first, it also keeps Wine's server (and with it the
// clipboard) alive across a program that ends in between.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    for (int waited = 0; GetFileAttributesW(argv[1]) == INVALID_FILE_ATTRIBUTES; waited += 20) {
        if (waited > 60000) return 3;
        Sleep(20);
    }
    std::string text;
    if (OpenClipboard(nullptr)) {
        if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            const auto* wide = static_cast<const wchar_t*>(GlobalLock(data));
            const int bytes =
                WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
            text.resize(bytes > 0 ? static_cast<std::size_t>(bytes - 1) : 0);
            WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
            GlobalUnlock(data);
        }
        CloseClipboard();
    }
    FILE* out = _wfopen(argv[2], L"wb");
    if (!out) return 4;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    return 0;
}
