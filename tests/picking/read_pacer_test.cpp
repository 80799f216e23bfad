#include "picking/read_pacer.h"

#include <gtest/gtest.h>

namespace {

constexpr double frame = 1000.0 / 60;

TEST(ReadPacer, AChangeAfterRestIsReadAtOnce) {
    ReadPacer pacer;
    EXPECT_EQ(pacer_wait_ms(pacer, 5000), 0);
    pacer_spend(pacer, 5000);
    // A second change in the same instant still may be read: the spare.
    EXPECT_EQ(pacer_wait_ms(pacer, 5000), 0);
}

TEST(ReadPacer, ABurstIsReadOnceAFrameOnAverage) {
    // A 1000 Hz mouse for a second: every millisecond a change, read as
    // soon as the pacer allows.
    ReadPacer pacer;
    int reads = 0;
    for (int ms = 0; ms < 1000; ++ms) {
        if (pacer_wait_ms(pacer, ms) == 0) {
            pacer_spend(pacer, ms);
            ++reads;
        }
    }
    EXPECT_GE(reads, 60);
    EXPECT_LE(reads, 62);  // the spare read, and rounding
}

TEST(ReadPacer, ChangesAFrameApartAreEachReadAtOnceThoughTheClocksDrift) {
    // A window repainting at the display's rate, its frames a little early
    // or late against the pacer's: no change waits.
    ReadPacer pacer;
    double now = 0;
    const double jitter[] = {-1.5, 0.8, -0.4, 1.2, -1.9, 0.3};
    for (int n = 0; n < 600; ++n) {
        now = n * frame + jitter[n % 6];
        EXPECT_EQ(pacer_wait_ms(pacer, now), 0) << "change " << n;
        pacer_spend(pacer, now);
    }
}

TEST(ReadPacer, AHeldReadWaitsAWholeFrame) {
    ReadPacer pacer;
    pacer_hold(pacer, 100);
    EXPECT_DOUBLE_EQ(pacer_wait_ms(pacer, 100), frame);
    EXPECT_NEAR(pacer_wait_ms(pacer, 100 + frame / 2), frame / 2, 1e-9);
    EXPECT_EQ(pacer_wait_ms(pacer, 100 + frame), 0);
}

TEST(ReadPacer, AClockThatStepsBackSpendsNoMore) {
    ReadPacer pacer;
    pacer_spend(pacer, 100);
    pacer_spend(pacer, 100);
    EXPECT_GT(pacer_wait_ms(pacer, 50), 0);
}

TEST(ReadPacer, APassWaitsIdlyWithoutAChangeAndHoldsInABurst) {
    ReadPacer pacer;
    EXPECT_EQ(pacer_pass_wait_ms(pacer, false, 100, frame, 0), 100);
    EXPECT_FALSE(pacer.holding);
    EXPECT_EQ(pacer_pass_wait_ms(pacer, true, 100, frame, 0), 0);
    pacer_spend(pacer, 0);
    pacer_spend(pacer, 0);
    // Both reads spent: the change waits a frame, rounded up, and holds.
    EXPECT_EQ(pacer_pass_wait_ms(pacer, true, 100, frame, 0), 17);
    EXPECT_TRUE(pacer.holding);
}

}  // namespace
