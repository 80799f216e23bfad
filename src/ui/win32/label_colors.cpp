// Labels with colors of their own: Win32 asks the parent for them each time
// a label paints (WM_CTLCOLORSTATIC).
#include <vector>

#include "ui/control_ops.h"
#include "ui/win32/win32_controls.h"

namespace {

// One entry per label that has been given a color; the has_ flags tell which colors are set, since
// 0 is a valid COLORREF.
struct LabelColors {
    HWND label;
    bool has_text = false;
    COLORREF text = 0;
    bool has_background = false;
    HBRUSH background = nullptr;
    COLORREF background_color = 0;
};

std::vector<LabelColors> labels;

// Finds the label's entry by linear search and adds an empty one the first time, so a label never
// has two entries.
LabelColors& colors_of(HWND label) {
    for (LabelColors& colors : labels) {
        if (colors.label == label) return colors;
    }
    return labels.emplace_back(LabelColors{label});
}

}  // namespace

// A COLORREF is laid out like a packed color: red in the lowest byte.
void set_control_color(Control control, LabelColor which, std::uint32_t color) {
    LabelColors& colors = colors_of(hwnd_of(control));
    if (which == LABEL_TEXT_COLOR) {
        colors.has_text = true;
        colors.text = color & 0xFFFFFF;
    } else {
        // The previous brush is deleted before a new one replaces it, so each entry holds one
        // brush at most.
        if (colors.background) DeleteObject(colors.background);
        colors.has_background = true;
        colors.background_color = color & 0xFFFFFF;
        colors.background = CreateSolidBrush(colors.background_color);
    }
    InvalidateRect(hwnd_of(control), nullptr, TRUE);
    UpdateWindow(hwnd_of(control));
}

HBRUSH paint_label(HWND label, HDC dc) {
    for (const LabelColors& colors : labels) {
        if (colors.label != label) continue;
        if (colors.has_text) SetTextColor(dc, colors.text);
        if (colors.has_background) {
            SetBkColor(dc, colors.background_color);
            return colors.background;
        }
        // A label with only a text color still paints on the button face.
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return GetSysColorBrush(COLOR_BTNFACE);
    }
    // A null brush makes the window procedure fall back to default handling for labels not listed
    // here.
    return nullptr;
}

void forget_label_colors() {
    for (LabelColors& colors : labels) {
        if (colors.background) DeleteObject(colors.background);
    }
    labels.clear();
}
