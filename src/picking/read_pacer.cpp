#include "picking/read_pacer.h"

#include <algorithm>

void pacer_refill(ReadPacer& pacer, double now_ms) {
    // A clock read out of order earns nothing.
    if (now_ms <= pacer.at_ms) return;
    pacer.credit = std::min(2.0, pacer.credit + (now_ms - pacer.at_ms) / pacer.frame_ms);
    pacer.at_ms = now_ms;
}

double pacer_wait_ms(ReadPacer& pacer, double now_ms) {
    pacer_refill(pacer, now_ms);
    return pacer.credit >= 1 ? 0 : (1 - pacer.credit) * pacer.frame_ms;
}

void pacer_spend(ReadPacer& pacer, double now_ms) {
    pacer_refill(pacer, now_ms);
    pacer.credit = std::max(0.0, pacer.credit - 1);
}

void pacer_hold(ReadPacer& pacer, double now_ms) {
    pacer_refill(pacer, now_ms);
    pacer.credit = 0;
}
