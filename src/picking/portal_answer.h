// The desktop portal answers a request with a signal on an object of its own
// making; Qt delivers D-Bus signals only to slots, hence this one object.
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

  public slots:
    void response(uint code, const QVariantMap& results) {
        if (on_response) on_response(code, results);
    }
};
