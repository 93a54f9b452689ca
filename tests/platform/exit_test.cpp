#include "platform/audio.h"
#include "platform/exit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Runs after exitProcess has done its part, like the static destructors that free the sound
// layer's buffers: the audio thread must be gone by then.
void reportSoundAtExit() { std::fprintf(stderr, "sound running at exit: %d\n", audioStarted() ? 1 : 0); }

void cleanupThatEndsTheProcessAgain()
{
    std::fprintf(stderr, "cleanup\n");
    exitProcess(9); // a cleanup step that ends the process itself: straight to the shutdown
}

} // namespace

TEST(ExitProcessDeathTest, RunsTheCleanupOnceAndClosesTheSoundBeforeExit)
{
    // A fresh process rather than a fork: a fork of a runner whose GL driver has threads of its
    // own can hang in the driver's exit handler.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(reportSoundAtExit);
            if (!audioInit(44100, 32)) std::exit(3); // SDL's dummy device: a real audio thread
            setExitCleanup(cleanupThatEndsTheProcessAgain);
            exitProcess(7);
        },
        testing::ExitedWithCode(9), "^cleanup\nsound running at exit: 0\n$");
    GTEST_FLAG_SET(death_test_style, style);
}
