#include "shell/show.h"
#include "shell/show_window.h"
#include "state/show_state.h"
#include "support/gl_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>

namespace {

// Pixel column of an eye-space x on the plane z = -1 under the loading bar's projection.
int columnOf(float eyeX)
{
    const double halfWidth = std::tan(22.5 * M_PI / 180.0) * 640.0 / 480.0;
    return int((eyeX / halfWidth + 1.0) * 0.5 * 640.0);
}

} // namespace

TEST(LoadingBar, FillGrowsByATenthPerStepInsideTheFrame)
{
    ASSERT_TRUE(useTestContext(640, 480));
    screenWidth = 640;
    screenHeight = 480;
    const int row = 211; // halfway up the bar (eye y = 0.05)
    for (int step = 0; step <= 5; ++step) {
        SCOPED_TRACE(step);
        loadingStep = step;
        drawLoadingBar();
        EXPECT_EQ(loadingStep, step + 1);
        const int left = columnOf(-0.3f), right = columnOf(0.1f * float(step) - 0.2f);
        EXPECT_EQ(pixelAt(left + 3, row).r, 0) << "fill starts at the frame's left edge";
        EXPECT_EQ(pixelAt(right - 3, row).r, 0) << "fill reaches 0.1 x step";
        if (step < 5) {
            EXPECT_EQ(pixelAt(right + 3, row).r, 255) << "white beyond the fill";
        }
        EXPECT_EQ(pixelAt(columnOf(0.4f), 20).r, 255) << "white clear colour above the bar";
    }
    saveFrame("loading-bar-step5", 640, 480);
    loadingStep = 6;
    drawLoadingBar();
    EXPECT_EQ(loadingStep, 1) << "a step past 5 starts over at 0";
}

TEST(ShowKeys, HeldKeysActOnceAndAgainAfterRelease)
{
    resetShowState(); // no scene changes: R has nothing to seek to; only the latch matters here
    KeyLatches latches;

    keys['C'] = true;
    for (int frame = 0; frame < 5; ++frame) handleShowKeys(latches);
    EXPECT_FALSE(overlayEnabled);
    keys['C'] = false;
    handleShowKeys(latches);
    keys['C'] = true;
    handleShowKeys(latches);
    EXPECT_TRUE(overlayEnabled);
    keys['C'] = false;

    sceneChangeTimes[0] = 0;
    sceneChangeTimes[1] = 12.7f;
    sceneChangeTimes[2] = 30;
    sceneChangeCount = 3;
    nextSceneIndex = 1;
    keys['R'] = true;
    for (int frame = 0; frame < 5; ++frame) handleShowKeys(latches);
    EXPECT_EQ(nextSceneIndex, 2) << "a held R seeks once";
    keys['R'] = false;
    handleShowKeys(latches);

    showStatistics = false;
    keys['1'] = true;
    handleShowKeys(latches);
    keys['1'] = false;
    handleShowKeys(latches);
    EXPECT_TRUE(showStatistics) << "key 1 is never undone";
}

// A slow frame (the star field on a software renderer) lets a short tap's key-down and key-up
// arrive in one batch of events: the key still acts.
TEST(ShowKeys, ATapWithinOneFrameStillActs)
{
    resetShowState();
    KeyLatches latches;
    const auto event = [](PlatformEventKind kind, int key) {
        PlatformEvent e;
        e.kind = kind;
        e.key = key;
        return e;
    };
    EXPECT_TRUE(handleShowEvent(event(EventKeyDown, 'C'), latches));
    EXPECT_TRUE(handleShowEvent(event(EventKeyUp, 'C'), latches));
    handleShowKeys(latches); // the frame's own pass, with C up again
    EXPECT_FALSE(overlayEnabled);
    EXPECT_TRUE(handleShowEvent(event(EventKeyDown, 'C'), latches)) << "released: a new tap acts again";
    EXPECT_TRUE(overlayEnabled);
    EXPECT_TRUE(handleShowEvent(event(EventKeyUp, 'C'), latches));

    EXPECT_FALSE(handleShowEvent(event(EventKeyDown, 27), latches)) << "Escape ends the show on the way down";
    EXPECT_FALSE(handleShowEvent(event(EventQuit, 0), latches));
    keys[27] = false;
}

TEST(ShowKeys, SceneSeekLandsJustBeforeTheWholeSecond)
{
    const float times[] = {0.0f, 12.7f, 24.0f, 0.05f};
    std::memcpy(sceneChangeTimes, times, sizeof times);
    sceneChangeCount = 4;
    nextSceneIndex = 1;
    EXPECT_EQ(takeNextSceneSeek(), 11900) << "entry 1 first, truncated to 12 s, less 100 ms";
    EXPECT_EQ(takeNextSceneSeek(), 23900);
    EXPECT_EQ(takeNextSceneSeek(), -100) << "a change before 1 s seeks just before the start";
    EXPECT_EQ(takeNextSceneSeek(), -1) << "past the recorded changes: nothing";
    EXPECT_EQ(nextSceneIndex, 4);

    // Times a script may hold that no position in ms reaches: each press uses its entry up
    // and seeks nowhere; the entries after them still work.
    const float far[] = {0.0f, 2000000.0f, 2200000.0f, std::nanf(""), 1e30f, -1e30f, 30.0f};
    std::memcpy(sceneChangeTimes, far, sizeof far);
    sceneChangeCount = 7;
    nextSceneIndex = 1;
    EXPECT_EQ(takeNextSceneSeek(), 1999999900) << "2,000,000 s still fits";
    for (int i = 2; i <= 5; ++i) {
        EXPECT_EQ(takeNextSceneSeek(), -1) << "entry " << i;
        EXPECT_EQ(nextSceneIndex, i + 1);
    }
    EXPECT_EQ(takeNextSceneSeek(), 29900);
}

TEST(Statistics, FormatsAsTheBoxShowsIt)
{
    char text[256];
    formatStatistics(text, sizeof text, "Sat Apr 14 18:10:52 2001", 100, 4.0f);
    EXPECT_STREQ(text, "compiled: Sat Apr 14 18:10:52 2001 \n100 frames \n4.000000 time \nfps:25.000000");
    formatStatistics(text, sizeof text, "Sat Apr 14 18:10:52 2001", 7, 0.0f);
    EXPECT_STREQ(text, "compiled: Sat Apr 14 18:10:52 2001 \n7 frames \n0.000000 time \nfps:inf");
    EXPECT_TRUE(std::regex_match(buildStamp(), std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] "
                                                           "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}")))
        << buildStamp();
}
