// Starting and stopping Qt, its message box and what it knows of the display.
#include "ui/toolkit.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>

#include "ui/console.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/startup_messages.h"

int start_failure_code = 1;

namespace {

QApplication* toolkit = nullptr;

// Qt is given a fixed command line: the program reads its own arguments,
// and none of them is Qt's.
int toolkit_argc = 1;
char toolkit_name[] = "tintora";
char* toolkit_argv[] = {toolkit_name, nullptr};

// Qt's users of D-Bus (the accessibility bridge, the desktop portal) ask
// libdbus for the session bus. With no bus address libdbus would start
// dbus-launch and a dbus-daemon of its own, which outlive Tintora and write
// ~/.dbus: where the session has no bus, Tintora does without one.
void use_only_an_existing_session_bus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    std::error_code unknown;
    if (!runtime.isEmpty() && std::filesystem::is_socket(runtime.toStdString() + "/bus", unknown)) {
        return;  // the user's bus, which libdbus finds itself
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

// What to say when no display could be opened, and which variable to set.
std::string display_failure() {
    const std::string wayland = qEnvironmentVariable("WAYLAND_DISPLAY").toStdString();
    const std::string x11 = qEnvironmentVariable("DISPLAY").toStdString();
    if (wayland.empty() && x11.empty()) {
        fail_to_start(
            "no display to open: set DISPLAY for an X server or WAYLAND_DISPLAY for a Wayland "
            "compositor");
    }
    std::string failure = "cannot connect to ";
    if (!wayland.empty()) failure += "the Wayland compositor at WAYLAND_DISPLAY=" + wayland;
    if (!wayland.empty() && !x11.empty()) failure += " nor to ";
    if (!x11.empty()) failure += "the X server at DISPLAY=" + x11;
    return failure + ": is it running, and is the variable right?";
}

}  // namespace

void start_toolkit() {
    // A display that goes away must end the program with Qt's one line,
    // not kill it with a signal on the next write to its socket.
    std::signal(SIGPIPE, SIG_IGN);
    // Tintora keeps no settings, but Qt's color dialog saves its custom
    // colors in a per-user file shared by all Qt programs when it closes.
    // Per-user settings are pointed at a place where no file can be made.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    }
    use_only_an_existing_session_bus();
    // Tests bring their own application object.
    if (QApplication::instance()) return;
    // In a Wayland session run as a native client, whatever the desktop
    // announces, and fall back to XWayland only if Qt's Wayland platform is
    // missing. A platform chosen by the user stands.
    const bool platform_chosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (wayland && !platform_chosen) qputenv("QT_QPA_PLATFORM", "wayland;xcb");
    hold_startup_messages(platform_chosen ? std::string() : display_failure());
    toolkit = new QApplication(toolkit_argc, toolkit_argv);
    release_startup_messages();
}

std::vector<std::string> command_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// A Linux program has its standard streams wherever it was started from.
void connect_standard_streams() {}

void refuse_to_start(const std::string& reason) {
    fail_to_start(reason);
}

void stop_toolkit() {
    delete toolkit;
    toolkit = nullptr;
}

void show_message_box(Control owner, const Text& title, const Text& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdU32String(title),
                    QString::fromStdU32String(text), QMessageBox::Ok, widget_of(owner));
    box.exec();
}

double display_refresh_rate() {
    const QWidget* window = widget_of(main_window);
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->refreshRate() : 0.0;
}
