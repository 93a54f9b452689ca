#include "platform/audio.h"
#include "platform/audio_clock.h"
#include "sound_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <deque>
#include <thread>

using namespace soundtest;

namespace {

// A stream reads its MP3 block in place from the mixing thread, so every block a test opens is
// kept by the fixture until TearDown has closed the sound system, even when an ASSERT leaves early.
class Audio : public testing::Test {
protected:
    void TearDown() override
    {
        audioClose();
        audioUseOfflineClock(0);
    }

    const std::vector<unsigned char>& keep(std::vector<unsigned char> bytes)
    {
        return blocks.emplace_back(std::move(bytes));
    }

private:
    std::deque<std::vector<unsigned char>> blocks;
};

} // namespace

TEST_F(Audio, ErrorCodesFollowTheSoundErrorTable)
{
    const std::vector<unsigned char>& tone = keep(readBytes(toneFile()));
    ASSERT_FALSE(tone.empty());
    EXPECT_EQ(audioStreamOpenMemory(tone.data(), tone.size()), 0);
    EXPECT_EQ(audioLastError(), AudioNotInitialised);
    EXPECT_FALSE(audioInit(4000, 32));
    EXPECT_EQ(audioLastError(), AudioBadParameter);

    ASSERT_TRUE(audioInit(44100, 1));
    EXPECT_TRUE(audioInit(44100, 1)); // a second start changes nothing
    EXPECT_EQ(audioLastError(), AudioOk);
    EXPECT_FALSE(audioSetBufferSize(100));
    EXPECT_EQ(audioLastError(), AudioAlreadyInitialised);
    EXPECT_FALSE(audioSetDriver(audioNumDrivers()));
    EXPECT_EQ(audioLastError(), AudioAlreadyInitialised);

    const std::vector<unsigned char>& junk = keep(std::vector<unsigned char>(3000, 0x55));
    EXPECT_EQ(audioStreamOpenMemory(junk.data(), junk.size()), 0);
    EXPECT_EQ(audioLastError(), AudioUnknownFormat);
    EXPECT_EQ(audioStreamOpenMemory(tone.data(), 0), 0);
    EXPECT_EQ(audioLastError(), AudioBadParameter);
    EXPECT_EQ(audioStreamPlay(0), -1);
    EXPECT_EQ(audioLastError(), AudioBadParameter);

    AudioStream a = audioStreamOpenMemory(tone.data(), tone.size());
    AudioStream b = audioStreamOpenMemory(tone.data(), tone.size());
    ASSERT_NE(a, 0);
    ASSERT_NE(b, a);
    EXPECT_EQ(audioStreamPlay(a), 0);
    EXPECT_EQ(audioStreamPlay(b), -1); // one channel only
    EXPECT_EQ(audioLastError(), AudioNoFreeChannel);
    EXPECT_FALSE(audioSetPan(1, AudioPanStereo));
    EXPECT_FALSE(audioSetPan(0, 256));
    EXPECT_TRUE(audioSetPan(0, AudioPanStereo));
    EXPECT_FALSE(audioStreamSetTime(a, audioStreamLengthMs(a) + 1));
    EXPECT_EQ(audioLastError(), AudioBadParameter);
}

TEST_F(Audio, ClosedHandlesAreHarmless)
{
    const std::vector<unsigned char>& tone = keep(readBytes(toneFile()));
    ASSERT_TRUE(audioInit(44100, 4));
    AudioStream s = audioStreamOpenMemory(tone.data(), tone.size());
    ASSERT_EQ(audioStreamPlay(s), 0);
    EXPECT_TRUE(audioStreamClose(s));
    EXPECT_FALSE(audioStreamClose(s));
    EXPECT_EQ(audioLastError(), AudioBadParameter);
    EXPECT_EQ(audioStreamPlay(s), -1);
    EXPECT_FALSE(audioStreamSetTime(s, 0));
    EXPECT_EQ(audioStreamTimeMs(s), 0);
    // The freed channel and a new handle: handles are never reused.
    AudioStream t = audioStreamOpenMemory(tone.data(), tone.size());
    EXPECT_NE(t, s);
    EXPECT_EQ(audioStreamPlay(t), 0);
    audioClose();
    audioClose();
    EXPECT_FALSE(audioStarted());
    EXPECT_EQ(audioStreamTimeMs(t), 0);
}

TEST_F(Audio, LengthIsExactInMixingFramesWhateverTheFileRate)
{
    ASSERT_TRUE(audioUseOfflineClock(30));
    ASSERT_TRUE(audioInit(44100, 4));
    const std::vector<unsigned char>& tone = keep(readBytes(toneFile()));
    EXPECT_EQ(audioStreamLengthMs(audioStreamOpenMemory(tone.data(), tone.size())), 1500);

    // Frames of 1152 samples: at 44100 Hz the length is exact, at 48000 Hz it is resampled.
    const std::vector<unsigned char>& at44 = keep(silentMp3Frames(100, 44100));
    const std::vector<unsigned char>& at48 = keep(silentMp3Frames(100, 48000));
    EXPECT_EQ(audioStreamLengthMs(audioStreamOpenMemory(at44.data(), at44.size())), 115200 * 1000 / 44100);
    EXPECT_NEAR(audioStreamLengthMs(audioStreamOpenMemory(at48.data(), at48.size())), 2400, 1);
}

TEST_F(Audio, OfflineClockStepsExactlyOneFramePerAdvance)
{
    for (double fps : {30.0, 60.0, 25.0, 29.97}) {
        ASSERT_TRUE(audioUseOfflineClock(fps));
        ASSERT_TRUE(audioInit(44100, 4));
        const std::vector<unsigned char>& silence = keep(silentMp3Frames(silentFramesFor(400000)));
        AudioStream s = audioStreamOpenMemory(silence.data(), silence.size());
        ASSERT_EQ(audioStreamPlay(s), 0);
        ASSERT_TRUE(audioStreamSetTime(s, 1000));
        for (int n = 0; n <= 9000; n++) { // up to six minutes: no error piles up
            ASSERT_EQ(audioStreamTimeMs(s), 1000 + static_cast<int>(std::floor(n * 1000.0 / fps + 1e-9)))
                << fps << " fps, frame " << n;
            audioAdvanceOfflineClock();
        }
        audioClose();
    }
}

namespace {
std::atomic<int> endCalls{0};
std::atomic<bool> endOnMainThread{false};
std::thread::id mainThread;
bool restartOnEnd(AudioStream stream)
{
    endCalls++;
    endOnMainThread = std::this_thread::get_id() == mainThread;
    audioStreamPlay(stream);
    return true;
}
bool stopOnEnd(AudioStream)
{
    endCalls++;
    return true;
}
} // namespace

TEST_F(Audio, OfflineEndCallbackFiresWhenThePositionReachesTheEnd)
{
    ASSERT_TRUE(audioUseOfflineClock(10));
    ASSERT_TRUE(audioInit(44100, 4));
    const std::vector<unsigned char>& tone = keep(readBytes(toneFile()));
    AudioStream s = audioStreamOpenMemory(tone.data(), tone.size());
    ASSERT_TRUE(audioStreamSetEndCallback(s, restartOnEnd));
    ASSERT_EQ(audioStreamPlay(s), 0);
    endCalls = 0;
    for (int n = 1; n < 15; n++)
        audioAdvanceOfflineClock();
    EXPECT_EQ(audioStreamTimeMs(s), 1400);
    EXPECT_EQ(endCalls, 0);
    audioAdvanceOfflineClock(); // 1500 ms: the end
    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(audioStreamTimeMs(s), 0); // started again
    audioAdvanceOfflineClock();
    EXPECT_EQ(audioStreamTimeMs(s), 100);

    // Without a restart the stream stops, rewound, and stays put.
    ASSERT_TRUE(audioStreamSetEndCallback(s, stopOnEnd));
    ASSERT_TRUE(audioStreamSetTime(s, 1450));
    audioAdvanceOfflineClock();
    EXPECT_EQ(endCalls, 2);
    audioAdvanceOfflineClock();
    EXPECT_EQ(audioStreamTimeMs(s), 0);
    EXPECT_EQ(endCalls, 2);
}

// Real playback through SDL's dummy driver (SDL_AUDIODRIVER=dummy): a device thread that asks
// for a block about every 93 ms.
TEST_F(Audio, PositionIsMonotonicAndFollowsTheWallClockDuringPlayback)
{
    ASSERT_TRUE(audioSetBufferSize(100));
    ASSERT_TRUE(audioInit(44100, 32)) << audioLastError();
    const std::vector<unsigned char>& silence = keep(silentMp3Frames(silentFramesFor(20000)));
    AudioStream s = audioStreamOpenMemory(silence.data(), silence.size());
    ASSERT_EQ(audioStreamPlay(s), 0);
    sleepMs(300); // past the first block, which is heard only after the queue
    int64_t wallStart = monotonicNs();
    int first = audioStreamTimeMs(s);
    int previous = first;
    int distinct = 0;
    while (monotonicNs() - wallStart < 1200000000) {
        sleepMs(4);
        int now = audioStreamTimeMs(s);
        ASSERT_GE(now, previous);
        distinct += now != previous;
        previous = now;
    }
    double wallMs = (monotonicNs() - wallStart) / 1e6;
    EXPECT_NEAR(previous - first, wallMs, 150); // follows the wall clock, one block of slack
    EXPECT_GT(distinct, 50); // moves between callbacks, not in ~13 jumps of 93 ms
}

TEST_F(Audio, SeekMovesThePositionBothWays)
{
    ASSERT_TRUE(audioInit(44100, 32)) << audioLastError();
    const std::vector<unsigned char>& silence = keep(silentMp3Frames(silentFramesFor(200000)));
    AudioStream s = audioStreamOpenMemory(silence.data(), silence.size());
    ASSERT_TRUE(audioStreamSetTime(s, 500)); // before playing: playing starts there
    EXPECT_EQ(audioStreamTimeMs(s), 500);
    ASSERT_EQ(audioStreamPlay(s), 0);
    EXPECT_EQ(audioStreamTimeMs(s), 500);
    ASSERT_TRUE(audioStreamSetTime(s, 150000));
    int64_t seekNs = monotonicNs();
    EXPECT_EQ(audioStreamTimeMs(s), 150000);
    sleepMs(600);
    int later = audioStreamTimeMs(s);
    double wallMs = (monotonicNs() - seekNs) / 1e6;
    // The new sound is heard once it has passed the device queue: one to two blocks of ~93 ms.
    EXPECT_GT(later, 150000 + wallMs - 250);
    EXPECT_LE(later, 150000 + wallMs + 20);
    ASSERT_TRUE(audioStreamSetTime(s, 11900));
    EXPECT_EQ(audioStreamTimeMs(s), 11900);
}

TEST_F(Audio, EndCallbackRunsOffTheMainThreadAndCanRestartTheStream)
{
    ASSERT_TRUE(audioInit(44100, 32)) << audioLastError();
    const std::vector<unsigned char>& tone = keep(readBytes(toneFile()));
    AudioStream s = audioStreamOpenMemory(tone.data(), tone.size());
    ASSERT_TRUE(audioStreamSetEndCallback(s, restartOnEnd));
    mainThread = std::this_thread::get_id();
    endCalls = 0;
    endOnMainThread = true;
    ASSERT_EQ(audioStreamPlay(s), 0);
    ASSERT_TRUE(audioStreamSetTime(s, 1200));
    int highest = 0;
    ASSERT_TRUE(waitFor([&] { return endCalls > 0; }, 3000));
    EXPECT_FALSE(endOnMainThread);
    EXPECT_EQ(endCalls, 1);
    highest = audioStreamTimeMs(s);
    EXPECT_LT(highest, 600); // back at the start
    ASSERT_TRUE(waitFor([&] { return audioStreamTimeMs(s) > highest + 100; }, 2000)); // and playing
}
