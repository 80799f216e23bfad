// Picking on Wayland desktops that offer neither screen copies nor overlays
// to ordinary clients, nor live screen casts: the desktop portal's PickColor
// lets the user click a pixel with the desktop's own picker and answers once
// with its color. There is no cursor to follow meanwhile.
#include <algorithm>
#include <cmath>

#include <QDBusArgument>

#include "picking/portal_request.h"
#include "picking/screen_backend.h"

namespace {

struct PortalScreen {
    PortalRequest pending;
    std::optional<std::uint32_t> color;
    ScreenRequest request = SCREEN_GO_ON;
    int requests_made = 0;
};

std::uint32_t channel(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// The portal's color is a struct of three doubles from 0 to 1.
std::optional<std::uint32_t> packed_answer(const QVariantMap& results) {
    const QVariant value = results.value(QStringLiteral("color"));
    if (!value.canConvert<QDBusArgument>()) return std::nullopt;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(ddd)")) return std::nullopt;
    double red = 0, green = 0, blue = 0;
    argument.beginStructure();
    argument >> red >> green >> blue;
    argument.endStructure();
    return channel(red) | channel(green) << 8 | channel(blue) << 16;
}

void answered(PortalScreen& screen, uint code, const QVariantMap& results) {
    forget_request(screen.pending);
    screen.color = code == 0 ? packed_answer(results) : std::nullopt;
    screen.request = screen.color ? SCREEN_STOP : SCREEN_DROP;
}

void* open_screen() {
    auto* screen = new PortalScreen;
    screen->pending.answer.on_response = [screen](uint code, const QVariantMap& results) {
        answered(*screen, code, results);
    };
    return screen;
}

void close_screen(void* state) {
    auto* screen = static_cast<PortalScreen*>(state);
    forget_request(screen->pending);
    delete screen;
}

std::optional<ScreenPoint> read_cursor(void* state) {
    // Only the answer has a place to be read from.
    if (!static_cast<PortalScreen*>(state)->color) return std::nullopt;
    return ScreenPoint{0, 0};
}

std::optional<std::uint32_t> read_pixel(void* state, int, int) {
    return static_cast<PortalScreen*>(state)->color;
}

void begin_picking(void* state) {
    auto& screen = *static_cast<PortalScreen*>(state);
    screen.color.reset();
    screen.request = SCREEN_GO_ON;
    if (!portal_bus().isConnected()) {
        screen.request = SCREEN_DROP;
        return;
    }
    const QString token = QStringLiteral("tintora%1").arg(++screen.requests_made);
    QDBusMessage call = QDBusMessage::createMethodCall(
        portal_service, portal_path, QStringLiteral("org.freedesktop.portal.Screenshot"),
        QStringLiteral("PickColor"));
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    // A missing portal, or one that refuses, ends picking with nothing
    // changed.
    ask_portal(screen.pending, token, call, [&screen] { screen.request = SCREEN_DROP; });
}

void end_picking(void* state) {
    auto& screen = *static_cast<PortalScreen*>(state);
    // Stopped from the menu while the desktop's picker is open.
    close_request(screen.pending);
    screen.color.reset();
    screen.request = SCREEN_GO_ON;
}

ScreenRequest pending_request(void* state) {
    return static_cast<PortalScreen*>(state)->request;
}

}  // namespace

const ScreenBackend portal_screen_backend = {
    .name = "portal",
    .for_wayland = true,
    .open = open_screen,
    .close = close_screen,
    .cursor = read_cursor,
    .pixel = read_pixel,
    .begin_picking = begin_picking,
    .end_picking = end_picking,
    .request = pending_request,
};
