// The only ways the program touches its controls. None of them raises an
// event: the handlers rely on their own writes never calling another handler.
#pragma once

#include <cstdint>

#include "ui/controls.h"
#include "ui/text.h"

enum LabelColor { LABEL_TEXT_COLOR, LABEL_BACKGROUND_COLOR };

void set_window_title(Control window, const Text& text);
void set_control_text(Control control, const Text& text);
Text get_control_text(Control control);
// Positions outside the slider's range rest at its nearer end.
void set_slider_position(Control slider, std::int64_t position);
int get_slider_position(Control slider);
void set_control_font(Control control, FontSlot slot);
// `color` is packed: red in bits 0-7, green in 8-15, blue in 16-23.
void set_control_color(Control label, LabelColor which, std::uint32_t color);
// What assistive technologies say of a control beside its name, such as the
// color a swatch shows; nothing on screen changes.
void set_control_description(Control control, const Text& text);
