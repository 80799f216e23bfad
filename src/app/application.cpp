#include "app/application.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "app/dispatch.h"
#include "app/publisher.h"
#include "color/channel_handlers.h"
#include "color/color_state.h"
#include "color/preview.h"
#include "picking/picking.h"
#include "picking/screen.h"
#include "ui/control_ops.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "ui/toolkit.h"

void start_application() {
    red = green = blue = 0;
    picking_active = 0;
    cursor_x = cursor_y = 0;
    if (const auto refused = screen_reader_refused()) refuse_to_start(*refused);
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
    screen_descriptor_watch = watch_descriptor;
    acquire_screen_dc();
}

int pass_wait_ms() {
    if (!picking_active) return 100;
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point origin = Clock::now();
    const double rate = display_refresh_rate();
    const std::chrono::microseconds frame(
        rate < 1.0 ? 16667 : std::clamp(static_cast<int>(1e6 / rate), 1000, 100000));
    // A reader told of every change ends the wait itself when one comes;
    // otherwise the wait is the idle one.
    if (screen_tells_changes(screen_dc)) {
        return screen_wait_ms(screen_dc, 100, static_cast<double>(frame.count()) / 1000.0);
    }
    // Otherwise passes keep pace with the display, so the swatch follows
    // the pointer as smoothly as the screen can show it: each wait ends on
    // the next boundary of a grid of frames.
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
    hide_loupe();
    release_screen_dc();
    unbind_stop_key();
    destroy_main_window();
    clear_events();
    stop_toolkit();
}

void shutdown_application() {
    release_application();
    std::exit(0);
}

void quit_application() {
    shutdown_application();
}
