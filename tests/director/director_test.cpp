#include "director/load_assets.h"
#include "assets/textures.h"
#include "director/director.h"
#include "director/layers.h"
#include "director/wobble.h"
#include "platform/message.h"
#include "scene/ase_reader.h"
#include "scene/mesh_draw.h"
#include "shell/show.h"
#include "sound/soundtrack.h"
#include "director/director_fixture.h"
#include "support/gl_test.h"
#include "timing/star_field.h"
#include "timing/timeline.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int width = 160, height = 120;

int messageBoxes = 0;
bool countBox(const char*, const char*, MessageButtons)
{
    ++messageBoxes;
    return true;
}

void makePicture(int slot, int w, int h, const std::vector<Rgb>& texels);
void makeBlocks(int slot, const std::vector<Rgb>& blocks);

// Stand-ins for the show's fixed pictures: masks white (keep the frame), foregrounds black
// (add nothing), glows white, backgrounds in coloured blocks.
void makeShowPictures()
{
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    for (int slot : {38, 52, 56, 59, 62}) makePicture(slot, 1, 1, {white});
    for (int slot : {40, 51, 55, 58, 61}) makePicture(slot, 1, 1, {black});
    for (int slot : {34, 39, 57, 42, 43}) makePicture(slot, 1, 1, {white});
    for (int slot : {41, 46, 60, 63}) makeBlocks(slot, {{90, 90, 160}, {160, 90, 90}, {90, 160, 90}, {160, 160, 90}});
}

// Off-screen frame with the show's start state: 45-degree 4:3 projection, texturing on,
// lighting off, white colour, depth test on.
bool beginShow()
{
    if (!useTestContext(width, height)) return false;
    directortest::startShowGl(width, height);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    directortest::loadFixtureScenes();
    makeShowPictures();
    setMessageHook(countBox);
    messageBoxes = 0;
    return true;
}

// A picture of w x h texels (row 0 at the bottom) into a slot.
void makePicture(int slot, int w, int h, const std::vector<Rgb>& texels)
{
    Image* image = allocImage(w, h, 4);
    for (int i = 0; i < w * h; ++i) {
        image->pixels[i * 4 + 0] = (unsigned char)texels[size_t(i)].r;
        image->pixels[i * 4 + 1] = (unsigned char)texels[size_t(i)].g;
        image->pixels[i * 4 + 2] = (unsigned char)texels[size_t(i)].b;
        image->pixels[i * 4 + 3] = 255;
    }
    uploadTexture(slot, image);
    freeImage(image);
}

void makeFlat(int slot, Rgb c) { makePicture(slot, 1, 1, {c}); }

// A picture of 2 x 2 coloured blocks of 8 x 8 texels, so that linear filtering leaves the
// middle of each block pure.
void makeBlocks(int slot, const std::vector<Rgb>& blocks)
{
    std::vector<Rgb> texels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) texels.push_back(blocks[size_t((y / 8) * 2 + x / 8)]);
    makePicture(slot, 16, 16, texels);
}

// Quadrants: bottom-left, bottom-right, top-left, top-right.
const std::vector<Rgb> quadrants = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {240, 240, 40}};

void expectNear(Rgb got, Rgb want, int tolerance = 3)
{
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

// Screen positions of the quadrants' centres, in the order of `quadrants`.
const int qx[4] = {40, 120, 40, 120}, qy[4] = {90, 90, 30, 30};

TEST(ScreenLayer, MultipliedOntoWhiteShowsThePictureAndOntoGreyDarkensIt)
{
    if (!beginShow()) return;
    makeBlocks(63, quadrants);
    sceneNumber = 18;
    demoTime = 200;
    ASSERT_TRUE(runRecipe(18));
    saveFrame("director_scene18", width, height);
    for (int q = 0; q < 4; ++q) expectNear(pixelAt(qx[q], qy[q]), quadrants[size_t(q)]);
    // The layer covers the screen to its corners.
    makeFlat(145, {10, 20, 30});
    drawScreenLayer(145, 0);
    for (int y : {0, height - 1})
        for (int x : {0, width - 1}) expectNear(pixelAt(x, y), {10, 20, 30}, 1);

    // Scene 8's layer: grey 0.6 multiplied by the picture.
    makeBlocks(60, quadrants);
    glClearColor(0.6f, 0.6f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawScreenLayer(60, 1);
    saveFrame("director_layer_grey", width, height);
    for (int q = 0; q < 4; ++q) {
        const Rgb w = quadrants[size_t(q)];
        expectNear(pixelAt(qx[q], qy[q]), {int(w.r * 0.6 + 0.5), int(w.g * 0.6 + 0.5), int(w.b * 0.6 + 0.5)});
    }
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    // Mode 0 is opaque whatever lies under it.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawScreenLayer(60, 0);
    for (int q = 0; q < 4; ++q) expectNear(pixelAt(qx[q], qy[q]), quadrants[size_t(q)]);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST(ScreenLayer, MaskedLayerCutsThePictureIn)
{
    if (!beginShow()) return;
    // White mask, black foreground: the frame stays as it was.
    makeBlocks(60, quadrants);
    drawScreenLayer(60, 0);
    makeFlat(150, {255, 255, 255});
    makeFlat(149, {0, 0, 0});
    drawMaskedLayer(149, 150);
    for (int q = 0; q < 4; ++q) expectNear(pixelAt(qx[q], qy[q]), quadrants[size_t(q)]);
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    // Mask black on the left half: there the frame becomes the foreground.
    makeBlocks(148, {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}});
    makeFlat(147, {20, 60, 100});
    drawMaskedLayer(147, 148);
    saveFrame("director_masked", width, height);
    expectNear(pixelAt(20, 90), {20, 60, 100});
    expectNear(pixelAt(140, 90), {std::min(255, 40 + 20), std::min(255, 200 + 60), std::min(255, 40 + 100)});
}

// Five faces whose first corners lie apart on the x axis, seen flat.
SceneObject fan(int faces)
{
    SceneObject o;
    allocateFaces(o, faces);
    for (int k = 0; k < faces; ++k) {
        const float x = -0.8f + 0.4f * float(k);
        addFace(o, {x, 0, 0}, {x, 0.01f, 0}, {x + 0.01f, 0, 0});
    }
    return o;
}

int litPixels()
{
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixelAt(x, y);
            if (c.r + c.g + c.b > 30) ++n;
        }
    return n;
}

void beginFlat()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -5, 5);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TEST(GlowSprites, OneSpritePerInnerFaceGrowingWithDotSize)
{
    if (!beginShow()) return;
    makeFlat(146, {255, 255, 255});
    beginFlat();
    const SceneObject o = fan(5);
    dotSize = 0;
    drawGlowSprites(o, 146, 0.05f, 1.0f);
    saveFrame("director_glow", width, height);
    // x = -0.8 + 0.4k maps to pixel (x + 1) * 80.
    for (int k = 0; k < 5; ++k) {
        const int px = int((-0.8f + 0.4f * float(k) + 1) * 80);
        const bool lit = pixelAt(px, height / 2).r > 200;
        EXPECT_EQ(lit, k >= 1 && k <= 3) << "face " << k;
    }
    const int small = litPixels();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    beginFlat();
    dotSize = 0.05f;
    drawGlowSprites(o, 146, 0.05f, 1.0f);
    const int grown = litPixels();
    dotSize = 0;
    EXPECT_NEAR(double(grown) / small, 4.0, 0.4); // twice the half-width: four times the area

    // Two faces: nothing drawn, the depth buffer still cleared, the transform left on.
    beginFlat();
    SceneObject two = fan(2);
    two.position = {0.5f, 0, 0};
    drawGlowSprites(two, 146, 0.05f, 1.0f);
    EXPECT_EQ(litPixels(), 0);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 0.5f);
}

TEST(Wobble, ProfileAtTimeZeroAndTheClosingRow)
{
    if (!beginShow()) return;
    Point3 v{1, 0, 0};
    rotateVector(v, 0, 0, float(M_PI / 2));
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.y, 1, 1e-6);
    Point3 w{0, 1, 0};
    rotateVector(w, float(M_PI / 2), 0, 0);
    EXPECT_NEAR(w.z, 1, 1e-6);

    buildWobbleLathe(0);
    for (int j = 0; j < wobblePoints; ++j) {
        EXPECT_FLOAT_EQ(wobbleStart[j].x, 1.6f + std::sin(float(j) * 0.33333334f));
        EXPECT_FLOAT_EQ(wobbleStart[j].y, 2.0f * std::sin(float(j) * 0.1f));
        EXPECT_FLOAT_EQ(wobbleStart[j].z, float(j) * 0.3f);
        // The last row ends exactly on the unturned profile.
        EXPECT_EQ(wobbleProfile[j].x, wobbleStart[j].x);
        EXPECT_EQ(wobbleProfile[j].y, wobbleStart[j].y);
    }
    for (int j = wobblePoints; j < wobbleArraySize; ++j) EXPECT_EQ(wobbleRing[j].x, 0.0f);

    // Scene 2 draws the picture and three lathe copies over it.
    makeBlocks(46, quadrants);
    makeFlat(42, {250, 250, 250});
    makeFlat(43, {0, 0, 0});
    demoTime = 10;
    runRecipe(2);
    saveFrame("director_scene2", width, height);
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LESS);
    EXPECT_TRUE(glIsList(wobbleList));
    EXPECT_EQ(messageBoxes, 0);
}

TEST(Recipes, SceneZeroDrawsAndClearsNothing)
{
    if (!beginShow()) return;
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const bool overlay = overlayEnabled;
    overlayEnabled = false;
    sceneNumber = 0;
    EXPECT_TRUE(drawFrame());
    overlayEnabled = overlay;
    expectNear(pixelAt(80, 60), {51, 102, 153}, 1);
    for (int n : {0, 3, 4, 12, 16, 19, -1}) EXPECT_FALSE(runRecipe(n)) << n;
    expectNear(pixelAt(80, 60), {51, 102, 153}, 1);
}

TEST(Recipes, TunnelWindowsSetStarSpeedAndResetTheEyeOnce)
{
    if (!beginShow()) return;
    Camera& camera = showScene("tunnel.bla").cameras[0];
    struct Case {
        float t;
        float speed; // expected starSpeed after the frame (starting from 9)
    };
    // The float nearest a bound lies on one side of the decimal bound, so it falls into the
    // window on that side (134.289f is just above 134.289); only the two gaps leave it alone.
    const Case cases[] = {{100, 1.1f},      {128.06f, 1.1f}, {130, 1.0f}, {134.289f, 1.0f},
                          {134.5f, 1.0f},   {136, 1.3f},     {137.3f, 9}, {138, 1.3f},
                          {140, 9},         {142.7f, 9},     {150, 1.3f}};
    for (const Case& c : cases) {
        starSpeed = 9;
        demoTime = c.t;
        runRecipe(5);
        EXPECT_FLOAT_EQ(starSpeed, c.speed) << c.t;
    }
    EXPECT_TRUE(tunnelProjectionSet);
    ASSERT_TRUE(eyeResetPending);
    demoTime = 133;
    runRecipe(5);
    EXPECT_FALSE(eyeResetPending);
    EXPECT_EQ(camera.eyeIndex, 0);
    EXPECT_FLOAT_EQ(starSpeed, 1.3f);
    // Later in the window the path moves on: no second reset.
    camera.eyeIndex = 2;
    demoTime = 133.5f;
    runRecipe(5);
    EXPECT_NE(camera.eyeIndex, 0);
    saveFrame("director_scene5", width, height);
    EXPECT_EQ(messageBoxes, 0);
}

TEST(Recipes, MorphSceneLeavesGeo1AtItsSize)
{
    if (!beginShow()) return;
    SceneObject& geo = showScene("morph.bla").objects[size_t(findObject(showScene("morph.bla"), "geo1"))];
    const std::vector<Face> before = geo.faces;
    for (float t : {1.0f, 2.5f, 7.0f}) {
        demoTime = t;
        runRecipe(6);
    }
    saveFrame("director_scene6", width, height);
    for (size_t f = 0; f < before.size(); ++f)
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(geo.faces[f].corner[c].x, before[f].corner[c].x, 1e-5);
            EXPECT_NEAR(geo.faces[f].corner[c].z, before[f].corner[c].z, 1e-5);
        }
    EXPECT_FALSE(objectMaterial(showScene("morph.bla"), geo).additive);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(texScrollU, 0.0f);
}

TEST(Recipes, StateLeftForLaterFrames)
{
    if (!beginShow()) return;
    // Scene 10 marks the material of "Kugel01" additive for good and leaves its U offset.
    demoTime = 60;
    runRecipe(10);
    saveFrame("director_scene10", width, height);
    const SceneObject& kugel = showScene("stars.bla").objects[size_t(findObject(showScene("stars.bla"), "Kugel01"))];
    EXPECT_TRUE(objectMaterial(showScene("stars.bla"), kugel).additive);
    EXPECT_FLOAT_EQ(texScrollU, 60.0f * 0.083333336f);
    runRecipe(1);
    runRecipe(10);
    EXPECT_TRUE(objectMaterial(showScene("stars.bla"), kugel).additive);

    // Scene 11 leaves both offsets negative; scene 1 resets only U.
    demoTime = 70;
    runRecipe(11);
    EXPECT_FLOAT_EQ(texScrollV, 70.0f * 0.1f * -1.0f);
    runRecipe(1);
    EXPECT_EQ(texScrollU, 0.0f);
    EXPECT_FLOAT_EQ(texScrollV, -7.0f);

    // Scene 15 places the three polygons at the starmove heights.
    const float saved[3] = {starMove[0], starMove[1], starMove[2]};
    starMove[0] = 0.0f;
    starMove[1] = -0.4f;
    starMove[2] = 0.7f;
    demoTime = 90;
    runRecipe(15);
    saveFrame("director_scene15", width, height);
    const char* names[3] = {"Vieleck01", "Vieleck02", "Vieleck04"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(showScene("sterne.bla").objects[size_t(findObject(showScene("sterne.bla"), names[i]))].position.y, starMove[i]);
    for (int i = 0; i < 3; ++i) starMove[i] = saved[i];
    EXPECT_FALSE(glIsEnabled(GL_FOG));

    // Every other recipe runs against its fixture scene without a missing name.
    for (int n : {1, 7, 8, 9, 17}) {
        demoTime = 12;
        EXPECT_TRUE(runRecipe(n));
    }
    EXPECT_EQ(messageBoxes, 0);
}

} // namespace
