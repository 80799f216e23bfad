#pragma once

#include "ui/events.h"

// Runs the one handler that the event's kind and source select; any other
// event does nothing.
void dispatch_event(const Event& event);

// The modal "Help" box.
void show_help();
