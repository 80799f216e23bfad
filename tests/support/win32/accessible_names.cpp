// What a Windows screen reader hears of each control of a running Tintora:
// for every child of its window, in stacking order, one line of
//   class <TAB> accName <TAB> accValue <TAB> accRole
// read through oleacc as a screen reader reads it, written in UTF-8 to the
// file named by the one argument. "-" stands for a property the control does
// not have. Exit code 2 when no Tintora window is up.
#include <windows.h>

#include <ole2.h>
#include <oleacc.h>

#include <cstdio>
#include <string>

namespace {

// IID_IAccessible, spelled out: mingw-w64's import library resolves its own
// symbol to an interface that oleacc refuses.
const GUID accessible_interface = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

std::string utf8(const wchar_t* text) {
    if (!text) return "-";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.resize(size > 0 ? static_cast<std::size_t>(size - 1) : 0);
    return bytes;
}

// A property's text, freed once read.
std::string taken(BSTR text) {
    std::string bytes = utf8(text);
    SysFreeString(text);
    return bytes;
}

std::string describe(HWND control) {
    wchar_t kind[64] = {};
    GetClassNameW(control, kind, 64);
    std::string line = utf8(kind);
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                          accessible_interface,
                                          reinterpret_cast<void**>(&accessible)))) {
        return line + "\t-\t-\t-";
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr, value = nullptr;
    VARIANT role{};
    accessible->get_accName(self, &name);
    accessible->get_accValue(self, &value);
    accessible->get_accRole(self, &role);
    line += "\t" + taken(name) + "\t" + taken(value) + "\t" +
            (role.vt == VT_I4 ? std::to_string(role.lVal) : std::string("-"));
    accessible->Release();
    return line;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 3;
    HWND window = FindWindowW(L"TintoraWindow", nullptr);
    if (!window) return 2;
    FILE* out = _wfopen(argv[1], L"wb");
    if (!out) return 3;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        std::fprintf(out, "%s\n", describe(child).c_str());
    std::fclose(out);
    return 0;
}
