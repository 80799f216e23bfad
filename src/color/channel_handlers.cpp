/*
 * Handlers that keep the shared red, green and blue in step with the controls. A slider or channel
 * field sets its own channel from parse_number, repaints the swatch with refresh_preview and then
 * rewrites the hex field. Hex text goes through apply_hex_text, which writes all three fields, the
 * stored color and the sliders. A color from the dialog is unpacked and then handed to
 * show_in_controls.
 */
#include "color/channel_handlers.h"

#include "color/color_state.h"
#include "color/pack_color.h"
#include "color/palette.h"
#include "color/preview.h"
#include "color/text_rules.h"
#include "ui/control_ops.h"

namespace {

// The channel is read back from the field text just written, so the stored value is exactly what
// the field shows.
void on_slider(Control slider, Control field, std::int64_t& channel) {
    const int position = get_slider_position(slider);
    set_control_text(field, decimal_text(position));
    channel = parse_number(get_control_text(field));
    refresh_preview();
    show_hex(red, green, blue);
}

// The slider gets the parsed field value as it stands, so a field that reads above 255 or below 0
// passes that value on unchanged.
void on_field(Control field, Control slider, std::int64_t& channel) {
    channel = parse_number(get_control_text(field));
    refresh_preview();
    set_slider_position(slider, parse_number(get_control_text(field)));
    show_hex(red, green, blue);
}

}  // namespace

void on_red_slider() {
    on_slider(red_slider, red_field, red);
}
void on_green_slider() {
    on_slider(green_slider, green_field, green);
}
void on_blue_slider() {
    on_slider(blue_slider, blue_field, blue);
}
void on_red_field() {
    on_field(red_field, red_slider, red);
}
void on_green_field() {
    on_field(green_field, green_slider, green);
}
void on_blue_field() {
    on_field(blue_field, blue_slider, blue);
}

// A leading '#' is added whether or not the user typed one; read_hex_form trims every '#' at
// either end, so "1A2B3C" and "#1A2B3C" both read as 26, 43, 60.
void on_hex_field() {
    apply_hex_text(prefixed(U'#', get_control_text(hex_field)));
}

void show_hex(std::int64_t red, std::int64_t green, std::int64_t blue) {
    set_control_text(hex_field, hex_form(red, green, blue));
}

void apply_hex_text(const Text& text) {
    const Channels read = read_hex_form(text);
    set_control_text(red_field, decimal_text(read.red));
    set_control_text(green_field, decimal_text(read.green));
    set_control_text(blue_field, decimal_text(read.blue));
    red = read.red;
    green = read.green;
    blue = read.blue;
    refresh_preview();
    set_slider_position(red_slider, red);
    set_slider_position(green_slider, green);
    set_slider_position(blue_slider, blue);
}

void choose_from_palette() {
    const std::int64_t answer = choose_color(pack_color(red, green, blue));
    // A cancelled or closed dialog gives -1, and then the stored color and the controls are left
    // as they were.
    if (answer < 0) return;
    // Red is in the low byte: 0x3C2B1A unpacks to 26, 43, 60.
    const std::int64_t r = answer & 0xFF;
    const std::int64_t g = (answer >> 8) & 0xFF;
    const std::int64_t b = (answer >> 16) & 0xFF;
    red = r;
    green = g;
    blue = b;
    refresh_preview();
    show_in_controls(r, g, b);
}

void show_in_controls(std::int64_t red, std::int64_t green, std::int64_t blue) {
    set_control_text(red_field, decimal_text(red));
    set_control_text(green_field, decimal_text(green));
    set_control_text(blue_field, decimal_text(blue));
    set_slider_position(red_slider, red);
    set_slider_position(green_slider, green);
    set_slider_position(blue_slider, blue);
    show_hex(red, green, blue);
}

// Only the text is reset. "300" becomes "255", but the stored channel and the slider keep whatever
// they were last set to. "-5" is left as it is.
void clamp_channel_fields() {
    for (Control field : {red_field, green_field, blue_field}) {
        if (denotes_over_255(get_control_text(field))) set_control_text(field, U"255");
    }
}
