/*
 * Draws small scenes into a 64 by 64 test context and checks them by reading back pixels, GL state
 * or feedback tokens. Most drawing tests start with begin2D, which brings the shared GL state, the
 * matrices and the texture scroll into a known condition; test textures are uploaded after it,
 * because that needs the context. quad supplies geometry that maps easily to pixels, and pixelIs
 * turns a wrong colour into a readable failure. The scroll, the screen size and the next texture
 * slot are globals that outlive a test, so a test that changes one puts it back.
 */
#include "support/message_guard.h"
#include "assets/textures.h"
#include "platform/message.h"
#include "scene/camera.h"
#include "scene/mesh_draw.h"
#include "scene/scene.h"
#include "support/gl_test.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Under begin2D's view of -1..1 a pixel is 2/64 = 1/32 of a unit wide, so x = 0.5 falls at column
// 32 + 16 = 48.
constexpr int size = 64;

// Two triangles covering x0..x1, y0..y1 at z = 0, texture coordinates 0..1 across them.
SceneObject quad(float x0, float y0, float x1, float y1)
{
    SceneObject o;
    allocateFaces(o, 2);
    allocateTextureFaces(o, 2);
    // Maps the quad's extent linearly to 0..1: in quad(-1, -1, 1, 1) the point x = 0 gives u =
    // 1/2. The two corners must differ on both axes, or this divides by zero.
    auto uv = [&](float x, float y) { return Point3{(x - x0) / (x1 - x0), (y - y0) / (y1 - y0), 0}; };
    const Point3 a{x0, y0, 0}, b{x1, y0, 0}, c{x1, y1, 0}, d{x0, y1, 0};
    addFace(o, a, b, c);
    addFace(o, a, c, d);
    // The texture faces go in with the same order and corners as the faces above, so that a corner
    // and its coordinates share the same indices.
    addTextureFace(o, uv(a.x, a.y), uv(b.x, b.y), uv(c.x, c.y));
    addTextureFace(o, uv(a.x, a.y), uv(c.x, c.y), uv(d.x, d.y));
    return o;
}

// Flat 2D view of -1..1 on both axes, no depth test, cleared to a grey level.
bool begin2D(int grey = 0)
{
    // The GL calls below need a current context, so a failure is reported before they run and the
    // caller stops through ASSERT_TRUE.
    if (!useTestContext(size, size)) return false;
    glViewport(0, 0, size, size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // glOrtho multiplies the current matrix, hence the glLoadIdentity before it. The depth range
    // keeps z = 0 well inside the volume.
    glOrtho(-1, 1, -1, 1, -5, 5);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    // glClear leaves the depth buffer alone while depth writes are masked, so a mask left off by
    // an earlier draw has to be lifted before the clear.
    glDepthMask(GL_TRUE);
    glClearColor(grey / 255.0f, grey / 255.0f, grey / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    texScrollU = texScrollV = 0;
    return true;
}

// Uploads a texture of columns (left to right) into a slot through the show's upload path.
void makeTexture(int slot, std::vector<Rgb> columns)
{
    // One row of RGBA at four bytes a pixel, so column i starts at byte 4 * i.
    Image* image = allocImage(int(columns.size()), 1, 4);
    for (size_t i = 0; i < columns.size(); ++i) {
        image->pixels[i * 4 + 0] = (unsigned char)columns[i].r;
        image->pixels[i * 4 + 1] = (unsigned char)columns[i].g;
        image->pixels[i * 4 + 2] = (unsigned char)columns[i].b;
        image->pixels[i * 4 + 3] = 255;
    }
    // The image belongs to this function, which frees it once the upload has returned.
    uploadTexture(slot, image);
    freeImage(image);
}

const Rgb red{255, 0, 0}, blue{0, 0, 255};
constexpr int stripesSlot = 140, greySlot = 141, lightGreySlot = 142, whiteSlot = 143;

void makeTestTextures()
{
    makeTexture(stripesSlot, {red, red, blue, blue});
    makeTexture(greySlot, {{64, 64, 64}, {64, 64, 64}});
    makeTexture(lightGreySlot, {{128, 128, 128}, {128, 128, 128}});
    makeTexture(whiteSlot, {{255, 255, 255}, {255, 255, 255}});
}

bool near(const Rgb& a, const Rgb& b, int tolerance = 3)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

::testing::AssertionResult pixelIs(int x, int y, Rgb want, int tolerance = 3)
{
    // Rows count down from the top: DrawSceneAccumulatesRotations finds the square above the
    // centre at row 16.
    Rgb got = pixelAt(x, y);
    if (near(got, want, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.r << "," << got.g << ","
                                         << got.b << ", want " << want.r << "," << want.g << "," << want.b;
}

} // namespace

// The quad fills the frame, so column x shows u = (x + 0.5) / 64 before tiling and scroll. Column
// 24 has u = 0.383, which is red when plain; tiled twice it becomes 0.766, and scrolled by 0.5 it
// becomes 0.883, both blue.
TEST(MeshDraw, TexturedWithTilingScrollAndFaceMap)
{
    ASSERT_TRUE(begin2D());
    makeTestTextures();
    SceneObject object = quad(-1, -1, 1, 1);
    Material m;
    m.textured = true;
    m.textureSlot = stripesSlot;

    struct Case {
        const char* name;
        float tileU, scrollU;
        bool faceMap;
        std::vector<Rgb> columns; // at x = 8, 24, 40, 56 (eighths of the width)
    } cases[] = {
        {"plain", 1, 0, false, {red, red, blue, blue}},
        {"tiled", 2, 0, false, {red, blue, red, blue}},
        {"scrolled", 1, 0.5f, false, {blue, blue, red, red}},
        {"facemap", 2, 0.5f, true, {red, red, red, red}}, // tiling and scroll do not apply
    };
    // The face map spans u = 0.125 .. 0.375 (the red texels) across the quad.
    for (Face& f : object.faces) {
        // Corner x = -1 gives u = 0.125 and x = 1 gives 0.375. Were tiling 2 and scroll 0.5
        // applied as well, u would run from 0.75 to 1.25 and the left half would turn blue, so an
        // all-red frame proves that they are not.
        for (int j = 0; j < 3; ++j) f.faceMap[j] = {0.125f + 0.25f * (f.corner[j].x + 1) / 2, 0.5f, 0};
        f.faceMapCount = 3;
    }
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        m.tileU = c.tileU;
        texScrollU = c.scrollU;
        // The face map coordinates are present in all the cases; this flag alone decides whether
        // they are used.
        object.hasFaceMap = c.faceMap;
        drawObject(object, m);
        saveFrame((std::string("mesh_textured_") + c.name).c_str(), size, size);
        // The wide tolerance leaves room for texture filtering to mix a little of the neighbouring
        // colour into a sample.
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(pixelIs(8 + 16 * i, 32, c.columns[i], 40)) << c.name;
    }
    texScrollU = 0;
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)); // left enabled for the next draw
}

// The same two triangles are drawn as wire and then filled. They lie at x = -0.8..-0.6 and
// 0.6..0.8, so anything in the middle column can come only from the line joining them.
TEST(MeshDraw, WireStripJoinsFaces)
{
    ASSERT_TRUE(begin2D());
    SceneObject object;
    allocateFaces(object, 2);
    addFace(object, {-0.8f, -0.5f, 0}, {-0.6f, -0.5f, 0}, {-0.7f, 0.0f, 0});
    addFace(object, {0.7f, 0.0f, 0}, {0.8f, 0.5f, 0}, {0.6f, 0.5f, 0});
    Material wire;
    wire.wire = true;
    wire.diffuse[1] = 1;
    drawObject(object, wire);
    saveFrame("mesh_wire_strip", size, size);
    // The strip runs from the first triangle's last corner to the second's first corner,
    // across the middle of the frame where neither triangle is.
    bool joined = false;
    // The joining line lies at y = 0, on the border between rows 31 and 32, so the rows on either
    // side are searched instead of relying on one.
    for (int y = 30; y <= 33; ++y) joined |= pixelAt(32, y).g > 200;
    EXPECT_TRUE(joined);

    glClear(GL_COLOR_BUFFER_BIT);
    Material colour;
    colour.colour = true;
    colour.diffuse[1] = 1;
    drawObject(object, colour);
    for (int y = 30; y <= 33; ++y) EXPECT_TRUE(pixelIs(32, y, {0, 0, 0}));
}

// In feedback mode GL writes the primitives it would rasterise into a buffer instead of drawing
// them. A strip of n vertices yields n - 1 lines, so the line count reveals the vertices per
// corner: one triangle with three per corner has 9 vertices and 8 lines.
TEST(MeshDraw, VerticesPerCornerFollowTheFlags)
{
    ASSERT_TRUE(begin2D());
    SceneObject one;
    allocateFaces(one, 1);
    addFace(one, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0});
    SceneObject two = quad(-0.5f, -0.5f, 0.5f, 0.5f);
    struct Case {
        const SceneObject* object;
        bool colour, textured, wire;
        int lines, polygons;
    } cases[] = {
        {&one, false, false, true, 2, 0},  // 3 vertices in one strip
        {&two, false, false, true, 5, 0},  // 6 vertices: the faces are joined by a line
        {&one, false, true, true, 5, 0},   // textured + wire: two vertices per corner
        {&one, true, true, true, 8, 0},    // three per corner
        {&one, false, false, false, 0, 0}, // no flag: an empty primitive
        {&two, true, false, false, 0, 2},
        {&two, true, true, false, 0, 4},   // colour + textured: each triangle drawn twice
    };
    for (const Case& c : cases) {
        Material m;
        m.colour = c.colour;
        m.textured = c.textured;
        m.wire = c.wire;
        std::vector<GLfloat> buffer(4096);
        // The buffer has to be set before feedback mode is entered; GL refuses the mode without
        // one.
        glFeedbackBuffer(GLsizei(buffer.size()), GL_2D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        drawObject(*c.object, m);
        // Leaving feedback mode returns the number of values written, or a negative number if the
        // buffer overflowed. The loop below then does not run and both counts stay 0.
        const int used = glRenderMode(GL_RENDER);
        int lines = 0, polygons = 0;
        for (int i = 0; i < used;) {
            const int token = int(buffer[i]);
            if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
                ++lines;
                // A line is its token and two vertices of two floats under GL_2D, 5 values in all.
                i += 1 + 2 * 2;
            } else if (token == GL_POLYGON_TOKEN) {
                ++polygons;
                // A polygon is its token, a vertex count and two floats per vertex, so a triangle
                // takes 2 + 2 * 3 = 8 values.
                i += 2 + 2 * int(buffer[i + 1]);
            } else {
                ADD_FAILURE() << "unexpected feedback token " << token;
                // The length of an unknown record is not known, so there is no way to step to the
                // next one.
                break;
            }
        }
        EXPECT_EQ(lines, c.lines) << c.colour << c.textured << c.wire;
        EXPECT_EQ(polygons, c.polygons) << c.colour << c.textured << c.wire;
    }
}

TEST(MeshDraw, AlphaAndAdditiveBlending)
{
    ASSERT_TRUE(begin2D(64));
    makeTestTextures();
    SceneObject object = quad(-1, -1, 1, 1);
    struct Case {
        bool textured;
        float alpha;
        bool additive;
        int expected; // grey level over a background of 64
    } cases[] = {
        {false, 0.0f, false, 128}, {false, 0.0f, true, 128}, // alpha 0: opaque, even additive
        {false, 1.0f, false, 128}, {false, 1.0f, true, 192}, // additive adds
        {false, 0.5f, true, 192},                             // per-vertex colour makes alpha 1
        {true, 0.0f, true, 255},   {true, 0.5f, false, 160}, {true, 0.5f, true, 191},
    };
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        Material m;
        m.textured = c.textured;
        m.colour = !c.textured;
        m.textureSlot = whiteSlot;
        // Gives 127.5 in the coloured cases, read as 128, or 192 when added to the background. The
        // textured cases expect full white at alpha 0, so this colour must not darken the texture.
        m.diffuse[0] = m.diffuse[1] = m.diffuse[2] = 0.5f;
        m.alpha = c.alpha;
        m.additive = c.additive;
        drawObject(object, m);
        EXPECT_TRUE(pixelIs(32, 32, {c.expected, c.expected, c.expected}))
            << "textured " << c.textured << " alpha " << c.alpha << " additive " << c.additive;
        // Blending left on would carry over into the next case, including those that must come out
        // opaque.
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
    }
    saveFrame("mesh_alpha_last", size, size);
}

TEST(MeshDraw, ReflectiveMaterialAddsASecondPass)
{
    ASSERT_TRUE(begin2D());
    makeTestTextures();
    // begin2D turned the depth test off. It is needed here because the second pass lies at exactly
    // the depth the first one wrote, and a strict less-than comparison would reject it.
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SceneObject object = quad(-0.5f, -0.5f, 0.5f, 0.5f);
    Material m;
    m.textured = m.reflective = true;
    m.textureSlot = greySlot;
    m.reflectionSlot = lightGreySlot;
    m.alpha = 0.5f; // plays no part for reflective materials
    drawObject(object, m);
    saveFrame("mesh_reflective", size, size);
    EXPECT_TRUE(pixelIs(32, 32, {192, 192, 192})); // 64 from the base pass + 128 added
    // The quad covers columns and rows 16 to 47, so this pixel lies outside it and must keep the
    // clear colour.
    EXPECT_TRUE(pixelIs(4, 4, {0, 0, 0}));
    // Both variables start at values the checks reject, so a query that writes nothing fails the
    // test.
    GLint depthFunc = 0;
    GLboolean depthMask = GL_FALSE;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    EXPECT_TRUE(depthMask);
    // Blending or texture generation left on would change whatever is drawn next.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    glDisable(GL_DEPTH_TEST);
}

TEST(MeshDraw, ScrollIsBakedIntoDisplayListsButNotIntoDirectDraws)
{
    ASSERT_TRUE(begin2D());
    makeTestTextures();
    auto scene = std::make_unique<Scene>();
    // This is the index of the last object, not a count: 0 means one object.
    scene->lastObject = 0;
    scene->objects[0] = quad(-1, -1, 1, 1);
    // The list name is chosen before buildDisplayLists runs, which compiles the object under it.
    scene->objects[0].displayList = 300;
    setMaterialCount(*scene, 1);
    scene->materials[0].textured = true;
    scene->materials[0].textureSlot = stripesSlot;
    buildDisplayLists(*scene);
    // The list was built with the scroll at 0. Changing it now separates the two paths: the list
    // still shows red on the left, while drawObject reads the new value and shows blue there.
    texScrollU = 0.5f;
    glClear(GL_COLOR_BUFFER_BIT);
    drawObjectList(scene->objects[0]);
    saveFrame("mesh_list_scroll", size, size);
    EXPECT_TRUE(pixelIs(16, 32, red, 40));
    EXPECT_TRUE(pixelIs(48, 32, blue, 40));
    glClear(GL_COLOR_BUFFER_BIT);
    drawObject(scene->objects[0], scene->materials[0]);
    saveFrame("mesh_direct_scroll", size, size);
    EXPECT_TRUE(pixelIs(16, 32, blue, 40));
    EXPECT_TRUE(pixelIs(48, 32, red, 40));
    texScrollU = 0;

    // A material reference outside the materials draws nothing and reads nothing outside.
    scene->objects[0].materialRef = 7;
    // The rebuild has to replace the list's earlier contents, or the striped quad would still
    // cover the middle pixel.
    buildDisplayLists(*scene);
    glClear(GL_COLOR_BUFFER_BIT);
    drawObjectList(scene->objects[0]);
    EXPECT_TRUE(pixelIs(32, 32, {0, 0, 0}));
}

TEST(MeshDraw, DrawSceneAccumulatesRotations)
{
    ASSERT_TRUE(begin2D());
    glDisable(GL_TEXTURE_2D);
    auto scene = std::make_unique<Scene>();
    setMaterialCount(*scene, 2);
    scene->materials[0].colour = true;
    scene->materials[0].diffuse[0] = 1;
    scene->materials[1].colour = true;
    scene->materials[1].diffuse[1] = 1;
    scene->lastObject = 1;
    for (int i = 0; i < 2; ++i) {
        // a small square right of the centre, turned 90 degrees about z
        scene->objects[i] = quad(0.3f, -0.15f, 0.7f, 0.15f);
        scene->objects[i].materialRef = i;
        scene->objects[i].displayList = 310 + i;
    }
    buildDisplayLists(*scene);
    // The angles are set after the lists are built, so the turns have to be applied while drawing.
    // Object 1 adds its 90 degrees to object 0's, which takes its centre from (0.5, 0) to (-0.5,
    // 0), column 16.
    for (int i = 0; i < 2; ++i) {
        scene->objects[i].angle = 90;
        scene->objects[i].axis = {0, 0, 1};
    }
    scene->lastCamera = 0;
    // The half height seen at z = 0 is 2.4142 * tan(22.5 degrees) = 1, so pixels map to units as
    // they do under begin2D.
    scene->cameras[0].eye = {0, 0, 2.4142f}; // 45 degrees of view: -1..1 at z = 0
    scene->nearPlane = 0.1f;
    scene->farPlane = 10;
    screenWidth = screenHeight = size;
    setSceneProjection(*scene);
    glEnable(GL_DEPTH_TEST);
    drawScene(*scene);
    glDisable(GL_DEPTH_TEST);
    saveFrame("scene_rotations", size, size);
    EXPECT_TRUE(pixelIs(32, 16, {255, 0, 0}));  // object 0: turned 90 degrees, above the centre
    EXPECT_TRUE(pixelIs(16, 32, {0, 255, 0}));  // object 1: turned by both, 180 degrees
    EXPECT_TRUE(pixelIs(48, 32, {0, 0, 0}));    // where neither was turned to
    // The camera test below counts on these values for its 4:3 aspect.
    screenWidth = 640;
    screenHeight = 480;
}

TEST(Camera, ProjectionAndViewOfAnEmptyScene)
{
    ASSERT_TRUE(useTestContext(size, size));
    auto scene = std::make_unique<Scene>();
    scene->nearPlane = 1;
    scene->farPlane = 100;
    scene->lastCamera = 0;
    scene->cameras[0].eye = {3, 0, 0};
    // the modelview matrix keeps what it holds
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A translation is easy to recognise afterwards: it sits in elements 12 to 14 of the
    // column-major matrix.
    glTranslatef(1, 2, 3);
    setSceneProjection(*scene); // 640 x 480 from the shell's defaults
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat m[16], p[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 1);
    EXPECT_FLOAT_EQ(m[14], 3);
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    // Element 0 is the vertical scale divided by the aspect, so the quotient gives the aspect
    // back. Integer division of 640 by 480 would give 1.
    EXPECT_NEAR(p[5] / p[0], 640.0 / 480.0, 1e-5); // a floating-point aspect, not 1
    EXPECT_NEAR(p[5], 1 / std::tan(22.5 * M_PI / 180), 1e-5);

    // drawScene without objects: depth cleared, camera view loaded, light 1 placed.
    glEnable(GL_DEPTH_TEST);
    // Fills the depth buffer with 0 first, so that reading 1 later proves drawScene cleared it.
    // The clear value must be back at 1 before that call.
    glClearDepth(0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1);
    drawScene(*scene);
    GLfloat depth = 0;
    glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glLoadIdentity();
    gluLookAt(3, 0, 0, 0, 0, 0, 0, 1, 0);
    GLfloat view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], view[i]);
    GLfloat light[4];
    // GL returns the position in eye space, transformed by the modelview matrix current when it
    // was set. The check therefore holds only if the light is placed after the camera view is
    // loaded.
    glGetLightfv(GL_LIGHT1, GL_POSITION, light);
    // looking along -x: world z points to eye-space -x, world y stays up
    EXPECT_NEAR(light[0], -light1Position[2], 1e-6);
    EXPECT_NEAR(light[1], light1Position[1], 1e-6);
    // With w = 0 the light is a direction, so the eye's distance of 3 does not shift it.
    EXPECT_NEAR(light[3], 0, 1e-6);
    glDisable(GL_DEPTH_TEST);
}

namespace {
// Answers true without showing anything, so a failed load cannot hold up the test.
bool ignoreBox(const char*, const char*, MessageButtons) { return true; }
} // namespace

// Slots are handed out in material order even though the bitmaps cannot be loaded. From 5,
// material 0 takes one, the untextured material 1 none, the reflective material 2 takes 6 and 7,
// and material 3 takes 8, leaving 9 as the next.
TEST(MeshDraw, SceneTexturesTakeConsecutiveSlots)
{
    ASSERT_TRUE(useTestContext(size, size));
    setMessageHook(ignoreBox); // the members do not exist here
    auto scene = std::make_unique<Scene>();
    setMaterialCount(*scene, 4);
    scene->materials[0].textured = true;
    std::snprintf(scene->materials[0].bitmap, sizeof scene->materials[0].bitmap, "wood.jpg");
    scene->materials[1].colour = true;
    scene->materials[2].textured = scene->materials[2].reflective = true;
    scene->materials[3].textured = true;
    std::snprintf(scene->materials[3].bitmap, sizeof scene->materials[3].bitmap, "wood.jpg");
    const int saved = nextTextureSlot;
    nextTextureSlot = 5;
    loadSceneTextures(*scene);
    EXPECT_EQ(scene->materials[0].textureSlot, 5);
    EXPECT_EQ(scene->materials[2].textureSlot, 6);
    EXPECT_EQ(scene->materials[2].reflectionSlot, 7);
    EXPECT_EQ(scene->materials[3].textureSlot, 8); // same bitmap, a slot of its own
    EXPECT_EQ(nextTextureSlot, 9);
    nextTextureSlot = saved;
    restoreTestMessageHook();
}
