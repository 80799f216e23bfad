// The queue itself, the same for every toolkit: each toolkit only turns its
// notifications into raise_event calls and waits for input.
#include <deque>

#include "ui/events.h"
#include "ui/toolkit.h"

namespace {

std::deque<Event> queue;
int program_writes = 0;

}  // namespace

void raise_event(EventKind kind, EventSource source, EventDetail detail) {
    if (program_writes > 0) return;
    const Event event{kind, source, detail};
    if (!queue.empty() && queue.back() == event) return;
    queue.push_back(event);
}

Event wait_event(int timeout_ms) {
    if (!queue.empty()) {
        const Event event = queue.front();
        queue.pop_front();
        return event;
    }
    wait_for_input(timeout_ms);
    return Event{};
}

bool events_queued() {
    return !queue.empty();
}

void clear_events() {
    queue.clear();
}

ProgramWrite::ProgramWrite() {
    ++program_writes;
}

ProgramWrite::~ProgramWrite() {
    --program_writes;
}
