// The system color dialog shows the program's custom colors, and what the
// user adds to them lasts the run.
#include <windows.h>

#include <colordlg.h>

#include <algorithm>

#include "color/channel_handlers.h"
#include "color/palette.h"
#include "color/text_rules.h"
#include "support/app_fixture.h"
#include "ui/win32/win32_controls.h"

namespace {

using Win32ColorDialog = AppTest;

HWND color_dialog() {
    return GetActiveWindow();
}

// The color of custom color box `index` (0 to 15), as the dialog draws it:
// two rows of eight in the area of its COLOR_CUSTOM1 control.
Rgb custom_box(HWND dialog, int index) {
    RECT area{};
    GetWindowRect(GetDlgItem(dialog, COLOR_CUSTOM1), &area);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
    const int x = area.left + (2 * (index % 8) + 1) * (area.right - area.left) / 16;
    const int y = area.top + (2 * (index / 8) + 1) * (area.bottom - area.top) / 4;
    HDC dc = GetDC(dialog);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(dialog, dc);
    return rgb_of(pixel);
}

TEST_F(Win32ColorDialog, ShowsTheCurrentColorFirstAndTheProgramsCustomColors) {
    custom_colors.fill(0);
    custom_colors[3] = 0x3264C8;
    apply_hex_text(hex_form(40, 50, 60));
    Modal seen;
    Rgb first{}, fourth{}, fifth{};
    answer_next_modal(seen, false, {}, [&] {
        HWND dialog = color_dialog();
        // Until the dialog is on screen, what is read is what lies under it.
        const auto deadline = GetTickCount64() + 20000;
        while (custom_box(dialog, 0) != Rgb{40, 50, 60} && GetTickCount64() < deadline) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            Sleep(20);
        }
        first = custom_box(dialog, 0);
        fourth = custom_box(dialog, 3);
        fifth = custom_box(dialog, 4);
    });
    choose_from_palette();
    ASSERT_TRUE(seen.color_dialog);
    EXPECT_EQ(seen.color, 0x3C3228);
    EXPECT_EQ(first, (Rgb{40, 50, 60}));
    EXPECT_EQ(fourth, (Rgb{200, 100, 50}));
    EXPECT_EQ(fifth, (Rgb{0, 0, 0}));
}

TEST_F(Win32ColorDialog, AColorTheUserAddsLastsTheRun) {
    custom_colors.fill(0);
    Modal seen;
    answer_next_modal(seen, false, {}, [] {
        HWND dialog = color_dialog();
        // "Define Custom Colors >>", a color, then "Add to Custom Colors".
        SendMessageW(dialog, WM_COMMAND, COLOR_MIX, 0);
        SetDlgItemInt(dialog, COLOR_RED, 200, FALSE);
        SetDlgItemInt(dialog, COLOR_GREEN, 100, FALSE);
        SetDlgItemInt(dialog, COLOR_BLUE, 50, FALSE);
        SendMessageW(dialog, WM_COMMAND, COLOR_ADD, 0);
    });
    choose_from_palette();
    EXPECT_NE(std::find(custom_colors.begin(), custom_colors.end(), 0x3264C8), custom_colors.end());
}

}  // namespace
