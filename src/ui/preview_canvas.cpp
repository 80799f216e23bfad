#include "ui/preview_canvas.h"

#include <QPaintEvent>
#include <QPainter>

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
