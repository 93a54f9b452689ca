#include "platform/audio_clock.h"

#include <gtest/gtest.h>

TEST(AudioClock, HeardPositionTakesOffTheQueueWithinTheEpoch)
{
    struct Case {
        int64_t start, delivered, queued, end, heard;
    } cases[] = {
        {1000, 0, 4096, 1000000, 1000},       // just started: only the queue's old sound is heard
        {1000, 4096, 4096, 1000000, 1000},    // the first block is still queued
        {1000, 4097, 4096, 1000000, 1001},    // one frame of it has been heard
        {1000, 20000, 4096, 1000000, 16904},
        {1000, 20000, 4096, 10000, 10000},    // never past the end
        {5000, 0, 4096, 1000, 5000},          // a start past the recorded end stays at the start
    };
    for (const Case& c : cases)
        EXPECT_EQ(heardPosition(c.start, c.delivered, c.queued, c.end), c.heard)
            << c.start << " " << c.delivered;
}

TEST(AudioClock, InterpolatesAtTheRateAndStopsAtTheDeliveredLimit)
{
    const int rate = 44100;
    ClockSnapshot s{10000, 10000 + 4096, 1000000000, true};
    EXPECT_EQ(interpolatedPosition(s, 999000000, rate), 10000); // a reading older than the snapshot
    EXPECT_EQ(interpolatedPosition(s, 1000000000, rate), 10000);
    EXPECT_EQ(interpolatedPosition(s, 1010000000, rate), 10441);      // 10 ms later
    EXPECT_EQ(interpolatedPosition(s, 1092000000, rate), 10000 + 4057); // 92 ms: still short of the limit
    EXPECT_EQ(interpolatedPosition(s, 1200000000, rate), 10000 + 4096); // a late callback: held at the limit

    s.running = false;
    EXPECT_EQ(interpolatedPosition(s, 1200000000, rate), 10000);
}

TEST(AudioClock, GuardHoldsBackwardStepsOnlyWithinAnEpoch)
{
    ClockGuard guard;
    EXPECT_EQ(guardedPosition(guard, 500, 1), 500);
    EXPECT_EQ(guardedPosition(guard, 480, 1), 500); // the next callback landed a little behind
    EXPECT_EQ(guardedPosition(guard, 520, 1), 520);
    EXPECT_EQ(guardedPosition(guard, 10, 2), 10);   // a seek or restart may go back
    EXPECT_EQ(guardedPosition(guard, 9, 2), 10);
}
