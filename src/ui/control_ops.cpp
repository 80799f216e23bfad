/*
 * Thin wrappers that move text, slider positions, fonts and label colors between the program's
 * UTF-32 Text and Qt widgets. The setters that change a control's value hold a ProgramWrite while
 * they write.
 */
#include "ui/control_ops.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "ui/events.h"

void set_window_title(QWidget* window, const Text& text) {
    window->setWindowTitle(QString::fromStdU32String(text));
}

void set_control_text(QLineEdit* control, const Text& text) {
    const ProgramWrite write;
    control->setText(QString::fromStdU32String(text));
}

Text get_control_text(const QLineEdit* control) {
    return control->text().toStdU32String();
}

void set_slider_position(QSlider* slider, std::int64_t position) {
    const ProgramWrite write;
    // The position is clamped while still 64-bit, before the cast to int. On a slider from 0 to
    // 100, a position of 250 becomes 100 and -5 becomes 0.
    slider->setValue(
        static_cast<int>(std::clamp<std::int64_t>(position, slider->minimum(), slider->maximum())));
}

int get_slider_position(const QSlider* slider) {
    return slider->value();
}

void set_control_font(QWidget* control, FontSlot slot) {
    control->setFont(fonts[slot]);
}

void set_control_color(QLabel* label, LabelColor which, const QColor& color) {
    QPalette palette = label->palette();
    if (which == LABEL_TEXT_COLOR) {
        palette.setColor(QPalette::WindowText, color);
    } else {
        palette.setColor(QPalette::Window, color);
        // Qt paints a label's Window color only when the label fills its own background.
        label->setAutoFillBackground(true);
    }
    label->setPalette(palette);
}
