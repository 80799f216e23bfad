/*
 * Defines the window's and controls' handles, each null until built, and lets them be emptied at
 * once or walked as label-and-field pairs.
 */
#include "ui/controls.h"

#include <initializer_list>

Control main_window = nullptr;
Control preview_canvas = nullptr;
Control red_slider = nullptr;
Control green_slider = nullptr;
Control blue_slider = nullptr;
Control red_field = nullptr;
Control green_field = nullptr;
Control blue_field = nullptr;
Control hex_field = nullptr;
Control palette_button = nullptr;
Control hex_label = nullptr;
Control red_label = nullptr;
Control green_label = nullptr;
Control blue_label = nullptr;
Control convert_frame = nullptr;
Control pick_frame = nullptr;
Control pick_button = nullptr;
Control stop_hint_label = nullptr;
Control hover_hint_label = nullptr;

void forget_controls() {
    // Taking addresses lets the loop null the globals themselves; a handle left off this list
    // would keep pointing at a destroyed control.
    for (Control* handle : {&main_window, &preview_canvas, &red_slider, &green_slider, &blue_slider,
                            &red_field, &green_field, &blue_field, &hex_field, &palette_button,
                            &hex_label, &red_label, &green_label, &blue_label, &convert_frame,
                            &pick_frame, &pick_button, &stop_hint_label, &hover_hint_label}) {
        *handle = nullptr;
    }
}

// Pairs go red, green, blue, hex, holding the handles' current values.
std::array<LabelledField, 4> labelled_fields() {
    return {{{red_label, red_field},
             {green_label, green_field},
             {blue_label, blue_field},
             {hex_label, hex_field}}};
}
