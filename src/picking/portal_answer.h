// The desktop portal answers a request with a signal on an object of its own
// making, and ends a session with another; Qt delivers D-Bus signals only to
// slots, hence this one object.
#pragma once

#include <functional>

#include <QObject>
#include <QVariantMap>

class PortalAnswer : public QObject {
    Q_OBJECT

  public:
    // Called with the portal's response code (0 success, 1 cancelled,
    // 2 other) and its results.
    std::function<void(uint, const QVariantMap&)> on_response;
    // Called when the portal ends a session: the user stopped sharing.
    std::function<void()> on_closed;

  public slots:
    // Each calls a copy: a handler may put the next step's in its place.
    void response(uint code, const QVariantMap& results) {
        if (const auto handler = on_response) handler(code, results);
    }
    void closed(const QVariantMap&) {
        if (const auto handler = on_closed) handler();
    }
};
