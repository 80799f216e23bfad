// The two loaded fonts and the default GUI font, made at the window's DPI
// and made again when it changes.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/win32/wide.h"
#include "ui/win32/win32_controls.h"

namespace {

struct FontRequest {
    std::wstring face;
    int points = 0;
    HFONT font = nullptr;
};

std::array<FontRequest, 2> slots;
HFONT gui_font = nullptr;
// Fonts made for the previous DPI, which controls still hold until they are
// given the new ones.
std::vector<HFONT> replaced;

HFONT make_font(const FontRequest& request) {
    // The size in points becomes a character (em) height in pixels, hence
    // the minus sign.
    const int height =
        static_cast<int>(std::lround(request.points * static_cast<double>(window_dpi) / 72.0));
    return CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, request.face.c_str());
}

HFONT make_gui_font() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                                   window_dpi)) {
        return CreateFontIndirectW(&metrics.lfMessageFont);
    }
    return nullptr;
}

void free_font(HFONT& font) {
    if (font) DeleteObject(font);
    font = nullptr;
}

}  // namespace

void load_font(FontSlot slot, const char* face, int points) {
    FontRequest& request = slots[slot];
    free_font(request.font);
    request.face = wide_of(text_from_utf8(face));
    request.points = points;
    request.font = make_font(request);
}

HFONT font_in_slot(FontSlot slot) {
    return slots[slot].font;
}

HFONT default_font() {
    if (!gui_font) gui_font = make_gui_font();
    return gui_font ? gui_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void remake_fonts() {
    for (FontRequest& request : slots) {
        if (request.points == 0) continue;
        if (request.font) replaced.push_back(request.font);
        request.font = make_font(request);
    }
    if (gui_font) replaced.push_back(gui_font);
    gui_font = nullptr;
}

void free_replaced_fonts() {
    for (HFONT& font : replaced)
        free_font(font);
    replaced.clear();
}

void free_fonts() {
    for (FontRequest& request : slots)
        free_font(request.font);
    free_font(gui_font);
    free_replaced_fonts();
}
