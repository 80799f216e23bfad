/*
 * Sends requests to the portal and follows their answers. portal_object_path works out where the
 * portal will signal an answer, and ask_portal subscribes there before it sends the call.
 * forget_request and close_request undo that subscription. A non-empty request.path marks the one
 * request that is open.
 */
#include "picking/portal_request.h"

#include <QDBusPendingCallWatcher>

const QString portal_service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portal_path = QStringLiteral("/org/freedesktop/portal/desktop");

namespace {

const QString request_interface = QStringLiteral("org.freedesktop.portal.Request");

}  // namespace

QDBusConnection portal_bus() {
    return QDBusConnection::sessionBus();
}

QString portal_object_path(const QString& kind, const QString& token) {
    // The bus's unique name, such as ":1.42", loses its leading colon and has its dots turned to
    // underscores, giving "1_42" in the path.
    QString sender = portal_bus().baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return portal_path + QLatin1Char('/') + kind + QLatin1Char('/') + sender + QLatin1Char('/') +
           token;
}

void ask_portal(PortalRequest& request, const QString& token, const QDBusMessage& call,
                const std::function<void()>& refused) {
    // Drops the previous request's subscription, so a late answer to it cannot reach this
    // request's handler.
    forget_request(request);
    QDBusConnection bus = portal_bus();
    request.path = portal_object_path(QStringLiteral("request"), token);
    bus.connect(portal_service, request.path, request_interface, QStringLiteral("Response"),
                &request.answer, SLOT(response(uint, QVariantMap)));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), &request.answer);
    // The path is kept by value. A failed reply for a request that has since been replaced or
    // forgotten then finds request.path changed, and refused does not run.
    const QString path = request.path;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &request.answer,
                     [&request, path, refused](QDBusPendingCallWatcher* reply) {
                         reply->deleteLater();
                         if (reply->isError() && request.path == path) {
                             forget_request(request);
                             refused();
                         }
                     });
}

void forget_request(PortalRequest& request) {
    if (request.path.isEmpty()) return;
    portal_bus().disconnect(portal_service, request.path, request_interface,
                            QStringLiteral("Response"), &request.answer,
                            SLOT(response(uint, QVariantMap)));
    request.path.clear();
}

void close_request(PortalRequest& request) {
    if (request.path.isEmpty()) return;
    portal_bus().asyncCall(QDBusMessage::createMethodCall(
        portal_service, request.path, request_interface, QStringLiteral("Close")));
    forget_request(request);
}
