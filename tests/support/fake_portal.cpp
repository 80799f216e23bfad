// A desktop portal of the tests' own on a private session bus: it answers
// org.freedesktop.portal.Screenshot.PickColor as a desktop would once its
// user had clicked a pixel or cancelled.
//   fake_portal color R G B   answers with that color (each from 0 to 1)
//   fake_portal cancel        answers that the user cancelled
//   fake_portal refuse        fails the call itself
// Each request and answer is logged on standard output, or in the file
// FAKE_PORTAL_LOG names.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QTimer>

namespace {

struct Answer {
    bool refuse = false;
    uint code = 0;
    double red = 0, green = 0, blue = 0;
};

class Portal : public QDBusVirtualObject {
  public:
    explicit Portal(Answer answer) : answer_(answer) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("PickColor")) return false;
        std::printf("PickColor from %s\n", qPrintable(message.service()));
        std::fflush(stdout);
        QDBusConnection bus = connection;
        if (answer_.refuse) {
            bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                              QStringLiteral("refused")));
            return true;
        }
        const auto options = qdbus_cast<QVariantMap>(message.arguments().value(1));
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender +
                             QLatin1Char('/') +
                             options.value(QStringLiteral("handle_token")).toString();
        bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        // The user takes a moment to click.
        const Answer answer = answer_;
        QTimer::singleShot(200, [bus, path, answer]() mutable {
            QVariantMap results;
            if (answer.code == 0) {
                QDBusArgument color;
                color.beginStructure();
                color << answer.red << answer.green << answer.blue;
                color.endStructure();
                results.insert(QStringLiteral("color"), QVariant::fromValue(color));
            }
            QDBusMessage response = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            response << answer.code << results;
            bus.send(response);
            std::printf("answered %u\n", answer.code);
            std::fflush(stdout);
        });
        return true;
    }

  private:
    Answer answer_;
};

}  // namespace

int main(int argc, char** argv) {
    Answer answer;
    if (argc == 5 && std::strcmp(argv[1], "color") == 0) {
        answer = {false, 0, std::atof(argv[2]), std::atof(argv[3]), std::atof(argv[4])};
    } else if (argc == 2 && std::strcmp(argv[1], "cancel") == 0) {
        answer.code = 1;
    } else if (argc == 2 && std::strcmp(argv[1], "refuse") == 0) {
        answer.refuse = true;
    } else {
        std::fprintf(stderr, "usage: fake_portal color R G B | cancel | refuse\n");
        return 2;
    }
    if (const char* log = std::getenv("FAKE_PORTAL_LOG")) {
        if (!std::freopen(log, "w", stdout)) return 1;
    }
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Portal portal(answer);
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "fake_portal: cannot take the portal's name\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}
