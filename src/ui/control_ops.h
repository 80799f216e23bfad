// The only ways the program touches its controls. None of them raises an
// event: the handlers rely on their own writes never calling another handler.
#pragma once

#include <cstdint>

#include "color/text.h"
#include "ui/controls.h"

class QColor;

enum LabelColor { LABEL_TEXT_COLOR, LABEL_BACKGROUND_COLOR };

void set_window_title(QWidget* window, const Text& text);
void set_control_text(QLineEdit* control, const Text& text);
Text get_control_text(const QLineEdit* control);
void set_slider_position(QSlider* slider, std::int64_t position);
int get_slider_position(const QSlider* slider);
void set_control_font(QWidget* control, FontSlot slot);
void set_control_color(QLabel* label, LabelColor which, const QColor& color);
