#include "timing/picture_overlay.h"

#include "assets/textures.h"
#include "support/gl_test.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int W = 400, H = 200;
const float halfHeight = std::tan(22.5f * 3.14159265f / 180.0f); // visible at depth 1
const float halfWidth = halfHeight * float(W) / float(H);

// Pixel column and row (top-left origin) of an eye-space point at depth -1.
int columnOf(float x) { return int(std::floor((x / halfWidth + 1.0f) * 0.5f * W)); }
int rowOf(float y) { return int(std::floor((1.0f - y / halfHeight) * 0.5f * H)); }

// A 256 x 256 texture in slot: the upper half `top`, the lower half `bottom` (texture row 0 is
// the lower edge of a tile).
void uploadHalves(int slot, Rgb top, Rgb bottom)
{
    Image* image = allocImage(256, 256, 4);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const Rgb c = y >= 128 ? top : bottom;
            unsigned char* p = image->pixels + (y * 256 + x) * 4;
            p[0] = (unsigned char)c.r;
            p[1] = (unsigned char)c.g;
            p[2] = (unsigned char)c.b;
            p[3] = 255;
        }
    uploadTexture(slot, image);
    freeImage(image);
}
void uploadPlain(int slot, Rgb c) { uploadHalves(slot, c, c); }

// The state the director leaves for the overlay: the scene's 45-degree perspective, modelview
// mode, 2D texturing, depth test on with a strict less-than function.
void sceneState(float grey)
{
    ASSERT_TRUE(useTestContext(W, H));
    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(W) / H, 0.1, 35.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glClearColor(grey, grey, grey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void expectNear(Rgb got, Rgb want, int tolerance, const char* where)
{
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

const Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0}, black{0, 0, 0}, white{255, 255, 255};

} // namespace

TEST(PictureOverlay, DefaultPictureShowsSlots39And40SideBySideUpright)
{
    sceneState(0.5f);
    uploadHalves(39, red, blue);
    uploadPlain(40, green);
    PictureObject p; // size 0.3, 2 x 1 tiles
    p.x = -0.3f;
    drawPicture(p);
    std::printf("frame: %s\n", saveFrame("overlay_default", W, H));
    // Tile 0 spans x -0.6..0, tile 1 0..0.6; both y -0.3..0.3; red on top of tile 0.
    expectNear(pixelAt(columnOf(-0.3f), rowOf(0.15f)), red, 2, "tile 0 upper half");
    expectNear(pixelAt(columnOf(-0.3f), rowOf(-0.15f)), blue, 2, "tile 0 lower half");
    expectNear(pixelAt(columnOf(0.3f), rowOf(0.0f)), green, 2, "tile 1");
    expectNear(pixelAt(columnOf(-0.58f), rowOf(0.28f)), red, 2, "tile 0 near its top left corner");
    expectNear(pixelAt(columnOf(0.58f), rowOf(-0.28f)), green, 2, "tile 1 near its bottom right corner");
    expectNear(pixelAt(columnOf(-0.62f), rowOf(0.0f)), {128, 128, 128}, 1, "left of the picture");
    expectNear(pixelAt(columnOf(0.62f), rowOf(0.0f)), {128, 128, 128}, 1, "right of the picture");
    expectNear(pixelAt(columnOf(0.0f), rowOf(0.32f)), {128, 128, 128}, 1, "above the picture");
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LESS); // the scene's depth function is put back
}

TEST(PictureOverlay, RotatedTilesTurnAboutTheirOwnCentres)
{
    sceneState(0.0f);
    uploadHalves(39, red, blue);
    uploadHalves(40, red, blue);
    PictureObject p;
    p.x = -0.3f;
    p.rotation = 90.0f; // counter-clockwise: each tile's top (red) turns to its left
    drawPicture(p);
    std::printf("frame: %s\n", saveFrame("overlay_rotated", W, H));
    for (float centre : {-0.3f, 0.3f}) {
        expectNear(pixelAt(columnOf(centre - 0.15f), rowOf(0.0f)), red, 2, "left half");
        expectNear(pixelAt(columnOf(centre + 0.15f), rowOf(0.0f)), blue, 2, "right half");
    }
}

TEST(PictureOverlay, BlendModesAndOpacity)
{
    // Background 50% grey, texture 50% grey (128): what each mode makes of it at two opacities.
    struct Case {
        int mode;
        float alpha;
        int expected;
    } cases[] = {
        {PictureMode::blend, 1.0f, 128},    {PictureMode::blend, 0.5f, 128},
        {PictureMode::multiply, 1.0f, 64},  {PictureMode::multiply, 0.2f, 64}, // alpha ignored
        {PictureMode::add, 1.0f, 255},      {PictureMode::add, 0.25f, 160},
        {PictureMode::masked, 0.2f, 64},    {7, 0.5f, 128}, // any other mode draws like blend
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 100 + int(c.alpha * 10));
        sceneState(128.0f / 255.0f);
        uploadPlain(39, {128, 128, 128});
        uploadPlain(40, {128, 128, 128});
        uploadPlain(addSecondPassSlot, black);
        uploadPlain(5, black); // the masked picture adds nothing here
        uploadPlain(6, black);
        PictureObject p;
        p.mode = c.mode;
        p.alpha = c.alpha;
        p.secondSlot = 5;
        drawPicture(p);
        const Rgb got = pixelAt(columnOf(0.3f), rowOf(0.0f));
        EXPECT_NEAR(got.r, c.expected, 2);
    }
}

TEST(PictureOverlay, SecondPassesShowUnderAStrictDepthFunction)
{
    // add: the first pass adds the picture, the second the texture of slot 54 (normally black;
    // blue here so that it shows). masked: multiply by the first picture, add the second's tiles.
    sceneState(0.0f);
    uploadPlain(39, {100, 0, 0});
    uploadPlain(40, {100, 0, 0});
    uploadPlain(addSecondPassSlot, {0, 0, 90});
    PictureObject added;
    added.mode = PictureMode::add;
    added.alpha = 0.5f; // the whole picture fades: both tiles, first pass only
    added.x = -0.3f;
    drawPicture(added);
    std::printf("frame: %s\n", saveFrame("overlay_add", W, H));
    for (float x : {-0.3f, 0.3f}) expectNear(pixelAt(columnOf(x), rowOf(0.0f)), {50, 0, 90}, 2, "add");

    sceneState(1.0f);
    uploadPlain(70, {255, 0, 0}); // mask tile 0: keeps red only
    uploadPlain(71, black);       // mask tile 1: clears
    uploadPlain(80, {0, 0, 200}); // added tile 0
    uploadPlain(81, {0, 200, 0}); // added tile 1
    PictureObject masked;
    masked.mode = PictureMode::masked;
    masked.textureSlot = 70;
    masked.secondSlot = 80;
    masked.alpha = 0.1f; // ignored by both passes
    masked.x = -0.3f;
    drawPicture(masked);
    std::printf("frame: %s\n", saveFrame("overlay_masked", W, H));
    expectNear(pixelAt(columnOf(-0.3f), rowOf(0.0f)), {255, 0, 200}, 2, "masked tile 0");
    expectNear(pixelAt(columnOf(0.3f), rowOf(0.0f)), {0, 200, 0}, 2, "masked tile 1");
    expectNear(pixelAt(columnOf(0.7f), rowOf(0.0f)), white, 1, "outside");
}

TEST(PictureOverlay, BlurDrawsSixWideningFadingPasses)
{
    // add mode on black with a texture of 40: each pass adds 40 x its opacity where it covers.
    struct Case {
        float step;
        int centre; // sum over the passes with positive opacity
    } cases[] = {{0.1f, 40 + 36 + 32 + 28 + 24 + 20}, {0.3f, 40 + 28 + 16 + 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        sceneState(0.0f);
        uploadPlain(39, {40, 40, 40});
        uploadPlain(40, {40, 40, 40});
        uploadPlain(addSecondPassSlot, black);
        PictureObject p;
        p.mode = PictureMode::add;
        p.tilesX = 1;
        p.blurOn = true;
        p.blurStep = c.step;
        drawPicture(p);
        std::printf("frame: %s\n", saveFrame(c.step < 0.2f ? "overlay_blur" : "overlay_blur_negative", W, H));
        EXPECT_NEAR(pixelAt(columnOf(0.0f), rowOf(0.0f)).r, c.centre, 3);
        // Wider by up to 0.02 on each side, the height unchanged.
        EXPECT_GT(pixelAt(columnOf(0.3f + 0.002f), rowOf(0.0f)).r, 0);
        EXPECT_EQ(pixelAt(columnOf(0.3f + 0.03f), rowOf(0.0f)).r, 0);
        EXPECT_EQ(pixelAt(columnOf(0.0f), rowOf(0.31f)).r, 0);
        EXPECT_EQ(p.blurOffset, 5 * blurWidening);
        EXPECT_EQ(p.lowEdge, -p.size);
    }
}

TEST(PictureOverlay, TilesOutsideTheSlotTableAndEmptyPicturesDrawNothing)
{
    sceneState(0.0f);
    PictureObject p;
    p.textureSlot = 150; // tile 0 in slot 150, tile 1 past the table
    uploadPlain(150, white);
    p.x = -0.3f;
    drawPicture(p);
    expectNear(pixelAt(columnOf(-0.3f), rowOf(0.0f)), white, 1, "slot 150");
    expectNear(pixelAt(columnOf(0.3f), rowOf(0.0f)), black, 1, "past the table");
    PictureObject none;
    none.tilesX = 0; // a picture lower than 256 pixels has no tiles
    none.tilesY = 2;
    glClear(GL_COLOR_BUFFER_BIT);
    drawPicture(none);
    expectNear(pixelAt(W / 2, H / 2), black, 0, "no tiles");
}
