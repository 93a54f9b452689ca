#include "state/show_state.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Every show-wide value moved away from its start, then reset: each must be back, and the
// random generator must give the same sequence as after the first reset with the same seed.
TEST(ShowState, ResetPutsEveryValueBackAndReseedsTheGenerator)
{
    showSeed = 77;
    resetShowState();
    const int firstDraw = nextShowRandom(showRandom);

    demoTime = 12.5f;
    screenWidth = 1024;
    screenHeight = 768;
    colourBits = 16;
    fullscreen = false;
    windowActive = false;
    keys['C'] = true;
    light1Position[0] = 3;
    fogColour[3] = 1;
    sceneNumber = 5;
    overlayEnabled = false;
    showStatistics = true;
    sceneChangeTimes[3] = 40;
    sceneChangeCount = 4;
    nextSceneIndex = 3;
    loadingStep = 5;
    demoEndTime = 200;
    timeline.events.resize(3);
    timeline.eventCount = 3;
    starMove[1] = 0.9f;
    dotSize = 0.05f;
    starField.stars.resize(90);
    starSpeed = 1.3f;
    texScrollU = 4;
    texScrollV = 5;
    tunnelProjectionSet = true;
    eyeResetPending = false;
    wobbleRing[7].y = 2;

    resetShowState();
    EXPECT_EQ(nextShowRandom(showRandom), firstDraw);
    EXPECT_EQ(demoTime, 0.0f);
    EXPECT_EQ(screenWidth, 640);
    EXPECT_EQ(screenHeight, 480);
    EXPECT_EQ(colourBits, 32);
    EXPECT_TRUE(fullscreen);
    EXPECT_TRUE(windowActive);
    EXPECT_FALSE(keys['C']);
    EXPECT_EQ(light1Position[0], 0.0f);
    EXPECT_EQ(light1Position[1], -0.01f);
    EXPECT_EQ(fogColour[3], 0.1f);
    EXPECT_EQ(sceneNumber, 0);
    EXPECT_TRUE(overlayEnabled);
    EXPECT_FALSE(showStatistics);
    EXPECT_EQ(sceneChangeTimes[3], 0.0f);
    EXPECT_EQ(sceneChangeCount, 0);
    EXPECT_EQ(nextSceneIndex, 1);
    EXPECT_EQ(loadingStep, 0);
    EXPECT_EQ(demoEndTime, 0.0f);
    EXPECT_TRUE(timeline.events.empty());
    EXPECT_EQ(timeline.eventCount, 0);
    EXPECT_EQ(starMove[0], 0.0f);
    EXPECT_EQ(starMove[1], 0.2f);
    EXPECT_EQ(starMove[2], 0.3f);
    EXPECT_EQ(dotSize, 0.0f);
    EXPECT_TRUE(starField.stars.empty());
    EXPECT_EQ(starSpeed, 1.0f);
    EXPECT_EQ(texScrollU, 0.0f);
    EXPECT_EQ(texScrollV, 0.0f);
    EXPECT_FALSE(tunnelProjectionSet);
    EXPECT_TRUE(eyeResetPending);
    EXPECT_EQ(wobbleRing[7].y, 0.0f);
}

// The show's generator gives what the C library's rand() gives after srand() with the same seed,
// so captures keep their stars and jitter.
TEST(ShowRandom, MatchesTheCLibraryGenerator)
{
    for (unsigned seed : {0u, 1u, 7u, 12345u, 4294967295u}) {
        ShowRandom random;
        seedShowRandom(random, seed);
        std::srand(seed);
        for (int i = 0; i < 20000; ++i) ASSERT_EQ(nextShowRandom(random), std::rand()) << "seed " << seed << " draw " << i;
    }
}
