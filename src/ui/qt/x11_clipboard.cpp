// The clipboard's keeper on X11. An X selection is served by its owner, so a
// text copied by a program that ends is gone with it, unless a clipboard
// manager saved it. The keeper takes the CLIPBOARD selection on a connection
// of its own, asks the clipboard manager (if one runs) to save it, and serves
// it until another program takes the clipboard.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "ui/qt/clipboard_keepers.h"

namespace {

struct Atoms {
    xcb_atom_t clipboard, targets, multiple, timestamp, atom_pair, utf8, text, plain_utf8, plain,
        manager, save_targets, scratch;
};

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

Atoms intern_atoms(xcb_connection_t* connection) {
    return {atom(connection, "CLIPBOARD"),    atom(connection, "TARGETS"),
            atom(connection, "MULTIPLE"),     atom(connection, "TIMESTAMP"),
            atom(connection, "ATOM_PAIR"),    atom(connection, "UTF8_STRING"),
            atom(connection, "TEXT"),         atom(connection, "text/plain;charset=utf-8"),
            atom(connection, "text/plain"),   atom(connection, "CLIPBOARD_MANAGER"),
            atom(connection, "SAVE_TARGETS"), atom(connection, "TINTORA_SELECTION")};
}

struct Keeper {
    xcb_connection_t* connection;
    xcb_window_t window;
    xcb_timestamp_t since;
    Atoms atoms;
    std::string text;
};

// Writes the selection in the form `target` asks for into `property` of the
// requestor; false when the keeper has no such form.
bool convert(Keeper& keeper, xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property) {
    const Atoms& a = keeper.atoms;
    xcb_connection_t* c = keeper.connection;
    if (target == a.targets) {
        const xcb_atom_t offered[] = {a.targets,       a.multiple, a.timestamp,  a.utf8,
                                      XCB_ATOM_STRING, a.text,     a.plain_utf8, a.plain};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                            std::size(offered), offered);
        return true;
    }
    if (target == a.timestamp) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1,
                            &keeper.since);
        return true;
    }
    if (target == a.utf8 || target == a.plain_utf8 || target == a.text ||
        target == XCB_ATOM_STRING || target == a.plain) {
        // Every named form is plain ASCII, which STRING's Latin-1 shares.
        const bool latin = target == XCB_ATOM_STRING || target == a.plain;
        const xcb_atom_t type = latin ? xcb_atom_t{XCB_ATOM_STRING} : a.utf8;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
                            static_cast<std::uint32_t>(keeper.text.size()), keeper.text.data());
        return true;
    }
    if (target == a.multiple) {
        // The requestor lists target and property pairs in the property;
        // a pair that cannot be converted has its target set to None.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, requestor, property, a.atom_pair, 0, 1024), nullptr);
        if (!reply) return false;
        const auto* pairs = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        std::vector<xcb_atom_t> answered(pairs, pairs + xcb_get_property_value_length(reply) / 4);
        std::free(reply);
        for (std::size_t at = 0; at + 1 < answered.size(); at += 2) {
            if (answered[at] == a.multiple ||
                !convert(keeper, requestor, answered[at], answered[at + 1])) {
                answered[at] = XCB_ATOM_NONE;
            }
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, a.atom_pair, 32,
                            static_cast<std::uint32_t>(answered.size()), answered.data());
        return true;
    }
    return false;
}

void answer_request(Keeper& keeper, const xcb_selection_request_event_t& request) {
    // Clients from before ICCCM 2 name no property: the target is used.
    const xcb_atom_t property =
        request.property == XCB_ATOM_NONE ? request.target : request.property;
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = request.selection == keeper.atoms.clipboard &&
                              convert(keeper, request.requestor, request.target, property)
                          ? property
                          : xcb_atom_t{XCB_ATOM_NONE};
    xcb_send_event(keeper.connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(keeper.connection);
}

// The server's time now, for taking the selection: ICCCM asks owners for a
// real timestamp, which a property change on the keeper's window gives.
xcb_timestamp_t server_time(Keeper& keeper) {
    xcb_change_property(keeper.connection, XCB_PROP_MODE_APPEND, keeper.window,
                        keeper.atoms.scratch, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(keeper.connection);
    while (xcb_generic_event_t* event = xcb_wait_for_event(keeper.connection)) {
        const bool changed = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
        const xcb_timestamp_t time =
            changed ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
        std::free(event);
        if (changed) return time;
    }
    return XCB_CURRENT_TIME;
}

}  // namespace

void keep_on_x11(const std::string& text, int answer) {
    int screen_number = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(connection)) {
        say(answer, "cannot connect to the X server to hold the clipboard");
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int skip = 0; skip < screen_number && screens.rem > 1; ++skip)
        xcb_screen_next(&screens);
    Keeper keeper{connection, xcb_generate_id(connection), 0, intern_atoms(connection), text};
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, keeper.window, screens.data->root, 0, 0, 1,
                      1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    keeper.since = server_time(keeper);
    xcb_set_selection_owner(connection, keeper.window, keeper.atoms.clipboard, keeper.since);
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, keeper.atoms.clipboard), nullptr);
    const bool held = owner && owner->owner == keeper.window;
    std::free(owner);
    if (!held) {
        say(answer, "another program kept the clipboard");
        return;
    }
    say(answer, "held");
    // A clipboard manager that takes SAVE_TARGETS copies the forms listed
    // and says so; the keeper then has nothing left to do. Managers that
    // instead copy on every change of owner and restore the clipboard when
    // its owner has gone say nothing, and the keeper serves on.
    const xcb_atom_t saved[] = {keeper.atoms.utf8, XCB_ATOM_STRING, keeper.atoms.text,
                                keeper.atoms.plain_utf8, keeper.atoms.plain};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, keeper.window, keeper.atoms.scratch,
                        XCB_ATOM_ATOM, 32, std::size(saved), saved);
    xcb_convert_selection(connection, keeper.window, keeper.atoms.manager,
                          keeper.atoms.save_targets, keeper.atoms.scratch, keeper.since);
    xcb_flush(connection);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const int type = event->response_type & 0x7F;
        if (type == XCB_SELECTION_REQUEST) {
            answer_request(keeper, *reinterpret_cast<xcb_selection_request_event_t*>(event));
        }
        const auto* saved = reinterpret_cast<xcb_selection_notify_event_t*>(event);
        const bool taken =
            type == XCB_SELECTION_CLEAR ||
            (type == XCB_SELECTION_NOTIFY && saved->selection == keeper.atoms.manager &&
             saved->property != XCB_ATOM_NONE);
        std::free(event);
        if (taken) break;
    }
    xcb_disconnect(connection);
}
