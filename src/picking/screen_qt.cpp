// The screen through Qt, for platforms without an X server. Qt reports the
// cursor in device-independent pixels, so with display scaling only one
// physical pixel per logical pixel can be reached.
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "picking/screen_backend.h"

namespace {

// Qt holds everything; the state only says the screen could be opened.
int open_marker;

void* open_screen() {
    return QGuiApplication::primaryScreen() ? &open_marker : nullptr;
}

void close_screen(void*) {}

std::optional<ScreenPoint> read_cursor(void*) {
    const QPoint position = QCursor::pos();
    return ScreenPoint{position.x(), position.y()};
}

std::optional<std::uint32_t> read_pixel(void*, int x, int y) {
    // Outside every screen a grab returns black, which is not the truth.
    QScreen* under = QGuiApplication::screenAt(QPoint(x, y));
    if (!under) return std::nullopt;
    const QRect area = under->geometry();
    const QImage image = under->grabWindow(0, x - area.x(), y - area.y(), 1, 1).toImage();
    if (image.isNull()) return std::nullopt;
    const QRgb pixel = image.pixel(0, 0);
    return static_cast<std::uint32_t>(qRed(pixel)) |
           (static_cast<std::uint32_t>(qGreen(pixel)) << 8) |
           (static_cast<std::uint32_t>(qBlue(pixel)) << 16);
}

}  // namespace

const ScreenBackend qt_screen_backend = {
    "qt", open_screen, close_screen, read_cursor, read_pixel, nullptr, nullptr, nullptr,
};
