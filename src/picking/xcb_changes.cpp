#include "picking/xcb_changes.h"

#include <cstdlib>

#include <xcb/damage.h>
#include <xcb/xinput.h>

#include "ui/loupe.h"

namespace {

// Whether a damaged rectangle meets what the last read covered, with a
// pixel of slack for the loupe stepping aside from it.
bool meets_read(const XcbChanges& changes, const xcb_rectangle_t& area) {
    const int reach = loupe_reach + 1;
    return area.x < changes.read_x + reach + 1 && changes.read_x - reach < area.x + area.width &&
           area.y < changes.read_y + reach + 1 && changes.read_y - reach < area.y + area.height;
}

void select_raw_motion(xcb_connection_t* connection, xcb_window_t root, bool on) {
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                on ? std::uint32_t{XCB_INPUT_XI_EVENT_MASK_RAW_MOTION} : 0u};
    xcb_input_xi_select_events(connection, root, 1, &selection.head);
}

}  // namespace

bool watch_changes(xcb_connection_t* connection, xcb_window_t root, XcbChanges& changes) {
    changes.pending = true;
    changes.pacer.holding = false;
    if (changes.watching) return true;
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(connection, &xcb_input_id);
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!xinput || !xinput->present || !damage || !damage->present) return false;
    // From 2.1 on, raw motion comes whatever grabs the pointer: a pick's own,
    // or another program's drag. A 2.0 client is told nothing meanwhile.
    auto* version = xcb_input_xi_query_version_reply(
        connection, xcb_input_xi_query_version(connection, 2, 2), nullptr);
    const bool xi2 = version && (version->major_version > 2 ||
                                 (version->major_version == 2 && version->minor_version >= 1));
    std::free(version);
    auto* damage_version = xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, 1, 1), nullptr);
    const bool damage_ok = damage_version != nullptr;
    std::free(damage_version);
    if (!xi2 || !damage_ok) return false;
    changes.xinput_opcode = xinput->major_opcode;
    changes.damage_notify = static_cast<std::uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);
    changes.damage = xcb_generate_id(connection);
    xcb_damage_create(connection, changes.damage, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    select_raw_motion(connection, root, true);
    xcb_flush(connection);
    changes.watching = true;
    return true;
}

void stop_watching_changes(xcb_connection_t* connection, xcb_window_t root, XcbChanges& changes) {
    if (!changes.watching) return;
    select_raw_motion(connection, root, false);
    xcb_damage_destroy(connection, changes.damage);
    xcb_flush(connection);
    // What came meanwhile is of no more use.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        std::free(event);
    changes.watching = false;
}

bool take_change_events(xcb_connection_t* connection, XcbChanges& changes) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        const int type = event->response_type & 0x7F;
        if (type == XCB_GE_GENERIC) {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if (generic->extension == changes.xinput_opcode &&
                generic->event_type == XCB_INPUT_RAW_MOTION) {
                changes.pending = true;
            }
        } else if (type == changes.damage_notify) {
            const auto* damage = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            if (meets_read(changes, damage->area)) changes.pending = true;
        }
        std::free(event);
    }
    // A broken connection ends the wait: the pass finds out.
    return (changes.pending && !changes.pacer.holding) || xcb_connection_has_error(connection);
}

int wait_for_change_ms(xcb_connection_t* connection, XcbChanges& changes, int idle_ms,
                       double frame_ms) {
    take_change_events(connection, changes);
    return pacer_pass_wait_ms(changes.pacer, changes.pending, idle_ms, frame_ms, pacer_clock_ms());
}

bool changed_since_read(xcb_connection_t* connection, xcb_window_t root, XcbChanges& changes) {
    take_change_events(connection, changes);
    // A warp (a program setting the pointer, or the arrow keys of a pick)
    // moves the pointer with no motion to tell of: asked on each tick and
    // on each input, it is seen within the tick.
    if (!changes.pending) {
        auto* pointer =
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
        changes.pending =
            pointer && (pointer->root_x != changes.read_x || pointer->root_y != changes.read_y);
        std::free(pointer);
    }
    // In a burst the change waits: the pass's wait ends when the pacer
    // lets it be read.
    return changes.pending && pacer_wait_ms(changes.pacer, pacer_clock_ms()) <= 0;
}

void note_read(XcbChanges& changes, int x, int y) {
    changes.pending = false;
    changes.read_x = x;
    changes.read_y = y;
    pacer_spend(changes.pacer, pacer_clock_ms());
}

void put_off_read(XcbChanges& changes) {
    changes.pending = true;
    pacer_hold(changes.pacer, pacer_clock_ms());
}
