// Rebuilding the show at a frame from checkpoints draws exactly what playing every frame from 0
// draws there: frames after jumps into the drawn-over opening, just before, at and after a
// checkpoint, into every later scene, backwards and forwards, from a full store and from an empty
// one, all equal the frames of one run from 0 (fixture scenes, small pictures, a jittering
// picture and the star field drawing from the random generator).
#include "assets/textures.h"
#include "director/checkpoints.h"
#include "director/director.h"
#include "director/director_fixture.h"
#include "director/rebuild.h"
#include "platform/message.h"
#include "state/show_state.h"
#include "support/gl_test.h"
#include "timing/timeline.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int width = 96, height = 72;
constexpr double fps = 10;

void makeFlatPicture(int slot, unsigned char r, unsigned char g, unsigned char b)
{
    Image* image = allocImage(2, 2, 4);
    for (int i = 0; i < 4; ++i) {
        image->pixels[i * 4 + 0] = r;
        image->pixels[i * 4 + 1] = g;
        image->pixels[i * 4 + 2] = b;
        image->pixels[i * 4 + 3] = 255;
    }
    uploadTexture(slot, image);
    freeImage(image);
}

bool quiet(const char*, const char*, MessageButtons) { return true; }

// Recipe 7 (drawing over the frame before) first, then a scene a second up to 15 s.
void buildTimeline()
{
    const int changes[][2] = {{0, 7}, {3, 1}, {4, 6}, {5, 9}, {6, 5}, {8, 10}, {9, 11},
                              {10, 15}, {11, 17}, {12, 8}, {13, 2}, {14, 18}};
    timeline = Timeline{};
    allocateEvents(timeline, int(std::size(changes)) + 2);
    timeline.objects.assign(2, PictureObject{});
    timeline.objects[1].textureSlot = 41;
    timeline.objects[1].tilesX = timeline.objects[1].tilesY = 1;
    timeline.objects[1].alpha = 0.5f;
    for (const auto& c : changes) ASSERT_TRUE(addSceneChange(timeline, EventKind::sceneChange, float(c[0]), c[1]));
    ASSERT_TRUE(addDisplay(timeline, EventKind::display, 1, 0.5f, 15));
    ASSERT_TRUE(addRamp(timeline, EventKind::jitter, 1, 0.5f, 15, 0.3f, 20));
    keepShowStart();
}

std::vector<unsigned char> frameNow()
{
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// Frame k drawn after the state was rebuilt at it.
std::vector<unsigned char> frameAfterRebuild(long long k)
{
    EXPECT_GE(rebuildShowAt(double(k) / fps, fps, nullptr), 0);
    EXPECT_TRUE(playUpTo(k, k, fps));
    return frameNow();
}

} // namespace

TEST(Checkpoints, RebuiltFramesEqualThoseOfOneRunFromZero)
{
    if (!useTestContext(width, height)) return;
    setMessageHook(quiet);
    directortest::startShowGl(width, height);
    directortest::loadFixtureScenes();
    for (int slot = 34; slot < 66; ++slot) makeFlatPicture(slot, 200, 180, 160);
    makeFlatPicture(56, 250, 250, 250); // the logo's mask keeps most of the frame
    makeFlatPicture(55, 10, 0, 20);
    showSeed = 5;
    buildTimeline();
    glClearColor(0.3f, 0.2f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    forgetCheckpoints();
    const long long frames = 150;
    std::vector<std::vector<unsigned char>> run;
    ASSERT_EQ(rebuildShowAt(0, fps, nullptr), 0);
    for (long long k = 0; k < frames; ++k) {
        ASSERT_TRUE(playUpTo(k, k, fps));
        run.push_back(frameNow());
    }
    EXPECT_GE(checkpointCount(), size_t(frames / checkpointInterval));
    EXPECT_NE(run[125], run[65]) << "the scenes draw differently";

    // Inside the opening (before, at and after a checkpoint), every later scene, backwards too.
    const long long jumps[] = {7, 14, 15, 16, 29, 2, 41, 55, 64, 75, 88, 97, 104, 116, 133, 149, 20, 121};
    for (long long k : jumps) EXPECT_EQ(frameAfterRebuild(k), run[size_t(k)]) << "frame " << k << " from checkpoints";

    // With no checkpoint but frame 0's, as a capture from --from starts.
    for (long long k : {12LL, 61LL, 149LL}) {
        forgetCheckpoints();
        const std::vector<unsigned char> cold = frameAfterRebuild(k);
        EXPECT_EQ(cold, run[size_t(k)]) << "frame " << k << " from an empty store";
    }
    setMessageHook(nullptr);
}
