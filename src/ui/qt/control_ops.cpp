/*
 * Applies the toolkit-neutral control operations to Qt widgets: each looks up the widget behind a
 * Control handle, then sets or reads its title, text, slider value, font, label colors or
 * accessible description.
 */
#include "ui/control_ops.h"

#include <algorithm>

#include <QColor>

#include "ui/events.h"
#include "ui/qt/qt_controls.h"

void set_window_title(Control window, const Text& text) {
    widget_of(window)->setWindowTitle(QString::fromStdU32String(text));
}

void set_control_text(Control control, const Text& text) {
    const ProgramWrite write;
    field_of(control)->setText(QString::fromStdU32String(text));
}

Text get_control_text(Control control) {
    return field_of(control)->text().toStdU32String();
}

void set_slider_position(Control control, std::int64_t position) {
    const ProgramWrite write;
    QSlider* slider = slider_of(control);
    // Out-of-range positions are pinned to the slider's own range, so 300 on a 0..255 slider
    // becomes 255 and the cast to int cannot overflow.
    slider->setValue(
        static_cast<int>(std::clamp<std::int64_t>(position, slider->minimum(), slider->maximum())));
}

int get_slider_position(Control slider) {
    return slider_of(slider)->value();
}

void set_control_font(Control control, FontSlot slot) {
    widget_of(control)->setFont(fonts[slot]);
}

void set_control_color(Control control, LabelColor which, std::uint32_t color) {
    QLabel* label = label_of(control);
    // Red sits in the low byte, so 0x0000FF gives pure red.
    const QColor rgb(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                     static_cast<int>((color >> 16) & 0xFF));
    QPalette palette = label->palette();
    if (which == LABEL_TEXT_COLOR) {
        palette.setColor(QPalette::WindowText, rgb);
    } else {
        palette.setColor(QPalette::Window, rgb);
        // A QLabel paints no background of its own, so the Window color shows only with auto-fill
        // on.
        label->setAutoFillBackground(true);
    }
    label->setPalette(palette);
}

void set_control_description(Control control, const Text& text) {
    widget_of(control)->setAccessibleDescription(QString::fromStdU32String(text));
}
