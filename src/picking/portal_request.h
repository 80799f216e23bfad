// Requests to the desktop portal on the session bus. The portal answers each
// on an object named after our bus name and a token of ours, so we listen
// there before asking and no answer can be missed.
#pragma once

#include <functional>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include "picking/portal_answer.h"

extern const QString portal_service;
extern const QString portal_path;

QDBusConnection portal_bus();

// The request open on the portal, if any; its answer goes to `answer`.
struct PortalRequest {
    PortalAnswer answer;
    QString path;  // empty while none is open
};

// The path of an object the portal makes for a token of ours: kind is
// "request" or "session".
QString portal_object_path(const QString& kind, const QString& token);

// Listens for the answer at the request `token` names, then makes `call`.
// A portal that is missing or refuses the call answers nothing: `refused`
// runs instead, unless the request was forgotten meanwhile.
void ask_portal(PortalRequest& request, const QString& token, const QDBusMessage& call,
                const std::function<void()>& refused);

// Stops listening; an answer that comes later is ignored.
void forget_request(PortalRequest& request);
// Asks the portal to close the open request (its dialog), then forgets it.
void close_request(PortalRequest& request);
