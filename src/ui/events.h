// The event queue between the window system and the main loop.
//
// wait_event either hands out the oldest queued event or lets the window
// system deliver input, never both, so the events that an input raises come
// out only in later calls: a whole pass of the main loop always runs between
// an input and the first handler it triggers. Program writes to controls
// raise nothing.
#pragma once

#include <cstdint>

#include "ui/controls.h"

enum EventKind { EVENT_NONE, EVENT_CONTROL, EVENT_MENU, EVENT_CLOSE };

enum EventDetail {
    DETAIL_NONE,
    DETAIL_TEXT_CHANGED,
    DETAIL_FOCUS_GAINED,
    DETAIL_FOCUS_LOST,
    DETAIL_SCROLLED,
    DETAIL_CLICKED,
};

// A control's or window's handle, or a menu item's id.
using EventSource = std::uintptr_t;

struct Event {
    EventKind kind = EVENT_NONE;
    EventSource source = 0;
    EventDetail detail = DETAIL_NONE;

    friend bool operator==(const Event&, const Event&) = default;
};

inline EventSource source_of(Control control) {
    return reinterpret_cast<EventSource>(control);
}

// Queues an event unless a program write is in progress or the newest queued
// event is the same one.
void raise_event(EventKind kind, EventSource source, EventDetail detail);

Event wait_event(int timeout_ms);

bool events_queued();

// Drops every queued event; used when the window goes away.
void clear_events();

// Held for the length of a program write to a control.
struct ProgramWrite {
    ProgramWrite();
    ~ProgramWrite();
    ProgramWrite(const ProgramWrite&) = delete;
    ProgramWrite& operator=(const ProgramWrite&) = delete;
};

// Plain S (no Shift, Ctrl or Alt) raises MENU_STOP_PICKING while main_window
// is the active window, before the focused control sees the key.
void bind_stop_key();
void unbind_stop_key();
