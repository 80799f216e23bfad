#include "app/application.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>

#include "app/dispatch.h"
#include "app/publisher.h"
#include "color/channel_handlers.h"
#include "color/color_state.h"
#include "color/preview.h"
#include "picking/picking.h"
#include "ui/control_ops.h"
#include "ui/controls.h"
#include "ui/events.h"

namespace {

QApplication* toolkit = nullptr;

// Qt is given a fixed command line: the program takes no arguments.
int toolkit_argc = 1;
char toolkit_name[] = "tintora";
char* toolkit_argv[] = {toolkit_name, nullptr};

void start_toolkit() {
    // Tintora keeps no settings, but Qt's color dialog saves its custom
    // colors in a per-user file shared by all Qt programs when it closes.
    // Per-user settings are pointed at a place where no file can be made.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    }
    // Tests bring their own application object.
    if (QApplication::instance()) return;
    // In a Wayland session run as a native client, whatever the desktop
    // announces, and fall back to XWayland only if Qt's Wayland platform is
    // missing. A platform chosen by the user stands.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "wayland;xcb");
    }
    toolkit = new QApplication(toolkit_argc, toolkit_argv);
}

}  // namespace

void start_application() {
    red = green = blue = 0;
    picking_active = 0;
    cursor_x = cursor_y = 0;
    start_toolkit();
    load_font(FONT_BUTTON, "Arial", 9);
    load_font(FONT_CHANNEL, "Arial Black", 10);
    build_main_window(0, 0, 575, 170);
    set_window_title(main_window, Text(U"Tintora - V1.1 - ") + publisher_address);
    set_control_text(red_field, U"0");
    set_control_text(green_field, U"0");
    set_control_text(blue_field, U"0");
    fill_preview_black();
    picking_active = 0;
    bind_stop_key();
    acquire_screen_dc();
}

int pass_wait_ms() {
    if (!picking_active) return 100;
    // While picking, passes keep pace with the display, so the swatch
    // follows the pointer as smoothly as the screen can show it: each wait
    // ends on the next boundary of a grid of frames.
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point origin = Clock::now();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double rate = screen ? screen->refreshRate() : 0.0;
    const std::chrono::microseconds frame(
        rate < 1.0 ? 16667 : std::clamp(static_cast<int>(1e6 / rate), 1000, 100000));
    const auto into_frame =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - origin) % frame;
    return static_cast<int>(
        std::chrono::ceil<std::chrono::milliseconds>(frame - into_frame).count());
}

Event run_pass(int wait_ms) {
    const Event event = wait_event(wait_ms);
    dispatch_event(event);
    if (picking_active) sample_desktop_pixel();
    clamp_channel_fields();
    return event;
}

void run_application() {
    start_application();
    while (run_pass(pass_wait_ms()).kind != EVENT_CLOSE) {
    }
    shutdown_application();
}

void release_application() {
    release_screen_dc();
    unbind_stop_key();
    destroy_main_window();
    clear_events();
    delete toolkit;
    toolkit = nullptr;
}

void shutdown_application() {
    release_application();
    std::exit(0);
}

void quit_application() {
    shutdown_application();
}
