// What tells the X11 reader that a read could differ from its last one: the
// pointer's motion, from XInput 2's raw events, and a change of the screen
// around the pointer, from DAMAGE on the root window (which takes in what
// every window over it draws). Both come on the reader's own connection,
// whose descriptor the main loop's wait watches while picking. Where the
// server lacks either extension, the reader is read once a frame.
#pragma once

#include <cstdint>

#include <xcb/xcb.h>

#include "picking/read_pacer.h"

struct XcbChanges {
    bool watching = false;
    std::uint8_t xinput_opcode = 0;
    std::uint8_t damage_notify = 0;
    std::uint32_t damage = 0;
    // A change seen since the last read, and the area that read covered.
    bool pending = true;
    int read_x = 0, read_y = 0;
    // A burst of motion costs no more than a read a frame.
    ReadPacer pacer;
};

// Starts and stops telling of changes; false when the server lacks either
// extension.
bool watch_changes(xcb_connection_t* connection, xcb_window_t root, XcbChanges& changes);
void stop_watching_changes(xcb_connection_t* connection, xcb_window_t root, XcbChanges& changes);

// Takes the events that have come (on the socket or already queued by
// xcb); true when a change waits to be read and may end the wait now.
bool take_change_events(xcb_connection_t* connection, XcbChanges& changes);

// How long the pass may wait: `idle_ms` while nothing changed, else until
// the pacer lets the change be read (at once, unless in a burst).
int wait_for_change_ms(xcb_connection_t* connection, XcbChanges& changes, int idle_ms,
                       double frame_ms);

// Whether a read now could differ from the last, and the pacer lets it be
// made: a change came, or the pointer stands elsewhere (a warp tells
// nothing).
bool changed_since_read(xcb_connection_t* connection, xcb_window_t root, XcbChanges& changes);

void note_read(XcbChanges& changes, int x, int y);
// Nothing was read, but a read is owed: it comes a frame from now, as after
// a read (what the loupe stepped aside from is drawn again meanwhile).
void put_off_read(XcbChanges& changes);
