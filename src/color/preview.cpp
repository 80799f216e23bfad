#include "color/preview.h"

#include "color/color_state.h"
#include "color/pack_color.h"
#include "color/text_rules.h"
#include "ui/control_ops.h"
#include "ui/controls.h"
#include "ui/toolkit.h"

namespace {

// What a screen reader says the swatch shows: the hex form, then each
// channel, as the color's shown bytes.
Text color_description(std::uint32_t bits) {
    const std::int64_t r = bits & 0xFF;
    const std::int64_t g = (bits >> 8) & 0xFF;
    const std::int64_t b = (bits >> 16) & 0xFF;
    return hex_form(r, g, b) + U", red " + decimal_text(r) + U", green " + decimal_text(g) +
           U", blue " + decimal_text(b);
}

void paint_preview(std::int64_t packed) {
    const std::optional<PreviewImage> image = begin_preview_drawing();
    if (!image) return;
    const auto bits = static_cast<std::uint32_t>(packed);
    const std::uint32_t word = image_word(bits);
    const bool changed =
        flood_fill(image->pixels, image->width, image->height, image->stride, word);
    // An unchanged image is already what the control shows; pushing it to
    // the screen again would cost every picking pass a frame's worth of work.
    end_preview_drawing(changed);
    if (changed) set_control_description(preview_canvas, color_description(bits));
}

}  // namespace

void refresh_preview() {
    paint_preview(pack_color(red, green, blue));
}

void fill_preview_black() {
    paint_preview(pack_color(0, 0, 0));
}
