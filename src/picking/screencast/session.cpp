// The portal's side of the screen cast: a session sharing every monitor with
// the cursor as metadata, kept only while the program runs (the desktop's
// dialog shows at the first cast of a run; its restore token spares the
// later ones), then a PipeWire connection for its streams. Any refusal ends
// in the desktop's one-shot picker, so that picking never silently fails.
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include "picking/screen_backend.h"
#include "picking/screencast/state.h"

namespace screencast {
namespace {

const QString screencast_interface = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString session_interface = QStringLiteral("org.freedesktop.portal.Session");

constexpr uint monitor_sources = 1;
constexpr uint cursor_as_metadata = 4;
constexpr uint persist_while_running = 1;

// Restore tokens and persist_mode came with version 4 of the interface.
int interface_version = 0;

QDBusMessage screencast_call(const QString& method) {
    return QDBusMessage::createMethodCall(portal_service, portal_path, screencast_interface,
                                          method);
}

QString next_token(Screencast& cast) {
    return QStringLiteral("tintora_cast%1").arg(++cast.tokens);
}

void close_session(Screencast& cast) {
    if (cast.session.isEmpty()) return;
    portal_bus().disconnect(portal_service, cast.session, session_interface,
                            QStringLiteral("Closed"), &cast.session_events,
                            SLOT(closed(QVariantMap)));
    // A session the portal closed itself (a declined dialog) answers an
    // error, which nobody needs.
    portal_bus().asyncCall(QDBusMessage::createMethodCall(
        portal_service, cast.session, session_interface, QStringLiteral("Close")));
    cast.session.clear();
}

void fall_back(Screencast& cast) {
    forget_request(cast.pending);
    disconnect_streams(cast);
    close_session(cast);
    begin_one_shot(cast);
}

// Sends a step of the handshake; `next` takes its successful answer.
void ask(Screencast& cast, QDBusMessage call, QVariantMap options,
         std::function<void(const QVariantMap&)> next) {
    const QString token = next_token(cast);
    options.insert(QStringLiteral("handle_token"), token);
    call << options;
    cast.pending.answer.on_response = [&cast, next = std::move(next)](uint code,
                                                                      const QVariantMap& results) {
        forget_request(cast.pending);
        if (code == 0) {
            // The next step replaces this handler: nothing of it is used after.
            const auto step = next;
            step(results);
        } else {
            // 1: the user declined the dialog; 2: the portal failed.
            fall_back(cast);
        }
    };
    ask_portal(cast.pending, token, call, [&cast] { fall_back(cast); });
}

int int_pair(const QVariant& value, int& first, int& second) {
    if (!value.canConvert<QDBusArgument>()) return 0;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(ii)")) return 0;
    argument.beginStructure();
    argument >> first >> second;
    argument.endStructure();
    return 1;
}

// The streams the portal started: a(ua{sv}), a PipeWire node and its
// monitor's place for each.
void take_streams(Screencast& cast, const QVariantMap& results) {
    const QVariant value = results.value(QStringLiteral("streams"));
    if (!value.canConvert<QDBusArgument>()) return;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(ua{sv})")) return;
    argument.beginArray();
    while (!argument.atEnd()) {
        uint node = 0;
        QVariantMap properties;
        argument.beginStructure();
        argument >> node >> properties;
        argument.endStructure();
        auto monitor = std::make_unique<Monitor>();
        monitor->owner = &cast;
        monitor->node = node;
        int_pair(properties.value(QStringLiteral("position")), monitor->x, monitor->y);
        int_pair(properties.value(QStringLiteral("size")), monitor->width, monitor->height);
        cast.monitors.push_back(std::move(monitor));
        cast.views.emplace_back();
    }
    argument.endArray();
}

void open_remote(Screencast& cast) {
    QDBusMessage call = screencast_call(QStringLiteral("OpenPipeWireRemote"));
    call << QVariant::fromValue(QDBusObjectPath(cast.session)) << QVariantMap{};
    auto* watcher = new QDBusPendingCallWatcher(portal_bus().asyncCall(call), &cast.session_events);
    const QString session = cast.session;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &cast.session_events,
                     [&cast, session](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         // Picking may have stopped meanwhile.
                         if (cast.session != session || cast.phase != Phase::asking) return;
                         const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
                         const int fd = reply.isValid() && reply.value().isValid()
                                            ? dup(reply.value().fileDescriptor())
                                            : -1;
                         if (fd < 0 || !connect_streams(cast, fd)) {
                             fall_back(cast);
                             return;
                         }
                         cast.phase = Phase::streaming;
                     });
}

void start(Screencast& cast) {
    QDBusMessage call = screencast_call(QStringLiteral("Start"));
    call << QVariant::fromValue(QDBusObjectPath(cast.session)) << QString();
    ask(cast, call, {}, [&cast](const QVariantMap& results) {
        const QString token = results.value(QStringLiteral("restore_token")).toString();
        if (!token.isEmpty()) cast.restore_token = token;
        take_streams(cast, results);
        if (cast.monitors.empty()) {
            fall_back(cast);
            return;
        }
        open_remote(cast);
    });
}

void select_sources(Screencast& cast) {
    QDBusMessage call = screencast_call(QStringLiteral("SelectSources"));
    call << QVariant::fromValue(QDBusObjectPath(cast.session));
    QVariantMap options{{QStringLiteral("types"), monitor_sources},
                        {QStringLiteral("multiple"), true},
                        {QStringLiteral("cursor_mode"), cursor_as_metadata}};
    if (interface_version >= 4) {
        // Kept in memory for this run only: nothing is written to disk.
        options.insert(QStringLiteral("persist_mode"), persist_while_running);
        if (!cast.restore_token.isEmpty()) {
            options.insert(QStringLiteral("restore_token"), cast.restore_token);
        }
    }
    ask(cast, call, options, [&cast](const QVariantMap&) { start(cast); });
}

void create_session(Screencast& cast) {
    const QString session_token = next_token(cast);
    ask(cast, screencast_call(QStringLiteral("CreateSession")),
        {{QStringLiteral("session_handle_token"), session_token}},
        [&cast](const QVariantMap& results) {
            // Older portals answer the session's path as a string.
            const QVariant handle = results.value(QStringLiteral("session_handle"));
            cast.session = handle.canConvert<QDBusObjectPath>()
                               ? handle.value<QDBusObjectPath>().path()
                               : handle.toString();
            if (cast.session.isEmpty()) {
                fall_back(cast);
                return;
            }
            portal_bus().connect(portal_service, cast.session, session_interface,
                                 QStringLiteral("Closed"), &cast.session_events,
                                 SLOT(closed(QVariantMap)));
            select_sources(cast);
        });
}

uint uint_property(const QVariantMap& properties, const char* name) {
    return properties.value(QLatin1String(name)).toUInt();
}

}  // namespace

void ask_capabilities(Screencast& cast) {
    if (cast.asking_capabilities) return;
    cast.asking_capabilities = true;
    QDBusMessage call = QDBusMessage::createMethodCall(
        portal_service, portal_path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"));
    call << screencast_interface;
    auto* watcher = new QDBusPendingCallWatcher(portal_bus().asyncCall(call), &cast.session_events);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, &cast.session_events,
        [&cast](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            cast.asking_capabilities = false;
            const QDBusPendingReply<QVariantMap> reply = *call;
            const QVariantMap properties = reply.isValid() ? reply.value() : QVariantMap{};
            interface_version = int(uint_property(properties, "version"));
            cast.live = (uint_property(properties, "AvailableCursorModes") & cursor_as_metadata) &&
                        (uint_property(properties, "AvailableSourceTypes") & monitor_sources);
            if (!cast.wants_cast) return;
            cast.wants_cast = false;
            if (*cast.live) {
                create_session(cast);
            } else {
                begin_one_shot(cast);
            }
        });
}

void begin_cast(Screencast& cast) {
    cast.phase = Phase::asking;
    if (cast.live && *cast.live) {
        create_session(cast);
        return;
    }
    // Not known to offer casts: ask, and again at each picking until it
    // does. A portal still starting up when we first asked (its desktop's
    // backend not yet there) offers no screen casts until it has started.
    cast.wants_cast = true;
    ask_capabilities(cast);
}

void end_cast(Screencast& cast) {
    if (cast.phase == Phase::one_shot) portal_screen_backend.end_picking(cast.one_shot);
    cast.wants_cast = false;
    close_request(cast.pending);
    disconnect_streams(cast);
    close_session(cast);
    cast.phase = Phase::idle;
}

void begin_one_shot(Screencast& cast) {
    cast.phase = Phase::one_shot;
    if (!cast.one_shot) cast.one_shot = portal_screen_backend.open();
    portal_screen_backend.begin_picking(cast.one_shot);
}

void session_closed(Screencast& cast) {
    // The user stopped sharing, or a monitor went away: no pixel until
    // picking stops, and the last sample stays.
    if (cast.session.isEmpty()) return;
    disconnect_streams(cast);
    portal_bus().disconnect(portal_service, cast.session, session_interface,
                            QStringLiteral("Closed"), &cast.session_events,
                            SLOT(closed(QVariantMap)));
    cast.session.clear();
    if (cast.phase == Phase::streaming || cast.phase == Phase::asking) cast.phase = Phase::lost;
}

}  // namespace screencast
