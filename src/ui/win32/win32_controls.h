// Inside the Win32 front end a control handle is the control's HWND.
#pragma once

#include <windows.h>

#include "ui/controls.h"

inline HWND hwnd_of(Control control) {
    return reinterpret_cast<HWND>(control);
}
inline Control control_of(HWND window) {
    return reinterpret_cast<Control>(window);
}

// Menu and accelerator commands are numbered from here, clear of the ids
// the system gives its own commands (IDOK is 1).
constexpr UINT menu_command_base = 100;

// The window's dots per inch; every figure of the layout is given at 96.
extern UINT window_dpi;
inline int scaled(int value) {
    return MulDiv(value, static_cast<int>(window_dpi), 96);
}

// main_window's window procedure turns notifications into events (events.cpp).
LRESULT CALLBACK main_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Label colors, painted on WM_CTLCOLORSTATIC (label_colors.cpp). Null when
// the label has no colors of its own.
HBRUSH paint_label(HWND label, HDC dc);
void forget_label_colors();

// Fonts at the window's DPI (fonts.cpp).
HFONT font_in_slot(FontSlot slot);
// The system's default GUI font: the message font.
HFONT default_font();
// Makes every font anew at window_dpi. The old ones stay until
// free_replaced_fonts, once no control holds them.
void remake_fonts();
void free_replaced_fonts();
void free_fonts();

// The swatch control (preview.cpp).
void register_preview_class();
HWND create_preview(HWND parent, int x, int y, int width, int height);
void resize_preview(int width, int height);
void free_preview();

// Channel fields refuse a paste that is not all digits (digits_edit.cpp).
void refuse_non_digit_pastes(HWND field);

// The window and its controls at window_dpi (main_window.cpp).
void lay_out_controls();
