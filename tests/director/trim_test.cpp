// Blended quads drawn over their textures' visible rectangles only must give the same frames as
// whole quads: additive sprites and layers where their pictures are black, multiplied layers
// where they are white.
#include "assets/texture_bounds.h"
#include "assets/textures.h"
#include "director/director.h"
#include "director/director_fixture.h"
#include "director/layers.h"
#include "platform/message.h"
#include "platform/offscreen.h"
#include "scene/scene.h"
#include "shell/show.h"
#include "sound/soundtrack.h"
#include "support/gl_test.h"
#include "support/message_guard.h"
#include "timing/star_field.h"
#include "timing/timeline.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int width = 320, height = 240;

struct Texel {
    unsigned char r, g, b;
};

void upload(int slot, int w, int h, const std::vector<Texel>& texels)
{
    Image* image = allocImage(w, h, 4);
    for (int i = 0; i < w * h; ++i) {
        image->pixels[i * 4 + 0] = texels[size_t(i)].r;
        image->pixels[i * 4 + 1] = texels[size_t(i)].g;
        image->pixels[i * 4 + 2] = texels[size_t(i)].b;
        image->pixels[i * 4 + 3] = 255;
    }
    uploadTexture(slot, image);
    freeImage(image);
}

// A soft warm glow in the middle of a black square, as the show's light sprites are.
void makeGlow(int slot)
{
    std::vector<Texel> t;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float d = std::hypot(float(x) - 31.5f, float(y) - 28.5f) / 18.0f;
            const float v = d >= 1 ? 0 : (1 - d) * (1 - d);
            t.push_back({(unsigned char)(250 * v), (unsigned char)(200 * v), (unsigned char)(120 * v)});
        }
    upload(slot, 64, 64, t);
}

// A title: a bright band on black (foreground) or a dark band on white (mask), in the lower
// third of the picture, clear of its edges.
void makeTitle(int slot, bool mask)
{
    std::vector<Texel> t;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool ink = x >= 10 && x < 50 && y >= 8 && y < 20 && (x / 3 + y / 4) % 3 != 0;
            const Texel paper = mask ? Texel{255, 255, 255} : Texel{0, 0, 0};
            const Texel inked = mask ? Texel{30, 40, 50} : Texel{230, 190, 90};
            t.push_back(ink ? inked : paper);
        }
    upload(slot, 64, 64, t);
}

void makeBackground(int slot)
{
    std::vector<Texel> t;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) t.push_back({(unsigned char)(80 + 5 * x), (unsigned char)(60 + 4 * y), 140});
    upload(slot, 32, 32, t);
}

bool beginTrimmedShow()
{
    if (!useTestContext(width, height)) return false;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, double(width) / height, 0.1, 35);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    directortest::loadFixtureScenes();
    for (int slot : {34, 39, 57}) makeGlow(slot);
    for (int slot : {38, 52, 56, 59, 62}) makeTitle(slot, true);
    for (int slot : {40, 51, 55, 58, 61}) makeTitle(slot, false);
    for (int slot : {41, 42, 43, 46, 60, 63}) makeBackground(slot);
    return true;
}

// The state a recipe reads and moves on, so that both drawings of a frame start alike.
struct ShowState {
    std::vector<Scene*> scenes;
    std::vector<std::array<Camera, maxSceneCameras>> cameras;
    StarField stars;
    void save()
    {
        scenes.clear();
        cameras.clear();
        for (const SceneFile& file : sceneFiles) {
            scenes.push_back(&showScene(file));
            cameras.push_back(showScene(file).cameras);
        }
        if (starField.stars.empty()) seedStarField(starField, 7u);
        stars = starField;
    }
    void restore() const
    {
        for (size_t i = 0; i < scenes.size(); ++i) scenes[i]->cameras = cameras[i];
        starField = stars;
    }
};

std::vector<unsigned char> drawRecipe(int number, float t, bool trim)
{
    trimBlendedQuads = trim;
    glColor4f(1, 1, 1, 1);
    glClearColor(0.35f, 0.3f, 0.25f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    texScrollU = texScrollV = 0;
    starSpeed = 1;
    tunnelProjectionSet = false;
    eyeResetPending = true;
    demoTime = t;
    sceneNumber = number;
    runRecipe(number);
    glFinish();
    trimBlendedQuads = true;
    return readFrameRgb(width, height);
}

int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

} // namespace

TEST(TrimmedQuads, VisibleRectanglesOfPictures)
{
    struct Case {
        const char* what;
        int w, h;
        std::vector<Texel> texels;
        TexRect additive, multiply;
    };
    const Texel k{0, 0, 0}, w{255, 255, 255}, g{128, 128, 128};
    auto oneIn8x8 = [&](int x, int y, Texel on, Texel off) {
        std::vector<Texel> t(64, off);
        t[size_t(y * 8 + x)] = on;
        return t;
    };
    const Case cases[] = {
        // One lit texel at (4, 3): its neighbours' fragments sample it, plus a texel of margin.
        {"lit texel", 8, 8, oneIn8x8(4, 3, g, k), {5.0f / 16, 3.0f / 16, 13.0f / 16, 11.0f / 16}, {0, 0, 1, 1}},
        {"ink texel", 8, 8, oneIn8x8(4, 3, g, w), {0, 0, 1, 1}, {5.0f / 16, 3.0f / 16, 13.0f / 16, 11.0f / 16}},
        // A lit texel in the last column wraps round to the first fragments, and vice versa.
        {"last column", 8, 8, oneIn8x8(7, 4, g, k), {0, 5.0f / 16, 1, 13.0f / 16}, {0, 0, 1, 1}},
        {"first column", 8, 8, oneIn8x8(0, 4, g, k), {0, 5.0f / 16, 1, 13.0f / 16}, {0, 0, 1, 1}},
        {"all black", 8, 8, std::vector<Texel>(64, k), {0, 0, 0, 0}, {0, 0, 1, 1}},
        {"all white", 8, 8, std::vector<Texel>(64, w), {0, 0, 1, 1}, {0, 0, 0, 0}},
        // Any channel counts: dark blue is not black, pale yellow is not white.
        {"one channel", 8, 8, oneIn8x8(4, 4, Texel{0, 0, 1}, k), {5.0f / 16, 5.0f / 16, 13.0f / 16, 13.0f / 16}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> rgb;
        for (const Texel& t : c.texels) rgb.insert(rgb.end(), {t.r, t.g, t.b});
        TexRect additive[additiveLevels], multiply;
        measureBoundsFromRgb(rgb.data(), c.w, c.h, additive, &multiply);
        for (auto [got, want, name] : {std::tuple{additive[0], c.additive, "additive"}, std::tuple{multiply, c.multiply, "multiply"}}) {
            if (emptyRect(want)) {
                EXPECT_TRUE(emptyRect(got)) << c.what << " " << name;
                continue;
            }
            EXPECT_FLOAT_EQ(got.u0, want.u0) << c.what << " " << name;
            EXPECT_FLOAT_EQ(got.v0, want.v0) << c.what << " " << name;
            EXPECT_FLOAT_EQ(got.u1, want.u1) << c.what << " " << name;
            EXPECT_FLOAT_EQ(got.v1, want.v1) << c.what << " " << name;
        }
    }
}

// A faint sprite may leave out its dim rim: drawn at opacity a, a texel of k adds round(k x a)
// in 8 bits, nothing while that stays under one half.
TEST(TrimmedQuads, FainterSpritesLeaveOutTheirDimRim)
{
    if (!useTestContext(64, 64)) return;
    // One row, brightest in the middle: 0 0 2 5 9 5 2 0 (16 texels, the rest black).
    const int row[16] = {0, 0, 0, 0, 0, 0, 2, 5, 9, 5, 2, 0, 0, 0, 0, 0};
    std::vector<Texel> texels;
    for (int y = 0; y < 4; ++y)
        for (int v : row) texels.push_back({(unsigned char)v, 0, 0});
    upload(140, 16, 4, texels);
    struct Case {
        float alpha;
        int first, last; // the texels the rectangle must hold
    };
    // Levels: 1 -> 0 (texels 6..10), 0.25 -> 1 (6..10), 0.125 -> 3 (7..9), 0.05 -> 7 (8).
    const Case cases[] = {{1.0f, 6, 10}, {0.25f, 6, 10}, {0.125f, 7, 9}, {0.05f, 8, 8}};
    for (const Case& c : cases) {
        const TexRect r = additiveRect(140, c.alpha);
        EXPECT_FLOAT_EQ(r.u0, (float(c.first) - 1.5f) / 16) << c.alpha;
        EXPECT_FLOAT_EQ(r.u1, (float(c.last) + 2.5f) / 16) << c.alpha;
    }
    glEnable(GL_FOG); // fog lifts black towards its colour: nothing may be left out
    EXPECT_FLOAT_EQ(additiveRect(140, 1.0f).u0, 0.0f);
    glDisable(GL_FOG);
}

TEST(TrimmedQuads, RecipesDrawTheSameFramesEitherWay)
{
    if (!beginTrimmedShow()) return;
    // The stand-in pictures must really be trimmed, or the comparison proves nothing.
    ASSERT_LT(additiveBounds[34][0].u1 - additiveBounds[34][0].u0, 0.8f);
    ASSERT_LT(multiplyBounds[56].v1 - multiplyBounds[56].v0, 0.5f);
    struct Case {
        int recipe;
        float t;
    };
    // Stars (7: over the frame before, where they show; the tunnel's white fog would hide them),
    // glow sprites (8, 9, 10, 17), masked layers (7, 8, 10, 11, 15), a multiplied layer (8, 18).
    const Case cases[] = {{7, 8}, {7, 20}, {8, 95}, {9, 80}, {10, 110},
                          {11, 160}, {15, 180}, {17, 200}, {18, 230}};
    ShowState state;
    for (const Case& c : cases) {
        // Stars of every age, spread along their paths (the star field runs on the stream clock).
        const float now = float(streamTimeMs()) * 0.001f;
        for (Star& star : starField.stars) respawnStar(star, now - float(nextShowRandom(showRandom) % 40) * 0.25f);
        state.save();
        const std::vector<unsigned char> whole = drawRecipe(c.recipe, c.t, false);
        state.restore();
        const std::vector<unsigned char> trimmed = drawRecipe(c.recipe, c.t, true);
        state.restore();
        EXPECT_LE(largestDifference(whole, trimmed), 1) << "scene " << c.recipe << " at " << c.t;
    }
    saveFrame("trimmed_last", width, height);
}
