// The whole show from 0 to 240 s on the offline clock at a low resolution, with the keys C and
// R pressed at random moments: every recipe and the overlay pass run against the fixture scenes
// (under AddressSanitizer in the sanitizer half of the test run: no crash, no leak).
#include "support/message_guard.h"
#include "director/director.h"
#include "director/director_fixture.h"
#include "platform/audio.h"
#include "platform/message.h"
#include "shell/show.h"
#include "shell/show_window.h"
#include "state/show_state.h"
#include "sound/sound_fixture.h"
#include "sound/soundtrack.h"
#include "support/gl_test.h"
#include "timing/timeline.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> soakBoxes;
bool recordSoakBox(const char* caption, const char* text, MessageButtons)
{
    soakBoxes.push_back(std::string(caption) + "|" + text);
    return true;
}

// Scene changes through the show: every number with a recipe, some without, a revisit of the
// tunnel and the wobble scene.
struct Change {
    float time;
    int scene;
};
const Change showChanges[] = {{2, 18},   {9, 7},    {24, 1},   {40, 2},   {56, 6},   {70, 3},
                              {74, 8},   {90, 9},   {104, 10}, {118, 5},  {146, 11}, {160, 15},
                              {176, 17}, {190, 5},  {200, 2},  {210, 12}, {214, 18}, {230, 0}};

void buildShowTimeline()
{
    const int count = int(std::size(showChanges)) + 4;
    allocateEvents(timeline, count);
    for (const Change& c : showChanges) {
        ASSERT_TRUE(addSceneChange(timeline, EventKind::sceneChange, c.time, c.scene));
        sceneChangeTimes[sceneChangeCount++] = c.time;
    }
    ASSERT_TRUE(addRamp(timeline, EventKind::dotSize, 0, 80, 100, 0.0f, 0.03f));
    ASSERT_TRUE(addRamp(timeline, EventKind::starMove, 0, 160, 170, 0.0f, 0.5f));
    ASSERT_TRUE(addRamp(timeline, EventKind::starMove, 2, 165, 175, 0.3f, -0.2f));
    ASSERT_TRUE(addRamp(timeline, EventKind::dotSize, 0, 176, 186, 0.03f, -0.2f));
}

} // namespace

TEST(DirectorSoak, WholeShowWithRandomKeys)
{
    using namespace soundtest;
    ScratchDir scratch;
    constexpr int w = 96, h = 72;
    constexpr double fps = 24;
    if (!useTestContext(w, h)) return;
    resetShowState(); // whatever earlier tests in this process left
    screenWidth = w;
    screenHeight = h;
    soakBoxes.clear();
    setMessageHook(recordSoakBox);

    directortest::startShowGl(w, h);
    directortest::loadFixtureScenes();
    buildShowTimeline();

    writeBytes("vell-misty_orchards.mp3", silentMp3Frames(silentFramesFor(241000)));
    useOfflineClock(fps, 0);
    ASSERT_TRUE(startSound());
    ASSERT_TRUE(startSoundtrack());

    std::mt19937 random(20011214);
    std::uniform_int_distribution<int> dice(0, 199);
    KeyLatches latches;
    std::vector<int> seen;
    const int frames = int(240 * fps);
    for (int i = 0; i < frames; ++i) {
        ASSERT_TRUE(drawFrame());
        advanceOfflineClock();
        // Keys are held for a frame or two, as a hand would.
        keys['C'] = dice(random) < 2 || (keys['C'] && dice(random) < 100);
        keys['R'] = dice(random) < 1 || (keys['R'] && dice(random) < 100);
        handleShowKeys(latches);
        if (seen.empty() || seen.back() != sceneNumber) seen.push_back(sceneNumber);
    }
    keys['C'] = keys['R'] = false;
    std::string order;
    for (int n : seen) order += std::to_string(n) + " ";
    std::printf("scene numbers in order: %s\n", order.c_str());
    saveFrame("director_soak_last", w, h);
    closeSoundtrack();
    audioClose();
    useOfflineClock(0, 0);
    restoreTestMessageHook();

    for (const std::string& box : soakBoxes) EXPECT_EQ(box.find("body not found"), std::string::npos) << box;
    EXPECT_TRUE(soakBoxes.empty());
    EXPECT_GT(seen.size(), 5u) << "the scene number hardly moved";
    EXPECT_GE(demoTime, 230.0f);
}
