// Which window Windows finds at a point of the screen, as it does for a
// click there: writes the class of that window's top-level window, in UTF-8,
// to the file named last. Arguments: x y file.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 1;
    const POINT point{static_cast<LONG>(std::wcstol(argv[1], nullptr, 10)),
                      static_cast<LONG>(std::wcstol(argv[2], nullptr, 10))};
    const HWND hit = WindowFromPoint(point);
    wchar_t name[256] = L"-";
    if (hit) GetClassNameW(GetAncestor(hit, GA_ROOT), name, 256);
    char bytes[1024];
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, name, -1, bytes, sizeof bytes, nullptr, nullptr);
    FILE* out = _wfopen(argv[3], L"wb");
    if (!out || size <= 0) return 1;
    std::fwrite(bytes, 1, static_cast<std::size_t>(size - 1), out);
    return std::fclose(out) == 0 ? 0 : 1;
}
