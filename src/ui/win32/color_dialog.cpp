// The system color dialog in its small form.
#include <windows.h>

#include <commdlg.h>

#include "ui/toolkit.h"
#include "ui/win32/system_procedure.h"
#include "ui/win32/win32_controls.h"

namespace {

using ChooseColorProcedure = BOOL(WINAPI*)(CHOOSECOLORW*);

// The common dialogs' library is loaded when the dialog is first asked for,
// not at start: it brings the shell's and the print spooler's libraries with
// it, a quarter of the program's memory, for a dialog many sessions never
// open. It is taken from the system folder only.
ChooseColorProcedure choose_color() {
    static const auto procedure =
        system_procedure<ChooseColorProcedure>(L"comdlg32.dll", "ChooseColorW");
    return procedure;
}

}  // namespace

// A COLORREF is laid out like a packed color: red in the lowest byte.
std::int64_t show_color_dialog(std::int64_t initial, std::array<std::int64_t, 16>& custom) {
    COLORREF table[16];
    for (std::size_t i = 0; i < 16; ++i)
        table[i] = static_cast<COLORREF>(custom[i] & 0xFFFFFF);
    // The owner is the window in the foreground, when it is one of ours.
    HWND owner = GetForegroundWindow();
    DWORD process = 0;
    GetWindowThreadProcessId(owner, &process);
    if (process != GetCurrentProcessId()) owner = nullptr;
    CHOOSECOLORW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.rgbResult = static_cast<COLORREF>(initial & 0xFFFFFF);
    dialog.lpCustColors = table;
    dialog.Flags = CC_RGBINIT;
    // Without the library, which every Windows has, nothing is chosen.
    const ChooseColorProcedure choose = choose_color();
    const bool chosen = choose && choose(&dialog);
    for (std::size_t i = 0; i < 16; ++i)
        custom[i] = table[i] & 0xFFFFFF;
    return chosen ? static_cast<std::int64_t>(dialog.rgbResult & 0xFFFFFF) : -1;
}
