/*
 * Paces reads as a token bucket on the caller's clock. Refilling adds one credit for each elapsed
 * frame, up to two. A read spends one credit and a hold empties the bucket. pacer_pass_wait_ms
 * turns a shortfall of credit into the main loop's wait.
 */
#include "picking/read_pacer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

double pacer_clock_ms() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

void pacer_refill(ReadPacer& pacer, double now_ms) {
    // A clock read out of order earns nothing.
    if (now_ms <= pacer.at_ms) return;
    pacer.credit = std::min(2.0, pacer.credit + (now_ms - pacer.at_ms) / pacer.frame_ms);
    pacer.at_ms = now_ms;
}

double pacer_wait_ms(ReadPacer& pacer, double now_ms) {
    pacer_refill(pacer, now_ms);
    // With a 16.67 ms frame, a credit of 0.25 waits (1 - 0.25) × 16.67 ≈ 12.5 ms.
    return pacer.credit >= 1 ? 0 : (1 - pacer.credit) * pacer.frame_ms;
}

int pacer_pass_wait_ms(ReadPacer& pacer, bool pending, int idle_ms, double frame_ms,
                       double now_ms) {
    pacer.frame_ms = frame_ms;
    pacer.holding = false;
    if (!pending) return idle_ms;
    const double left = pacer_wait_ms(pacer, now_ms);
    if (left <= 0) return 0;
    pacer.holding = true;
    // Rounded up, so the pass does not wake before a whole credit has been earned.
    return static_cast<int>(std::ceil(left));
}

void pacer_spend(ReadPacer& pacer, double now_ms) {
    pacer_refill(pacer, now_ms);
    pacer.credit = std::max(0.0, pacer.credit - 1);
}

void pacer_hold(ReadPacer& pacer, double now_ms) {
    pacer_refill(pacer, now_ms);
    pacer.credit = 0;
}
