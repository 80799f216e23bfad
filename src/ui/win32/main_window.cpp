// main_window and its controls, in Win32's own terms. The layout is given in
// pixels at 96 dots per inch and scaled to the window's DPI, so the window is
// as crisp at 150 % as at 100 %.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "ui/control_ops.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "ui/win32/wide.h"
#include "ui/win32/win32_controls.h"

UINT window_dpi = 96;

namespace {

const wchar_t window_class[] = L"TintoraWindow";
constexpr DWORD window_style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Where each control stands at 96 dpi, to lay it out again at another DPI.
struct Placement {
    Control* control;
    int x, y, width, height;
};

const Placement placements[] = {
    {&preview_canvas, 20, 25, 140, 105},  {&red_slider, 230, 25, 175, 20},
    {&green_slider, 230, 50, 175, 20},    {&blue_slider, 230, 75, 175, 20},
    {&red_field, 190, 25, 35, 20},        {&green_field, 190, 50, 35, 20},
    {&blue_field, 190, 75, 35, 20},       {&hex_field, 200, 105, 80, 20},
    {&palette_button, 295, 105, 110, 25}, {&hex_label, 165, 107, 30, 20},
    {&red_label, 165, 25, 20, 20},        {&green_label, 165, 50, 20, 20},
    {&blue_label, 165, 75, 20, 20},       {&convert_frame, 5, 5, 410, 135},
    {&pick_frame, 420, 5, 145, 135},      {&pick_button, 430, 25, 125, 25},
    {&stop_hint_label, 430, 55, 120, 20}, {&hover_hint_label, 430, 80, 125, 45},
};

const Placement& placement_of(Control* control) {
    for (const Placement& placement : placements) {
        if (placement.control == control) return placement;
    }
    return placements[0];
}

// Every control gets the default GUI font when it is made, as on a dialog.
Control create(Control* handle, const wchar_t* kind, const wchar_t* text, DWORD style,
               DWORD extended = 0) {
    const Placement& at = placement_of(handle);
    HWND control =
        CreateWindowExW(extended, kind, text, WS_CHILD | WS_VISIBLE | style, scaled(at.x),
                        scaled(at.y), scaled(at.width), scaled(at.height), hwnd_of(main_window),
                        nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(default_font()), FALSE);
    *handle = control_of(control);
    return *handle;
}

void create_slider(Control* handle) {
    HWND slider = hwnd_of(
        create(handle, TRACKBAR_CLASSW, L"", WS_TABSTOP | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS));
    SendMessageW(slider, TBM_SETRANGE, FALSE, MAKELPARAM(0, 255));
    SendMessageW(slider, TBM_SETTICFREQ, 1, 0);
    SendMessageW(slider, TBM_SETPOS, TRUE, 0);
}

void create_field(Control* handle, DWORD style) {
    HWND field = hwnd_of(
        create(handle, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL | style, WS_EX_CLIENTEDGE));
    // The program sets no limit of its own; the control's default is 30000.
    SendMessageW(field, EM_SETLIMITTEXT, 0, 0);
}

void create_label(Control* handle, const wchar_t* text) {
    create(handle, L"STATIC", text, SS_LEFT | SS_NOPREFIX);
}

void create_channel_label(Control* handle, const wchar_t* text, std::uint32_t background) {
    create_label(handle, text);
    set_control_color(*handle, LABEL_TEXT_COLOR, 0xFDFDFD);
    set_control_color(*handle, LABEL_BACKGROUND_COLOR, background);
    set_control_font(*handle, FONT_CHANNEL);
}

// Windows' accessibility names an edit after the label just above it in the
// stacking order. Created in the window's order the labels come after every
// field, so each is moved up to just above its own field. A label and its
// field never overlap, and every label stays above the frames, so nothing
// painted changes, and Tab keeps its own order.
void name_fields_by_their_labels() {
    for (const auto& [label, field] : labelled_fields()) {
        HWND above = GetWindow(hwnd_of(field), GW_HWNDPREV);
        SetWindowPos(hwnd_of(label), above ? above : HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

HMENU build_menu_bar() {
    HMENU bar = CreateMenu();
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, menu_command_base + MENU_EXIT, L"Exit");
    AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menu), L"Menu");
    HMENU help = CreatePopupMenu();
    AppendMenuW(help, MF_STRING, menu_command_base + MENU_HELP, L"Help");
    AppendMenuW(help, MF_STRING, menu_command_base + MENU_STOP_PICKING, L"Stop picking");
    AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(help), L"Help");
    return bar;
}

// The outer size that a client area of the given size needs, without a menu.
SIZE outer_size(int width, int height) {
    RECT frame{0, 0, scaled(width), scaled(height)};
    AdjustWindowRectExForDpi(&frame, window_style, FALSE, 0, window_dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

void register_window_class() {
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    kind.lpfnWndProc = main_window_procedure;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.hIcon = LoadIconW(kind.hInstance, MAKEINTRESOURCEW(1));
    kind.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    kind.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    kind.lpszClassName = window_class;
    RegisterClassExW(&kind);
    register_preview_class();
}

}  // namespace

void build_main_window(int x, int y, int width, int height) {
    register_window_class();
    SIZE outer = outer_size(width, height);
    HWND window =
        CreateWindowExW(0, window_class, L"", window_style | WS_CLIPCHILDREN, x, y, outer.cx,
                        outer.cy, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    main_window = control_of(window);
    // The window opens on the primary screen; take that screen's DPI.
    if (const UINT dpi = GetDpiForWindow(window); dpi && dpi != window_dpi) {
        window_dpi = dpi;
        remake_fonts();
        free_replaced_fonts();  // no control is made yet
        outer = outer_size(width, height);
        SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT placed{};
    GetWindowRect(window, &placed);
    const int outer_width = placed.right - placed.left;
    const int outer_height = placed.bottom - placed.top;
    const int screen_width = GetSystemMetrics(SM_CXSCREEN);
    const int screen_height = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(window, nullptr, (screen_width - std::min(outer_width, screen_width)) / 2,
                 (screen_height - std::min(outer_height, screen_height)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    UpdateWindow(window);

    // The menu bar takes its height from the client area; the window keeps
    // its size.
    SetMenu(window, build_menu_bar());

    const Placement& swatch = placement_of(&preview_canvas);
    preview_canvas = control_of(create_preview(window, scaled(swatch.x), scaled(swatch.y),
                                               scaled(swatch.width), scaled(swatch.height)));
    create_slider(&red_slider);
    create_slider(&green_slider);
    create_slider(&blue_slider);
    create_field(&red_field, ES_NUMBER);
    create_field(&green_field, ES_NUMBER);
    create_field(&blue_field, ES_NUMBER);
    for (Control field : {red_field, green_field, blue_field})
        refuse_non_digit_pastes(hwnd_of(field));
    create_field(&hex_field, 0);

    create(&palette_button, L"BUTTON", L"Color Palet", WS_TABSTOP | BS_PUSHBUTTON);
    set_control_font(palette_button, FONT_BUTTON);
    create_label(&hex_label, L"HEX:");
    create_channel_label(&red_label, L"R:", 0x0000FF);
    create_channel_label(&green_label, L"G:", 0x008000);
    create_channel_label(&blue_label, L"B:", 0xFF0000);

    // Created after the controls they enclose, the frames lie beneath them.
    create(&convert_frame, L"BUTTON", L"RGB to HEX and back", BS_GROUPBOX);
    create(&pick_frame, L"BUTTON", L"Pick color from desktop", BS_GROUPBOX);

    create(&pick_button, L"BUTTON", L"Start Picking", WS_TABSTOP | BS_PUSHBUTTON);
    create_label(&stop_hint_label, L"Press S key to stop");
    create_label(&hover_hint_label, L"When picking, only hover, dont click anywhere");
    set_control_color(hover_hint_label, LABEL_TEXT_COLOR, 0x000080);
    name_fields_by_their_labels();
}

void lay_out_controls() {
    for (const Placement& at : placements) {
        if (!*at.control) continue;
        SetWindowPos(hwnd_of(*at.control), nullptr, scaled(at.x), scaled(at.y), scaled(at.width),
                     scaled(at.height), SWP_NOZORDER | SWP_NOACTIVATE);
        HFONT font = default_font();
        if (*at.control == palette_button) font = font_in_slot(FONT_BUTTON);
        if (*at.control == red_label || *at.control == green_label || *at.control == blue_label) {
            font = font_in_slot(FONT_CHANNEL);
        }
        if (*at.control != preview_canvas) {
            SendMessageW(hwnd_of(*at.control), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        }
    }
    const Placement& swatch = placement_of(&preview_canvas);
    resize_preview(scaled(swatch.width), scaled(swatch.height));
}

void destroy_main_window() {
    if (main_window) DestroyWindow(hwnd_of(main_window));
    forget_controls();
    forget_label_colors();
    free_preview();
    free_fonts();
    UnregisterClassW(window_class, GetModuleHandleW(nullptr));
}
