// The screen through Qt, for platforms without an X server. Qt reports the
// cursor in device-independent pixels, so with display scaling only one
// physical pixel per logical pixel can be reached.
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "picking/screen.h"

struct ScreenDc {};

ScreenDc* screen_open() {
    return QGuiApplication::primaryScreen() ? new ScreenDc : nullptr;
}

void screen_close(ScreenDc* screen) {
    delete screen;
}

std::optional<ScreenPoint> screen_cursor(ScreenDc* screen) {
    if (!screen) return std::nullopt;
    const QPoint position = QCursor::pos();
    return ScreenPoint{position.x(), position.y()};
}

std::optional<std::uint32_t> screen_pixel(ScreenDc* screen, int x, int y) {
    if (!screen) return std::nullopt;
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
