/*
 * Checks the arithmetic behind the rehearsal controls: finding a tempo from scene changes,
 * stepping along beats and bars, reading a typed position and choosing the next picture size. The
 * stepping test sets the global rehearsal state first, while the others pass in what they need.
 */
#include "shell/rehearsal/rehearsal_grid.h"
#include "shell/rehearsal/rehearsal_layout.h"
#include "shell/rehearsal/rehearsal_state.h"

#include <gtest/gtest.h>

TEST(RehearsalGrid, TempoPutsTheSceneChangesOnBarLines)
{
    // The show's own changes (120 BPM, 2 s bars) and a script at 128 BPM (1.875 s bars).
    EXPECT_DOUBLE_EQ(tempoFromSceneChanges({0, 24, 40, 56, 72, 88, 104, 120, 152, 168, 192, 222}), 120);
    // A bar at 128 BPM lasts 4 * 60 / 128 = 1.875 s, so 7.5 is 4 bars and 41.25 is 22.
    EXPECT_DOUBLE_EQ(tempoFromSceneChanges({0, 7.5, 15, 30, 41.25, 60}), 128);
    // Without two changes there is no interval to measure, and the tempo falls back to 120.
    EXPECT_DOUBLE_EQ(tempoFromSceneChanges({}), 120);
    EXPECT_DOUBLE_EQ(tempoFromSceneChanges({0}), 120);
}

// A time a hair before a line counts as on it: 5.4999999 steps to 6.0, as a step to 5.5 would
// hardly move. Steps back stop at 0.
TEST(RehearsalGrid, StepsLandOnTheNextLineAndNeverStick)
{
    rehearsal.beatSeconds = 0.5;
    rehearsal.beatsPerBar = 4;
    const struct {
        double from;
        int beats, direction;
        double want;
    } cases[] = {
        {5.0, 1, 1, 5.5}, {5.2, 1, 1, 5.5}, {5.4999999, 1, 1, 6.0}, {5.5, 1, -1, 5.0}, {5.2, 1, -1, 5.0},
        {5.0, 4, 1, 6.0}, {6.0, 4, 1, 8.0}, {6.0, 4, -1, 4.0}, {0.2, 4, -1, 0.0}, {0.0, 1, -1, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(gridStep(c.from, c.beats, c.direction), c.want) << c.from << " " << c.beats << " " << c.direction;
    // 6.5 s is 13 beats, three full bars and one beat, and both numbers count from 1.
    EXPECT_EQ(barAndBeat(6.5), "bar 4 beat 2");
    EXPECT_EQ(barAndBeat(0), "bar 1 beat 1");
}

// With 0.5 s beats and 4 to the bar, bar 48 starts after 47 bars of 2 s, at 94 s. Seconds after a
// colon must stay below 60, so 1:75 is refused.
TEST(RehearsalGrid, GoToReadsSecondsMinutesAndBars)
{
    const struct {
        const char* text;
        bool ok;
        double seconds;
    } cases[] = {
        {"95.5", true, 95.5}, {" 1:35.5 ", true, 95.5}, {"bar 48", true, 94}, {"B48", true, 94}, {"bar1", true, 0},
        {"0:12.5", true, 12.5}, {"", false, 0}, {"xy", false, 0}, {"-3", false, 0}, {"1:75", false, 0},
        {"bar 0", false, 0}, {"bar 2.5", false, 0}, {"nan", false, 0}, {"inf", false, 0}, {"1.2.3", false, 0},
        {"1e999", false, 0}, {":5", false, 0},
    };
    for (const auto& c : cases) {
        double seconds = -1;
        EXPECT_EQ(parseGoto(c.text, 0.5, 4, &seconds), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.text;
        }
    }
}

// F2 and Shift+F2 go round the picture sizes whose window (the picture and the panel below)
// fits the desktop (80 rows left for its frame): on a 1280x1100 desktop 640x480, 800x600 and
// 1280x720, never 1024x768, 1280x960 or 1920x1080.
TEST(RehearsalLayout, PictureSizesFitTheDesktop)
{
    // A desktop of 0 x 0 sets no limit, and a current size outside the list, such as 1000x700,
    // moves on to a listed one.
    struct Case {
        int direction, desktopWidth, desktopHeight, fromWidth, fromHeight, wantWidth, wantHeight;
    } cases[] = {
        {1, 1280, 1100, 640, 480, 800, 600},   {1, 1280, 1100, 1024, 768, 1280, 720},
        {1, 1280, 1100, 1280, 720, 640, 480},  {-1, 1280, 1100, 640, 480, 1280, 720},
        {1, 0, 0, 1280, 960, 1920, 1080},      {1, 1920, 1500, 1280, 960, 1920, 1080},
        {1, 800, 600, 640, 480, 640, 480},     {1, 1280, 1100, 1000, 700, 1280, 720},
    };
    for (const Case& c : cases) {
        // The call reads the current size from these two variables and writes the new one back.
        int width = c.fromWidth, height = c.fromHeight;
        nextRehearsalSize(c.direction, c.desktopWidth, c.desktopHeight, &width, &height);
        EXPECT_EQ(width, c.wantWidth) << c.fromWidth << "x" << c.fromHeight << " on " << c.desktopWidth;
        EXPECT_EQ(height, c.wantHeight) << c.fromWidth << "x" << c.fromHeight << " on " << c.desktopWidth;
    }
}
