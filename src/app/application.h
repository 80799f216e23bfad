// Start-up, the main loop and shutdown. Everything runs on the one GUI
// thread; there are no timers of the program's own and no worker threads.
#pragma once

#include "ui/events.h"

// The entry point: starts up, runs passes until the window is closed, then
// shuts down. Ends the process with exit code 0.
[[noreturn]] void run_application();

// Start-up in its fixed order, up to the first pass of the loop.
void start_application();

// One pass of the main loop, waiting at most `wait_ms` for input; returns
// the event that the pass handed out.
Event run_pass(int wait_ms);

// The wait of one pass: 100 ms, and while picking the display's frame
// interval, so the swatch follows the cursor smoothly; or, where the screen
// reader is told of every change, 100 ms while nothing changes and, after
// a change, no longer than the pace of reads allows.
int pass_wait_ms();

// Releases the screen, the window and the toolkit, in that order.
void release_application();

[[noreturn]] void shutdown_application();

// The handler of "Exit": ends the program at once, in the middle of its pass.
[[noreturn]] void quit_application();
