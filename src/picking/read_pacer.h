// How often a reader told of changes may read the screen: a change is read
// at once, and a burst of them (a 1000 Hz mouse, a window repainting faster
// than the display) costs no more than a read a frame on average. Reads
// earn credit at one a frame, up to two, so a change that comes a frame
// after the last read is read at once even when the two clocks drift
// against each other; a read spends one.
#pragma once

struct ReadPacer {
    double frame_ms = 1000.0 / 60;
    double credit = 2;
    double at_ms = 0;  // when the credit was last brought up to date
    // The pass is waiting for the pacer: a change that comes ends no wait.
    bool holding = false;
};

// The steady clock the readers pace by, in milliseconds.
double pacer_clock_ms();

// The credit at `now_ms` (any steady clock, in milliseconds).
void pacer_refill(ReadPacer& pacer, double now_ms);
// How long until a read may be made: 0 when it may now.
double pacer_wait_ms(ReadPacer& pacer, double now_ms);
// How long a pass may wait, a frame being `frame_ms`: `idle_ms` while no
// change is pending, else until the pacer lets it be read (holding
// meanwhile).
int pacer_pass_wait_ms(ReadPacer& pacer, bool pending, int idle_ms, double frame_ms, double now_ms);
// A read was made.
void pacer_spend(ReadPacer& pacer, double now_ms);
// No read was made, and the next must wait a whole frame (for what the
// loupe stepped aside from to be drawn again).
void pacer_hold(ReadPacer& pacer, double now_ms);
