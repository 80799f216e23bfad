/*
 * Keeps a white RGB32 image the size of the widget and paints only the damaged rectangle of it
 * onto the widget. begin_preview_drawing hands out the image's pixel words for drawing in place,
 * and end_preview_drawing repaints once that drawing changed something.
 */
#include "ui/qt/preview_canvas.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/qt/qt_controls.h"
#include "ui/toolkit.h"

PreviewCanvas::PreviewCanvas(QWidget* parent, int width, int height)
    : QWidget(parent), image(width, height, QImage::Format_RGB32) {
    image.fill(Qt::white);
    setFixedSize(width, height);
    setFocusPolicy(Qt::NoFocus);
    // The image covers every pixel, so Qt need not clear behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawImage(event->rect(), image, event->rect());
}

PreviewCanvas* canvas_of(Control control) {
    return static_cast<PreviewCanvas*>(widget_of(control));
}

std::optional<PreviewImage> begin_preview_drawing() {
    if (!preview_canvas) return std::nullopt;
    QImage& image = canvas_of(preview_canvas)->image;
    // With no canvas or a null image there is nothing to draw into and nullopt comes back; the
    // stride is bytesPerLine divided by four, since each pixel is one 32-bit word.
    if (image.isNull()) return std::nullopt;
    // Format_RGB32 holds 0xFFRRGGBB words.
    return PreviewImage{reinterpret_cast<std::uint32_t*>(image.bits()), image.width(),
                        image.height(), static_cast<int>(image.bytesPerLine() / 4)};
}

void end_preview_drawing(bool changed) {
    // repaint paints at once instead of queueing as update would.
    if (changed) canvas_of(preview_canvas)->repaint();
}
