/*
 * Installs hold as Qt's message handler while Qt starts, keeping each non-fatal message with its
 * category. On a fatal message it ends the program in one line, with either the caller's reason or
 * the first held non-debug qt.qpa message. release_startup_messages restores the previous handler
 * and replays the held messages through it, so hold_startup_messages must come first.
 */
#include "ui/qt/startup_messages.h"

#include "ui/toolkit.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QString>
#include <QtGlobal>

namespace {

struct HeldMessage {
    QtMsgType type;
    QString category;
    QString text;
};

std::vector<HeldMessage> held;
std::string failure_reason;
QtMessageHandler qt_handler = nullptr;

void hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        held.push_back({type, QString::fromLatin1(context.category), text});
        return;
    }
    // A reason given beforehand wins over anything Qt said.
    if (!failure_reason.empty()) fail_to_start(failure_reason);
    // What the platform plugin said before Qt gave up names the cause;
    // Qt's own last words advise reinstalling.
    QString cause = text.section(QLatin1Char('\n'), 0, 0);
    for (const HeldMessage& message : held) {
        if (message.category.startsWith(QLatin1String("qt.qpa")) && message.type != QtDebugMsg) {
            cause = message.text;
            break;
        }
    }
    fail_to_start(cause.toStdString());
}

}  // namespace

void hold_startup_messages(const std::string& reason) {
    failure_reason = reason;
    qt_handler = qInstallMessageHandler(hold);
}

void release_startup_messages() {
    qInstallMessageHandler(qt_handler);
    for (const HeldMessage& message : held) {
        const QByteArray category = message.category.toUtf8();
        // The context carries only the category, whose UTF-8 bytes must outlive the handler's
        // call, hence the local array.
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        qt_handler(message.type, context, message.text);
    }
    held.clear();
}

void fail_to_start(const std::string& reason) {
    std::fprintf(stderr, "tintora: %s\n", reason.c_str());
    std::fflush(stderr);
    // Nothing has been made yet that needs putting away.
    std::_Exit(start_failure_code);
}
