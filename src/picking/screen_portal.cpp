// Picking on Wayland desktops that offer neither screen copies nor overlays
// to ordinary clients (GNOME, KDE Plasma and others): the desktop portal's
// PickColor lets the user click a pixel with the desktop's own picker and
// answers once with its color. There is no cursor to follow meanwhile.
#include <algorithm>
#include <cmath>
#include <functional>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "picking/portal_answer.h"
#include "picking/screen_backend.h"

namespace {

const QString portal_service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portal_path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString request_interface = QStringLiteral("org.freedesktop.portal.Request");

struct PortalScreen {
    PortalAnswer answer;
    QString request_path;  // empty while no request is open
    std::optional<std::uint32_t> color;
    ScreenRequest request = SCREEN_GO_ON;
    int requests_made = 0;
};

QDBusConnection bus() {
    return QDBusConnection::sessionBus();
}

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

void forget_request(PortalScreen& screen) {
    if (screen.request_path.isEmpty()) return;
    bus().disconnect(portal_service, screen.request_path, request_interface,
                     QStringLiteral("Response"), &screen.answer, SLOT(response(uint, QVariantMap)));
    screen.request_path.clear();
}

void answered(PortalScreen& screen, uint code, const QVariantMap& results) {
    forget_request(screen);
    screen.color = code == 0 ? packed_answer(results) : std::nullopt;
    screen.request = screen.color ? SCREEN_STOP : SCREEN_DROP;
}

void* open_screen() {
    auto* screen = new PortalScreen;
    screen->answer.on_response = [screen](uint code, const QVariantMap& results) {
        answered(*screen, code, results);
    };
    return screen;
}

void close_screen(void* state) {
    auto* screen = static_cast<PortalScreen*>(state);
    forget_request(*screen);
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
    QDBusConnection connection = bus();
    if (!connection.isConnected()) {
        screen.request = SCREEN_DROP;
        return;
    }
    // The answer comes on an object named after our bus name and a token of
    // ours; listening there before asking means no answer can be missed.
    const QString token = QStringLiteral("tintora%1").arg(++screen.requests_made);
    QString sender = connection.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    screen.request_path =
        portal_path + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    connection.connect(portal_service, screen.request_path, request_interface,
                       QStringLiteral("Response"), &screen.answer,
                       SLOT(response(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(
        portal_service, portal_path, QStringLiteral("org.freedesktop.portal.Screenshot"),
        QStringLiteral("PickColor"));
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call), &screen.answer);
    const QString path = screen.request_path;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &screen.answer,
                     [&screen, path](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         // A missing portal, or one that refuses, ends picking
                         // with nothing changed.
                         if (call->isError() && screen.request_path == path) {
                             forget_request(screen);
                             screen.request = SCREEN_DROP;
                         }
                     });
}

void end_picking(void* state) {
    auto& screen = *static_cast<PortalScreen*>(state);
    if (!screen.request_path.isEmpty()) {
        // Stopped from the menu while the desktop's picker is open.
        bus().asyncCall(QDBusMessage::createMethodCall(portal_service, screen.request_path,
                                                       request_interface, QStringLiteral("Close")));
        forget_request(screen);
    }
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
