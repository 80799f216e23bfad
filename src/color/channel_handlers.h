// Keep the sliders, the channel fields, the hex field and the preview in step.
// Each handler reads the control the user touched, stores the color and
// writes every other control itself: program writes raise no events, so no
// handler ever sets off another.
#pragma once

#include <cstdint>

#include "ui/text.h"

void on_red_slider();
void on_green_slider();
void on_blue_slider();
void on_red_field();
void on_green_field();
void on_blue_field();
void on_hex_field();
void choose_from_palette();

void show_hex(std::int64_t red, std::int64_t green, std::int64_t blue);

// Writes a color into the channel fields, then the sliders, then the hex
// field: how a color from the dialog or from picking reaches the controls.
void show_in_controls(std::int64_t red, std::int64_t green, std::int64_t blue);
void apply_hex_text(const Text& text);

// Resets each channel field whose digits denote 256 or more to "255".
void clamp_channel_fields();
