// Win32's own window and controls: frame, menu, classes, styles, places,
// fonts, colors, focus order and the channel fields' input rules.
#include <windows.h>

#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "ui/control_ops.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "ui/toolkit.h"
#include "ui/win32/wide.h"
#include "ui/win32/win32_controls.h"

namespace {

using MainWindow = AppTest;

HWND window() {
    return hwnd_of(main_window);
}

// The buffer holds 63 characters plus the terminator; any longer class name is cut short.
std::wstring class_of(HWND control) {
    wchar_t name[64] = {};
    GetClassNameW(control, name, 64);
    return name;
}

// Reads the window text as wide characters and returns it as UTF-8; anything past 255 characters
// is cut off.
std::string title_of(HWND control) {
    wchar_t text[256] = {};
    GetWindowTextW(control, text, 256);
    return text_to_utf8(text_of_wide(text));
}

RECT place_in_client(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    // GetWindowRect gives screen coordinates. Because a RECT is two POINTs, mapping two points
    // from the desktop (nullptr) into the main window moves both corners into client coordinates.
    MapWindowPoints(nullptr, window(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

LONG style_of(Control control) {
    return GetWindowLongW(hwnd_of(control), GWL_STYLE);
}

TEST_F(MainWindow, HasAFixedSizeWithAMinimizeBoxAndNoMaximizeBox) {
    const LONG style = style_of(main_window);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    // The outer size is the one a 575 x 170 client area without a menu needs.
    RECT expected{0, 0, scaled(575), scaled(170)};
    // The menu flag is FALSE, so no menu bar height is added; the bar's height has to come out of
    // the 575 x 170 client area instead, which the next test checks.
    AdjustWindowRectExForDpi(&expected, style & ~WS_CLIPCHILDREN, FALSE, 0, window_dpi);
    RECT outer{};
    GetWindowRect(window(), &outer);
    EXPECT_EQ(outer.right - outer.left, expected.right - expected.left);
    EXPECT_EQ(outer.bottom - outer.top, expected.bottom - expected.top);
}

TEST_F(MainWindow, TheMenuBarTakesItsHeightFromTheClientArea) {
    RECT client{};
    GetClientRect(window(), &client);
    // The width is untouched by the menu bar, while the height falls short of 170 by the height of
    // the bar.
    EXPECT_EQ(client.right, scaled(575));
    EXPECT_LT(client.bottom, scaled(170));
    // The lowest control edge, the bottom of the frames, stays inside.
    EXPECT_GE(client.bottom, scaled(140));
}

TEST_F(MainWindow, MenuBarHoldsThreePlainItems) {
    HMENU bar = GetMenu(window());
    ASSERT_NE(bar, nullptr);
    // Two menus sit on the bar; together their submenus hold three items (one plus two).
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    const auto text = [](HMENU menu, UINT position) {
        wchar_t label[64] = {};
        GetMenuStringW(menu, position, label, 64, MF_BYPOSITION);
        return text_to_utf8(text_of_wide(label));
    };
    EXPECT_EQ(text(bar, 0), "Menu");
    EXPECT_EQ(text(bar, 1), "Help");
    HMENU first = GetSubMenu(bar, 0);
    HMENU second = GetSubMenu(bar, 1);
    ASSERT_EQ(GetMenuItemCount(first), 1);
    ASSERT_EQ(GetMenuItemCount(second), 2);
    EXPECT_EQ(text(first, 0), "Exit");
    EXPECT_EQ(text(second, 0), "Help");
    EXPECT_EQ(text(second, 1), "Stop picking");
    // Each of the three commands must be a plain string item, neither a separator nor a checked
    // item.
    for (const auto& [menu, position] : {std::pair{first, 0}, {second, 0}, {second, 1}}) {
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_STATE;
        GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &item);
        EXPECT_EQ(item.fType, MFT_STRING);
        EXPECT_FALSE(item.fState & MFS_CHECKED);
    }
}

// Which font a control is given.
enum class Font { none, button, channel, message };

// Every control as a fresh start makes it: its place at 96 dpi, class,
// text and font.
struct Expected {
    // Prefixes the control's lines and failure messages.
    const char* name;
    Control* control;
    // Left, top, right and bottom in the main window's client coordinates at 96 dpi; fresh_layout
    // scales them to other DPIs.
    RECT place;
    // The window class, compared without regard to case.
    const wchar_t* kind;
    // The window text the control is expected to show.
    const char* text;
    Font font;
};

// Listed in the order the layout lines come out, which differs from the stacking order tested
// further down.
const Expected controls[] = {
    {"preview",
     &preview_canvas,
     {20, 25, 160, 130},
     L"TintoraSwatch",
     "#000000, red 0, green 0, blue 0",
     Font::none},
    {"red slider", &red_slider, {230, 25, 405, 45}, TRACKBAR_CLASSW, "", Font::none},
    {"green slider", &green_slider, {230, 50, 405, 70}, TRACKBAR_CLASSW, "", Font::none},
    {"blue slider", &blue_slider, {230, 75, 405, 95}, TRACKBAR_CLASSW, "", Font::none},
    {"red field", &red_field, {190, 25, 225, 45}, L"Edit", "0", Font::message},
    {"green field", &green_field, {190, 50, 225, 70}, L"Edit", "0", Font::message},
    {"blue field", &blue_field, {190, 75, 225, 95}, L"Edit", "0", Font::message},
    {"hex field", &hex_field, {200, 105, 280, 125}, L"Edit", "", Font::message},
    {"palette", &palette_button, {295, 105, 405, 130}, L"Button", "Color Palet", Font::button},
    {"hex label", &hex_label, {165, 107, 195, 127}, L"Static", "HEX:", Font::message},
    {"red label", &red_label, {165, 25, 185, 45}, L"Static", "R:", Font::channel},
    {"green label", &green_label, {165, 50, 185, 70}, L"Static", "G:", Font::channel},
    {"blue label", &blue_label, {165, 75, 185, 95}, L"Static", "B:", Font::channel},
    {"convert frame",
     &convert_frame,
     {5, 5, 415, 140},
     L"Button",
     "RGB to HEX and back",
     Font::message},
    {"pick frame",
     &pick_frame,
     {420, 5, 565, 140},
     L"Button",
     "Pick color from desktop",
     Font::message},
    {"pick button", &pick_button, {430, 25, 555, 50}, L"Button", "Start Picking", Font::message},
    {"stop hint",
     &stop_hint_label,
     {430, 55, 550, 75},
     L"Static",
     "Press S key to stop",
     Font::message},
    {"hover hint",
     &hover_hint_label,
     {430, 80, 555, 125},
     L"Static",
     "When picking, only hover, dont click anywhere",
     Font::message},
};

LOGFONTW font_of(Control control) {
    LOGFONTW font{};
    // WM_GETFONT returns the control's HFONT, and GetObjectW fills in its LOGFONT description,
    // which holds the face name and height.
    auto handle = reinterpret_cast<HFONT>(SendMessageW(hwnd_of(control), WM_GETFONT, 0, 0));
    GetObjectW(handle, sizeof font, &font);
    return font;
}

std::string font_text(const wchar_t* face, LONG height) {
    return " font " + text_to_utf8(text_of_wide(face)) + " " + std::to_string(height);
}

std::string place_text(const RECT& place) {
    return " at " + std::to_string(place.left) + "," + std::to_string(place.top) + " to " +
           std::to_string(place.right) + "," + std::to_string(place.bottom);
}

// The window's size and each control's place and font at `dpi`, as a fresh
// start at that DPI lays them out, one line each.
std::vector<std::string> fresh_layout(UINT dpi) {
    // MulDiv rounds to the nearest value: at 144 dpi, 575 becomes 862.5, which rounds to 863.
    const auto at = [dpi](LONG value) { return MulDiv(value, static_cast<int>(dpi), 96); };
    RECT outer{0, 0, at(575), at(170)};
    AdjustWindowRectExForDpi(&outer, style_of(main_window) & ~WS_CLIPCHILDREN, FALSE, 0, dpi);
    std::vector<std::string> lines = {
        "window " + std::to_string(outer.right - outer.left) + "x" +
            std::to_string(outer.bottom - outer.top) + ", inner width " + std::to_string(at(575)),
        "swatch image " + std::to_string(at(140)) + "x" + std::to_string(at(105))};
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    // The message font that Windows would pick at this DPI, which the controls marked message are
    // expected to carry.
    SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
    for (const Expected& c : controls) {
        // Each position and each size is scaled on its own.
        const LONG left = at(c.place.left), top = at(c.place.top);
        // The palette button at 144 dpi has top 105 * 1.5 = 157.5, which rounds to 158, and height
        // 25 * 1.5 = 37.5, which rounds to 38. Its bottom is therefore 196, whereas scaling the
        // bottom edge of 130 directly would give 195.
        std::string line = c.name + place_text({left, top, left + at(c.place.right - c.place.left),
                                                top + at(c.place.bottom - c.place.top)});
        // A negative LOGFONT height asks for the character height in pixels: 9 points at 96 dpi is
        // -12.
        if (c.font == Font::button) line += font_text(L"Arial", -MulDiv(9, dpi, 72));
        if (c.font == Font::channel) line += font_text(L"Arial Black", -MulDiv(10, dpi, 72));
        if (c.font == Font::message) {
            line += font_text(metrics.lfMessageFont.lfFaceName, metrics.lfMessageFont.lfHeight);
        }
        lines.push_back(line);
    }
    return lines;
}

// The same, as the window stands now.
std::vector<std::string> layout_now() {
    RECT outer{}, inner{};
    GetWindowRect(window(), &outer);
    GetClientRect(window(), &inner);
    // When no preview image is available, the line says missing rather than giving a size.
    const std::optional<PreviewImage> image = begin_preview_drawing();
    std::vector<std::string> lines = {
        "window " + std::to_string(outer.right - outer.left) + "x" +
            std::to_string(outer.bottom - outer.top) + ", inner width " +
            std::to_string(inner.right),
        "swatch image " + (image
                               ? std::to_string(image->width) + "x" + std::to_string(image->height)
                               : std::string("missing"))};
    for (const Expected& c : controls) {
        std::string line = c.name + place_text(place_in_client(hwnd_of(*c.control)));
        // The layout lines include the font only for controls whose font is checked; fresh_layout
        // follows the same rule.
        if (c.font != Font::none) {
            const LOGFONTW font = font_of(*c.control);
            line += font_text(font.lfFaceName, font.lfHeight);
        }
        lines.push_back(line);
    }
    return lines;
}

TEST_F(MainWindow, EveryControlStandsWhereItBelongs) {
    for (const Expected& c : controls) {
        HWND control = hwnd_of(*c.control);
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(GetParent(control), window()) << c.name;
        EXPECT_EQ(CompareStringOrdinal(class_of(control).c_str(), -1, c.kind, -1, TRUE), CSTR_EQUAL)
            << c.name;
        EXPECT_EQ(title_of(control), c.text) << c.name;
        EXPECT_TRUE(IsWindowVisible(control)) << c.name;
    }
    // Comparing the two layouts as lists of lines makes a mismatch show which control and which
    // value differ.
    EXPECT_EQ(layout_now(), fresh_layout(window_dpi));
    // A group box is a Button window, so its class alone cannot tell it apart from the pick
    // button; the button type bits can.
    EXPECT_EQ(style_of(convert_frame) & BS_TYPEMASK, BS_GROUPBOX);
    EXPECT_EQ(style_of(pick_button) & BS_TYPEMASK, BS_PUSHBUTTON);
}

// Screen readers name a field after the label just above it in the stacking
// order; the frames lie beneath every control they enclose.
TEST_F(MainWindow, EachFieldLiesJustBelowItsLabelAndTheFramesBeneathTheirControls) {
    const std::vector<Control> stacking = {
        preview_canvas, red_slider,      green_slider,    blue_slider,   red_label,
        red_field,      green_label,     green_field,     blue_label,    blue_field,
        hex_label,      hex_field,       palette_button,  convert_frame, pick_frame,
        pick_button,    stop_hint_label, hover_hint_label};
    std::vector<Control> children;
    // GW_CHILD returns the topmost child, and each GW_HWNDNEXT step moves one window lower, so the
    // list comes out in stacking order from the top down.
    for (HWND child = GetWindow(window(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(control_of(child));
    EXPECT_EQ(children, stacking);
}

TEST_F(MainWindow, SlidersAndFieldsAreSetUpAsSpecified) {
    for (Control slider : {red_slider, green_slider, blue_slider}) {
        HWND control = hwnd_of(slider);
        EXPECT_EQ(SendMessageW(control, TBM_GETRANGEMIN, 0, 0), 0);
        EXPECT_EQ(SendMessageW(control, TBM_GETRANGEMAX, 0, 0), 255);
        EXPECT_EQ(SendMessageW(control, TBM_GETPOS, 0, 0), 0);
        // A tick at every value, below the track.
        EXPECT_EQ(SendMessageW(control, TBM_GETNUMTICS, 0, 0), 256);
        EXPECT_TRUE(style_of(slider) & TBS_AUTOTICKS);
        EXPECT_FALSE(style_of(slider) & (TBS_VERT | TBS_TOP | TBS_BOTH | TBS_NOTICKS));
    }
    for (Control field : {red_field, green_field, blue_field, hex_field}) {
        EXPECT_TRUE(GetWindowLongW(hwnd_of(field), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        EXPECT_TRUE(style_of(field) & ES_AUTOHSCROLL);
        EXPECT_FALSE(style_of(field) & ES_MULTILINE);
        // A limit of at least 0x7FFFFFFE shows that the fields are not held to the edit control's
        // smaller default limit.
        EXPECT_GE(SendMessageW(hwnd_of(field), EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
        // Only the three channel fields refuse non-digit typing; the hex field takes any
        // character.
        EXPECT_EQ(static_cast<bool>(style_of(field) & ES_NUMBER), field != hex_field);
    }
    for (Control focusable : {red_slider, green_slider, blue_slider, red_field, green_field,
                              blue_field, hex_field, palette_button, pick_button}) {
        EXPECT_TRUE(style_of(focusable) & WS_TABSTOP);
    }
    for (Control quiet : {preview_canvas, hex_label, red_label, convert_frame, pick_frame,
                          stop_hint_label, hover_hint_label}) {
        EXPECT_FALSE(style_of(quiet) & WS_TABSTOP);
    }
}

TEST_F(MainWindow, FontsAreLoadedByNameWithTheirHeightsAtTheWindowsDpi) {
    const LOGFONTW button = font_of(palette_button);
    EXPECT_EQ(std::wstring(button.lfFaceName), L"Arial");
    EXPECT_EQ(button.lfHeight, -MulDiv(9, static_cast<int>(window_dpi), 72));
    EXPECT_EQ(button.lfWeight, FW_NORMAL);
    for (Control label : {red_label, green_label, blue_label}) {
        const LOGFONTW channel = font_of(label);
        EXPECT_EQ(std::wstring(channel.lfFaceName), L"Arial Black");
        EXPECT_EQ(channel.lfHeight, -MulDiv(10, static_cast<int>(window_dpi), 72));
        EXPECT_FALSE(channel.lfItalic || channel.lfUnderline || channel.lfStrikeOut);
    }
    // At 96 dpi, 9 points is 9 * 96 / 72 = 12 pixels, and 10 points is 13.33, which rounds to 13.
    if (window_dpi == 96) {
        EXPECT_EQ(button.lfHeight, -12);
        EXPECT_EQ(font_of(red_label).lfHeight, -13);
    }
    // Everything else keeps the default GUI font.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, window_dpi);
    for (Control control : {pick_button, hex_label, hex_field, hover_hint_label}) {
        EXPECT_EQ(std::wstring(font_of(control).lfFaceName),
                  std::wstring(metrics.lfMessageFont.lfFaceName));
    }
}

Rgb pixel_of(Control control, int x, int y) {
    // The coordinates are in the control's own client area, because the DC belongs to the control
    // and not to the main window.
    HDC dc = GetDC(hwnd_of(control));
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(hwnd_of(control), dc);
    return rgb_of(pixel);
}

TEST_F(MainWindow, ChannelLabelsArePaintedInTheirColors) {
    const struct {
        Control label;
        Rgb background;
    } channels[] = {
        {red_label, {255, 0, 0}}, {green_label, {0, 128, 0}}, {blue_label, {0, 0, 255}}};
    for (const auto& c : channels) {
        // A corner of the label, away from its letter, shows the background.
        EXPECT_EQ(pixel_of(c.label, scaled(20) - 1, scaled(20) - 1), c.background);
    }
    // The hover hint keeps the window's background.
    EXPECT_EQ(pixel_of(hover_hint_label, scaled(125) - 1, scaled(45) - 1),
              rgb_of(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(MainWindow, StartsInItsStartState) {
    EXPECT_EQ(title_of(window()), "Tintora - V1.1 - https://tintora.example");
    EXPECT_EQ(text_of(red_field), "0");
    EXPECT_EQ(text_of(green_field), "0");
    EXPECT_EQ(text_of(blue_field), "0");
    EXPECT_EQ(text_of(hex_field), "");
    EXPECT_TRUE(swatch_is(Rgb{0, 0, 0}));
    HWND focus = GetFocus();
    // At start nothing may hold focus apart from the main window itself.
    EXPECT_TRUE(focus == nullptr || focus == window());
}

void press_tab(bool shift) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    // With nothing focused, Tab goes to the main window, so the dialog-style navigation can choose
    // the first control.
    HWND target = GetFocus() ? GetFocus() : window();
    PostMessageW(target, WM_KEYDOWN, VK_TAB, 1);
    run_passes_until_idle();
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

TEST_F(MainWindow, TabVisitsTheControlsInCreationOrder) {
    const std::vector<Control> order = {red_slider, green_slider,   blue_slider,
                                        red_field,  green_field,    blue_field,
                                        hex_field,  palette_button, pick_button};
    // One lap more than the list is long, so the last Tab wraps from pick_button back to
    // red_slider (lap 9 gives order[0]).
    for (std::size_t lap = 0; lap < order.size() + 1; ++lap) {
        press_tab(false);
        EXPECT_EQ(control_of(GetFocus()), order[lap % order.size()]) << "Tab " << lap + 1;
    }
    // Back from red_slider to pick_button, then down the list.
    for (std::size_t lap = 0; lap < order.size(); ++lap) {
        press_tab(true);
        // With nine controls, lap 0 gives (17 % 9) = 8, pick_button, and lap 1 gives 7,
        // palette_button, so each Shift+Tab steps back one place.
        EXPECT_EQ(control_of(GetFocus()), order[(2 * order.size() - 1 - lap) % order.size()])
            << "Shift+Tab " << lap + 1;
    }
}

TEST_F(MainWindow, ShiftTabWithNoFocusGoesToPickButton) {
    SetFocus(window());
    press_tab(true);
    EXPECT_EQ(control_of(GetFocus()), pick_button);
}

POINT centre_of(Control control) {
    const RECT place = place_in_client(hwnd_of(control));
    // The midpoint uses integer division and rounds down.
    return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
}

// The controls of the conversion group lie above their frame; a group box
// lets the mouse through to whatever lies under it, so every control gets
// the clicks on it.
TEST_F(MainWindow, FramesAreNeverInTheWayOfTheControlsTheyEnclose) {
    // The label is looked up with ChildWindowFromPointEx, which goes by the child's rectangle and
    // stacking order rather than by hit-testing the point.
    EXPECT_EQ(control_of(ChildWindowFromPointEx(window(), centre_of(red_label), 0)), red_label);
    for (Control control : {red_slider, red_field, hex_field, palette_button, pick_button}) {
        POINT centre = centre_of(control);
        // WindowFromPoint takes screen coordinates, so the centre is first moved out of the client
        // area.
        ClientToScreen(window(), &centre);
        HWND found = WindowFromPoint(centre);
        EXPECT_EQ(control_of(found), control) << title_of(hwnd_of(control)) << " under "
                                              << text_to_utf8(text_of_wide(class_of(found)));
    }
}

TEST_F(MainWindow, ChannelFieldsTakeOnlyDigitsFromTheKeyboard) {
    give_focus(red_field);
    run_passes_until_idle();
    set_control_text(red_field, U"");
    // Letters, the minus sign, space and the dot are all refused, leaving only the digits.
    type_slowly(red_field, "1a2-3 .");
    EXPECT_EQ(text_of(red_field), "123");
    give_focus(hex_field);
    run_passes_until_idle();
    set_control_text(hex_field, U"");
    type_slowly(hex_field, "#aZ 9");
    // Without ES_NUMBER, the hex field keeps every character it is sent, case included.
    EXPECT_EQ(text_of(hex_field), "#aZ 9");
}

void put_on_clipboard(const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(window()));
    EmptyClipboard();
    // Room for the text plus its terminator, since the clipboard expects NUL-terminated text.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* chars = static_cast<wchar_t*>(GlobalLock(memory));
    // Copies the terminator along with the text.
    std::copy(text.c_str(), text.c_str() + text.size() + 1, chars);
    GlobalUnlock(memory);
    // Once SetClipboardData succeeds, the clipboard owns the memory, so it is not freed here.
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

TEST_F(MainWindow, ChannelFieldPasteIsTakenWholeOrRefused) {
    const struct {
        const wchar_t* clipboard;
        const char* result;
    } cases[] = {
        {L"42", "1422"}, {L" 42\r\n", "1422"}, {L"4 2", "12"},    {L"12a3", "12"},
        {L"-5", "12"},   {L"\u0663", "12"},    {L"\t\r\n", "12"}, {L"0007", "100072"},
    };
    for (const auto& c : cases) {
        give_focus(red_field);
        set_control_text(red_field, U"12");
        // Places the caret after the first character with no selection, so an accepted paste
        // inserts text rather than replacing it.
        SendMessageW(hwnd_of(red_field), EM_SETSEL, 1, 1);
        put_on_clipboard(c.clipboard);
        SendMessageW(hwnd_of(red_field), WM_PASTE, 0, 0);
        EXPECT_EQ(text_of(red_field), c.result) << text_to_utf8(text_of_wide(c.clipboard));
    }
}

// Whether every pixel of the swatch's image is `word` (0xFFRRGGBB).
bool image_is(std::uint32_t word) {
    const std::optional<PreviewImage> image = begin_preview_drawing();
    if (!image) return false;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            // The stride is counted in pixels per row and can exceed the width, so rows are
            // indexed by stride and not by width.
            if (image->pixels[y * image->stride + x] != word) return false;
        }
    }
    return true;
}

// Moved to a monitor of another scale, the window lays itself out as a
// fresh start there would: Windows suggests the new outer rectangle, and
// every control, both loaded fonts and the default font follow. Wine keeps
// its menu bar at the system's DPI, so the inner height is not compared.
TEST_F(MainWindow, ADpiChangeLaysTheWindowOutAsAFreshStartAtThatDpi) {
    give_focus(hex_field);
    type_slowly(hex_field, "1A2B3C");
    // The hex digits 1A, 2B and 3C are 26, 43 and 60, so the typed text has already set the
    // swatch.
    ASSERT_TRUE(swatch_is({26, 43, 60}));
    const UINT start = window_dpi;
    std::vector<UINT> moves;
    // The other two scales are visited first and the starting scale last: a start at 144 gives 96,
    // 192, 144.
    for (UINT dpi : {96u, 144u, 192u}) {
        if (dpi != start) moves.push_back(dpi);
    }
    moves.push_back(start);
    for (UINT dpi : moves) {
        RECT outer{}, suggested{};
        GetWindowRect(window(), &outer);
        suggested = {0, 0, MulDiv(575, static_cast<int>(dpi), 96),
                     MulDiv(170, static_cast<int>(dpi), 96)};
        AdjustWindowRectExForDpi(&suggested, style_of(main_window) & ~WS_CLIPCHILDREN, FALSE, 0,
                                 dpi);
        // Keeps the window's current top-left corner and resizes it around that corner, as a
        // suggestion from Windows would.
        OffsetRect(&suggested, outer.left - suggested.left, outer.top - suggested.top);
        // Like the message Windows sends, this one carries the new DPI in both words of wParam and
        // points lParam at the suggested outer rectangle.
        SendMessageW(window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        run_passes_until_idle();
        // The window's recorded DPI has to follow the message for later scaling to use the new
        // scale.
        EXPECT_EQ(window_dpi, dpi);
        EXPECT_EQ(layout_now(), fresh_layout(dpi)) << "from " << start << " to " << dpi << " dpi";
        RECT now{};
        GetWindowRect(window(), &now);
        EXPECT_EQ(now.left, suggested.left);
        EXPECT_EQ(now.top, suggested.top);
        // The swatch keeps its color and its description at its new size.
        // (Its image, not the screen: Wine keeps the frame and the menu bar
        // at the system's DPI, so below it the window's inner area is too
        // short for the whole swatch.)
        EXPECT_TRUE(image_is(0xFF1A2B3Cu)) << dpi << " dpi";
        // The preview's window text still describes the same color after the move.
        EXPECT_EQ(title_of(hwnd_of(preview_canvas)), "#1A2B3C, red 26, green 43, blue 60");
    }
}

}  // namespace
