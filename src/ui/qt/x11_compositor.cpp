#include "ui/qt/x11_compositor.h"

#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>
#include <string>

#include <xcb/xcb.h>

namespace {

xcb_connection_t* x_connection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

void set_cardinal(xcb_connection_t* connection, xcb_window_t window, const char* property,
                  xcb_atom_t type, std::uint32_t value) {
    const xcb_atom_t name = atom(connection, property);
    if (name == XCB_ATOM_NONE || type == XCB_ATOM_NONE) return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, name, type, 32, 1, &value);
}

}  // namespace

void draw_without_effects(QWindow* window) {
    xcb_connection_t* connection = x_connection();
    if (!connection || !window) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Qt names the window a tooltip, which picom's example configuration
    // draws at 75 % opacity with a shadow; a drag-and-drop icon follows the
    // pointer as the loupe does, and is left as it is.
    set_cardinal(connection, id, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM,
                 atom(connection, "_NET_WM_WINDOW_TYPE_DND"));
    // picom and compton: no shadow, whatever their rules for the type.
    set_cardinal(connection, id, "_COMPTON_SHADOW", XCB_ATOM_CARDINAL, 0);
    // Fully opaque: this wins over picom's opacity for the type and over
    // inactive-opacity, and xcompmgr, KWin and Mutter honour it too.
    set_cardinal(connection, id, "_NET_WM_WINDOW_OPACITY", XCB_ATOM_CARDINAL, 0xFFFFFFFFu);
    xcb_flush(connection);
}

bool compositor_running() {
    xcb_connection_t* connection = x_connection();
    if (!connection) return false;
    // A compositing manager owns _NET_WM_CM_Sn for each screen n it draws;
    // Qt shows its windows on one screen, so any owner counts.
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    for (int screen = 0; screen < screens; ++screen) {
        const xcb_atom_t selection = atom(connection, "_NET_WM_CM_S" + std::to_string(screen));
        if (selection == XCB_ATOM_NONE) continue;
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, selection), nullptr);
        const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
        std::free(reply);
        if (owned) return true;
    }
    return false;
}
