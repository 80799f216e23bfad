// Built without XInput 2 or DAMAGE: the X11 reader is read once a frame.
#include "picking/xcb_changes.h"

bool watch_changes(xcb_connection_t*, xcb_window_t, XcbChanges&) {
    return false;
}
void stop_watching_changes(xcb_connection_t*, xcb_window_t, XcbChanges&) {}
bool take_change_events(xcb_connection_t*, XcbChanges&) {
    return false;
}
int wait_for_change_ms(xcb_connection_t*, XcbChanges&, int idle_ms, double) {
    return idle_ms;
}
bool changed_since_read(xcb_connection_t*, xcb_window_t, XcbChanges&) {
    return true;
}
void note_read(XcbChanges&, int, int) {}
void put_off_read(XcbChanges&) {}
