// The clipboard's keeper on Wayland: the compositor's clipboard control lets
// a program without a window set the clipboard and serve it until another
// program sets it.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <wayland-client.h>

#include "ui/qt/clipboard_keepers.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace {

// State every listener reaches through its data pointer: the bound seat and data-control manager,
// the text served, and whether the selection was taken over or the device ended.
struct WaylandKeeper {
    wl_seat* seat = nullptr;
    zwlr_data_control_manager_v1* manager = nullptr;
    std::string text;
    bool replaced = false;
};

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t) {
    auto& keeper = *static_cast<WaylandKeeper*>(data);
    const std::string_view kind = interface;
    // Only the first seat announced is bound; both globals are bound at version 1.
    if (kind == wl_seat_interface.name && !keeper.seat) {
        keeper.seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (kind == zwlr_data_control_manager_v1_interface.name) {
        keeper.manager = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
    }
}

void on_global_remove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registry_listener = {on_global, on_global_remove};

// Writes the whole text into the pipe whatever type was asked for, looping over partial writes; an
// error or a zero-length write stops early, and the fd is closed either way so the reader sees end
// of file.
void on_send(void* data, zwlr_data_control_source_v1*, const char*, std::int32_t fd) {
    const std::string& text = static_cast<WaylandKeeper*>(data)->text;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
    }
    close(fd);
}

// Another program has set the clipboard, which ends the loop in keep_on_wayland.
void on_cancelled(void* data, zwlr_data_control_source_v1*) {
    static_cast<WaylandKeeper*>(data)->replaced = true;
}

const zwlr_data_control_source_v1_listener source_listener = {on_send, on_cancelled};

// What the compositor says of the clipboard's offers is not needed: each is
// let go as it comes.
void on_data_offer(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    zwlr_data_control_offer_v1_destroy(offer);
}
void on_selection(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {}
// The device is gone, which also ends serving.
void on_finished(void* data, zwlr_data_control_device_v1*) {
    static_cast<WaylandKeeper*>(data)->replaced = true;
}

const zwlr_data_control_device_v1_listener device_listener = {on_data_offer, on_selection,
                                                              on_finished};

}  // namespace

bool keep_on_wayland(const std::string& text, int answer) {
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    // No WAYLAND_DISPLAY, or no connection, returns false before anything is made.
    if (!socket || !*socket) return false;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return false;
    WaylandKeeper keeper;
    keeper.text = text;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &keeper);
    // The roundtrip makes the compositor announce its globals and runs on_global for each before
    // the check below.
    wl_display_roundtrip(display);
    // Without both a seat and the data-control manager nothing can be offered, and false is
    // returned after cleanup.
    const bool offered = keeper.seat && keeper.manager;
    if (offered) {
        zwlr_data_control_device_v1* device =
            zwlr_data_control_manager_v1_get_data_device(keeper.manager, keeper.seat);
        zwlr_data_control_device_v1_add_listener(device, &device_listener, &keeper);
        zwlr_data_control_source_v1* source =
            zwlr_data_control_manager_v1_create_data_source(keeper.manager);
        zwlr_data_control_source_v1_add_listener(source, &source_listener, &keeper);
        // MIME names and X11-style names are both offered; on_send sends the same bytes for each.
        for (const char* type :
             {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "STRING", "TEXT"}) {
            zwlr_data_control_source_v1_offer(source, type);
        }
        zwlr_data_control_device_v1_set_selection(device, source);
        // A second roundtrip makes sure the selection reached the compositor before held is said;
        // a negative result means the connection failed.
        if (wl_display_roundtrip(display) < 0) {
            say(answer, "the Wayland compositor went away");
        } else {
            say(answer, "held");
            // Dispatches events, serving send requests, until on_cancelled or on_finished sets
            // replaced or dispatching fails.
            while (!keeper.replaced && wl_display_dispatch(display) >= 0) {
            }
        }
        // Source and device are destroyed before the manager and seat they came from.
        zwlr_data_control_source_v1_destroy(source);
        zwlr_data_control_device_v1_destroy(device);
    }
    if (keeper.manager) zwlr_data_control_manager_v1_destroy(keeper.manager);
    if (keeper.seat) wl_seat_destroy(keeper.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}
