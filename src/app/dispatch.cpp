/*
 * Hands one event from the main loop's pass to its handler. Menu events go by their id, and
 * control events go by matching their source against a table of controls. Close and empty events
 * do nothing here; the loop itself ends on close.
 */
#include "app/dispatch.h"

#include "app/application.h"
#include "app/publisher.h"
#include "color/channel_handlers.h"
#include "picking/picking.h"
#include "ui/controls.h"
#include "ui/toolkit.h"

namespace {

struct ControlRoute {
    Control control;
    void (*handler)();
};

void dispatch_control(EventSource source) {
    // The table is built on each call from the current control globals. A control that is unset is
    // skipped, and the first match runs its handler.
    const ControlRoute routes[] = {
        {red_slider, on_red_slider},   {green_slider, on_green_slider},
        {blue_slider, on_blue_slider}, {red_field, on_red_field},
        {green_field, on_green_field}, {blue_field, on_blue_field},
        {hex_field, on_hex_field},     {palette_button, choose_from_palette},
        {pick_button, start_picking},
    };
    for (const ControlRoute& route : routes) {
        if (route.control && source_of(route.control) == source) {
            route.handler();
            return;
        }
    }
}

}  // namespace

void dispatch_event(const Event& event) {
    switch (event.kind) {
        case EVENT_MENU:
            switch (event.source) {
                // quit_application never returns, so this case does not fall through to help.
                case MENU_EXIT:
                    quit_application();
                case MENU_HELP:
                    show_help();
                    return;
                case MENU_STOP_PICKING:
                    stop_picking();
                    return;
                default:
                    return;
            }
        case EVENT_CONTROL:
            dispatch_control(event.source);
            return;
        case EVENT_CLOSE:  // the loop ends after this pass
        case EVENT_NONE:
            return;
    }
}

void show_help() {
    show_message_box(main_window, U"Help", Text(U"For info how to use: ") + publisher_address);
}
