// The offline back end on its own, with neither SDL nor the decoder: a stream is only its length.
#include "platform/audio_internal.h"

#include <gtest/gtest.h>

using namespace audioimpl;

TEST(AudioOffline, CountsStepsFromTheEpochAndEndsAtTheLength)
{
    const int rate = 44100;
    struct Case {
        double fps;
        int lengthMs, stepsBefore, startMs, steps, heardMs;
        bool atEnd;
    } cases[] = {
        {30, 10000, 0, 0, 3, 100, false},
        {30, 10000, 250, 0, 3, 100, false},         // the clock ran before the start: not counted
        {29.97, 360000, 7, 1000, 8991, 301000, false}, // 8991 steps of 1/29.97 s are 300 s exactly
        {10, 1500, 0, 1350, 1, 1450, false},        // a step short of the end
        {10, 1500, 0, 1400, 1, 1500, true},         // exactly at the length: heard to its end
        {10, 1500, 0, 1300, 5, 1500, true},         // held at the length past the end
        {10, 1500, 3, 1500, 0, 1500, true},         // an epoch started at the length has ended
    };
    for (const Case& c : cases) {
        AudioSettings settings;
        settings.offlineFps = c.fps;
        ASSERT_TRUE(offlineBackend.open(rate, settings)); // a fresh clock every time
        Stream s;
        s.decoder.lengthFrames = msToFrames(c.lengthMs, rate);
        for (int n = 0; n < c.stepsBefore; n++)
            offlineBackend.advance();
        offlineBackend.beginEpoch(s, msToFrames(c.startMs, rate));
        for (int n = 0; n < c.steps; n++)
            offlineBackend.advance();
        EXPECT_EQ(offlineBackend.heardMs(s), c.heardMs) << c.fps << " fps from " << c.startMs << " ms";
        EXPECT_EQ(offlineBackend.callbackMs(s), c.heardMs);
        EXPECT_EQ(offlineBackend.heardToEnd(s), c.atEnd) << c.fps << " fps from " << c.startMs << " ms";
        offlineBackend.close();
    }
    EXPECT_EQ(offlineBackend.numDrivers(), 0);
}
