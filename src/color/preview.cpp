#include "color/preview.h"

#include "color/color_state.h"
#include "color/pack_color.h"
#include "ui/controls.h"
#include "ui/preview_canvas.h"

namespace {

void paint_preview(std::int64_t packed) {
    if (!preview_canvas || preview_canvas->image.isNull()) return;
    QImage& image = preview_canvas->image;
    const auto bits = static_cast<std::uint32_t>(packed);
    // The image holds 0xAARRGGBB words; the packed color has red lowest.
    const std::uint32_t argb =
        0xFF000000u | ((bits & 0xFFu) << 16) | (bits & 0xFF00u) | ((bits >> 16) & 0xFFu);
    const bool changed =
        flood_fill(reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
                   static_cast<int>(image.bytesPerLine() / 4), argb);
    // An unchanged image is already what the control shows; pushing it to
    // the screen again would cost every picking pass a frame's worth of work.
    if (changed) preview_canvas->repaint();
}

}  // namespace

void refresh_preview() {
    paint_preview(pack_color(red, green, blue));
}

void fill_preview_black() {
    paint_preview(pack_color(0, 0, 0));
}
