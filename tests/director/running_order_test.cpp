// The running order is the one place the show's recipes, scene files and objects are written:
// these checks catch a row that names a file the asset stage does not load, an object the fixture
// scenes (made from the same table) do not have, or windows that overlap.
#include "director/director.h"
#include "director/director_fixture.h"
#include "director/load_assets.h"
#include "director/running_order.h"
#include "platform/message.h"
#include "support/gl_test.h"
#include "support/message_guard.h"

#include "state/show_state.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {
std::vector<std::string> lookupBoxes;
bool recordLookup(const char* caption, const char* text, MessageButtons)
{
    lookupBoxes.push_back(std::string(caption) + ": " + text);
    return true;
}
} // namespace

TEST(RunningOrder, RowsNameLoadedFilesAndExistingObjects)
{
    ASSERT_TRUE(useTestContext(64, 48));
    directortest::loadFixtureScenes();
    std::set<int> numbers;
    lookupBoxes.clear();
    setMessageHook(recordLookup);
    for (const Recipe& r : recipes) {
        EXPECT_TRUE(numbers.insert(r.number).second) << "scene number " << r.number << " twice";
        EXPECT_NE(r.function, nullptr) << r.number;
        EXPECT_EQ(findRecipe(r.number), &r);
        for (int i = 0; i < recipeSceneCapacity; ++i) {
            const RecipeScene& s = r.scenes[i];
            if (!s.fileName) continue;
            ASSERT_NE(findSceneFile(s.fileName), nullptr) << r.number << ": " << s.fileName << " is not loaded";
            for (const char* object : s.objects)
                if (object) findObject(recipeScene(r, i), object);
        }
    }
    restoreTestMessageHook();
    EXPECT_TRUE(lookupBoxes.empty()) << lookupBoxes.front();
    EXPECT_FALSE(runRecipe(3)) << "a number without a row draws nothing";
    EXPECT_EQ(findRecipe(3), nullptr);
}

TEST(RunningOrder, TunnelWindowsAreOrderedAndApart)
{
    ASSERT_FALSE(tunnelWindows.empty());
    for (size_t i = 0; i < tunnelWindows.size(); ++i) {
        EXPECT_LT(tunnelWindows[i].from, tunnelWindows[i].to) << i;
        if (i > 0) {
            EXPECT_LE(tunnelWindows[i - 1].to, tunnelWindows[i].from) << i;
        }
    }
}

// Every row's recipe draws: a new recipe is tested from its row, whatever its own tests add.
// Each starts from the show's start state at 1 s with the picture cleared to magenta; some
// pixel of a 16 x 12 grid must have changed, and no box may come up (the test runner fails
// any it did not ask for).
TEST(RunningOrder, EveryRecipeDrawsSomething)
{
    constexpr int w = 96, h = 72;
    ASSERT_TRUE(useTestContext(w, h));
    directortest::loadFixtureScenes();
    keepShowStart();
    for (const Recipe& r : recipes) {
        resetShowState();
        rewindScenes();
        screenWidth = w;
        screenHeight = h;
        directortest::startShowGl(w, h);
        glDisable(GL_FOG);
        glDisable(GL_BLEND);
        glColor4f(1, 1, 1, 1);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        demoTime = 1.0f;
        ASSERT_TRUE(runRecipe(r.number)) << r.number;
        int changed = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                const Rgb p = pixelAt(x * w / 16 + w / 32, y * h / 12 + h / 24);
                changed += !(p.r == 255 && p.g == 0 && p.b == 255);
            }
        EXPECT_GT(changed, 0) << "recipe " << r.number << " (" << r.title << ") left the picture as it was";
    }
    resetShowState();
}
