// The loupe on X11: a borderless window of its own that the window manager
// never sees (override-redirect), takes no focus and lets every click
// through, drawn pixel for pixel at the desktop's scale. Elsewhere (Wayland)
// a program cannot place a window at the pointer, and there is none.
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <cmath>

#include "ui/loupe.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/x11_compositor.h"
#include "ui/toolkit.h"

namespace {

// Not owned by a static: a process that ends without stopping picking (the
// X server gone) must not delete a widget after the application is gone.
QPointer<QLabel> window;
// The widget and the window Qt keeps for it, as plain objects: their events
// still reach the main loop's filter while the widget is being destroyed,
// when it is no longer a QLabel.
QPointer<QObject> window_object;
QPointer<QObject> window_handle;
PixelBlock shown;
bool has_picture = false;
// Where the window stands, in physical pixels, and its measures.
ScreenRect place{};
LoupeSize size{};
// Where it stood the pass before: a compositing manager may still show it
// there (and its shadow) until it next draws the screen.
ScreenRect previous{};
// How far a shadow drawn around it may reach: nothing without a compositing
// manager, which is asked for none but may draw one all the same.
int shadow = 0;

bool placeable() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The screen showing a physical point, and its rectangle in physical pixels:
// Qt keeps each screen's origin and divides its size by the scale.
QScreen* screen_at(ScreenPoint point, ScreenRect& monitor) {
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const double scale = screen->devicePixelRatio();
        const ScreenRect physical{logical.x(), logical.y(),
                                  static_cast<int>(std::lround(logical.width() * scale)),
                                  static_cast<int>(std::lround(logical.height() * scale))};
        if (point.x >= physical.x && point.y >= physical.y &&
            point.x < physical.x + physical.width && point.y < physical.y + physical.height) {
            monitor = physical;
            return screen;
        }
    }
    return nullptr;
}

QPixmap picture(double scale) {
    QImage image(size.side, size.side, QImage::Format_RGB32);
    draw_loupe(shown, size, reinterpret_cast<std::uint32_t*>(image.bits()),
               static_cast<int>(image.bytesPerLine() / 4));
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

// Qt places and sizes a window in logical units; what it becomes on the
// screen is the screen's origin plus the rest times the scale, rounded.
int to_physical(int logical, int origin, double scale) {
    return origin + static_cast<int>(std::lround((logical - origin) * scale));
}

// The logical coordinate whose physical one is nearest `physical`, moved a
// unit inwards where rounding would push the loupe off the monitor.
int to_logical(int physical, int origin, double scale, int low, int high) {
    int logical = origin + static_cast<int>(std::lround((physical - origin) / scale));
    if (to_physical(logical, origin, scale) < low) ++logical;
    if (to_physical(logical, origin, scale) > high) --logical;
    return logical;
}

// Stands beside `pointer`, drawing the picture again only when it or the
// scale changed.
void stand_beside(ScreenPoint pointer, bool new_picture) {
    ScreenRect monitor{};
    QScreen* screen = screen_at(pointer, monitor);
    if (!screen) return;
    const double scale = screen->devicePixelRatio();
    const LoupeSize measures = loupe_size(scale);
    const bool resized = measures.side != size.side;
    size = measures;
    if (!window) shadow = compositor_running() ? shadow_reach : 0;
    // The window's side on the screen: the picture's, or a pixel or two more
    // where the scale does not divide it (the rest is grid).
    const int side = static_cast<int>(std::ceil(size.side / scale));
    const int shown_side = static_cast<int>(std::lround(side * scale));
    const ScreenPoint at = place_loupe(pointer, monitor, shown_side, loupe_gap(scale, shadow));
    const QRect logical = screen->geometry();
    const int x =
        to_logical(at.x, logical.x(), scale, monitor.x, monitor.x + monitor.width - shown_side);
    const int y =
        to_logical(at.y, logical.y(), scale, monitor.y, monitor.y + monitor.height - shown_side);
    previous = place;
    place = {to_physical(x, logical.x(), scale), to_physical(y, logical.y(), scale), shown_side,
             shown_side};
    if (!window) {
        window = new QLabel(nullptr,
                            Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                                Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->setAttribute(Qt::WA_TransparentForMouseEvents);
        window->setContentsMargins(0, 0, 0, 0);
        window->setMargin(0);
        window->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        window->setAutoFillBackground(true);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(loupe_grid));
        window->setPalette(palette);
    }
    if (resized || new_picture) window->setPixmap(picture(scale));
    window->setFixedSize(side, side);
    window->move(x, y);
    if (!window->isVisible()) {
        window->show();
        QWindow* handle = window->windowHandle();
        window_object = window.data();
        window_handle = handle;
        // Qt 6.4 leaves a new window's input shape whole although the window
        // is transparent for input, so the X server would hand it clicks
        // and the pointer; setting the flag anew empties the shape.
        handle->setFlag(Qt::WindowTransparentForInput, false);
        handle->setFlag(Qt::WindowTransparentForInput, true);
        // After Qt's own: it names the window's type again when it shows it.
        draw_without_effects(handle);
    }
}

}  // namespace

bool is_loupe(const QObject* object) {
    return object && (object == window_object.data() || object == window_handle.data());
}

void show_loupe(const PixelBlock& block) {
    if (!placeable()) return;
    const bool changed = !has_picture || block.pixels != shown.pixels;
    shown = block;
    has_picture = true;
    stand_beside(block.centre, changed);
}

void move_loupe(ScreenPoint pointer) {
    if (!placeable()) return;
    stand_beside(pointer, false);
}

bool loupe_in_the_way(ScreenPoint pointer) {
    // A pixel or two either way: the window stands where its logical
    // position, rounded, puts it. A shadow reaches further, and the place
    // before may still be on the screen.
    const int slack = 2 + shadow;
    return window && window->isVisible() &&
           (loupe_covers(place, pointer, slack) || loupe_covers(previous, pointer, slack));
}

void hide_loupe() {
    // Gone, not hidden: nothing of it outlives picking.
    delete window.data();
    has_picture = false;
    size = {};
    place = previous = {};
}
