// [SECTION] step vocabulary: small helpers the recipes are written in
// [SECTION] recipes of scene numbers 1 to 7
// [SECTION] recipes of scene numbers 8 to 18
// [SECTION] frame procedure
#include "director/director.h"

#include "director/load_assets.h"
#include "director/running_order.h"
#include "director/layers.h"
#include "director/wobble.h"
#include "scene/animation.h"
#include "scene/camera.h"
#include "scene/mesh_draw.h"
#include "sound/soundtrack.h"
#include "timing/star_field.h"
#include "timing/timeline.h"

#include <GL/gl.h>


// [SECTION] step vocabulary

static void clearTo(float r, float g, float b, float a)
{
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

static void clearDepth() { glClear(GL_DEPTH_BUFFER_BIT); }
static void resetView() { glLoadIdentity(); }
static void lookThrough(const Scene& scene) { lookThroughCamera(scene); }

static SceneObject& object(Scene& scene, const char* name)
{
    return scene.objects[size_t(findObject(scene, name))];
}

// The material object "name" selects; null when its reference lies outside the materials (it
// is then drawn with a neutral default, which is never marked).
static Material* materialOf(Scene& scene, const char* name)
{
    const int ref = object(scene, name).materialRef;
    if (ref < 0 || ref >= scene.materialCount || ref >= int(scene.materials.size())) return nullptr;
    return &scene.materials[size_t(ref)];
}

static void draw(Scene& scene, const char* name)
{
    SceneObject& o = object(scene, name);
    drawObject(o, objectMaterial(scene, o));
}

static void drawWithMaterialOf(Scene& scene, const char* name, const char* materialObject)
{
    const Material& m = objectMaterial(scene, object(scene, materialObject));
    drawObject(object(scene, name), m);
}

// k in turns per second; the angle is demoTime x 360 x k, formed left to right.
static void spin(Scene& scene, const char* name, float k, float a, float b, float c)
{
    setObjectRotation(object(scene, name), demoTime * 360.0f * k, a, b, c);
}
static void spin(Scene& scene, const char* name, float k, SpinAxis axis) { spin(scene, name, k, axis.x, axis.y, axis.z); }

static void scrollU(float k) { texScrollU = demoTime * k; }
static void scrollV(float k) { texScrollV = demoTime * k; }

static void markAdditive(Scene& scene, const char* name, bool additive)
{
    if (Material* m = materialOf(scene, name)) m->additive = additive;
}

static void eyeAlong(Scene& scene, int shape, float seconds)
{
    moveCameraEye(scene.cameras[0], scene.shapes[size_t(shape)], seconds);
}

static void targetAlong(Scene& scene, int shape, float seconds)
{
    moveCameraTarget(scene.cameras[0], scene.shapes[size_t(shape)], seconds);
}

static void scale(Scene& scene, const char* name, float factor)
{
    scaleObject(scene, findObject(scene, name), factor);
}

static void linearFog(float start, float end)
{
    glFogfv(GL_FOG_COLOR, fogColour);
    glFogf(GL_FOG_START, start);
    glFogf(GL_FOG_END, end);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glEnable(GL_FOG);
}

// The star field at the stream position read now (the stars follow the stream, not demoTime).
static void drawStars(bool respawn) { drawStarFieldAt(starField, respawn, float(streamTimeMs()) * 0.001f); }

// [SECTION] recipes of scene numbers 1 to 7

// The bark wreath: scene entry `index` of the row, with its two objects.
static void sceneKrip(const Recipe& r, int index)
{
    Scene& s = recipeScene(r, index);
    // Depth test, projection and current colour as earlier frames left them.
    clearTo(1, 1, 1, 0);
    resetView();
    lookThrough(s);
    scrollU(0.11111111f);
    draw(s, recipeObject(r, index, 0));
    scrollU(0.2f);
    draw(s, recipeObject(r, index, 1));
    texScrollU = 0; // texScrollV keeps what an earlier scene left
}

void recipe1(const Recipe& r) { sceneKrip(r, 0); }

void recipe2(const Recipe&)
{
    clearDepth(); // the opaque layer covers the colour buffer
    drawScreenLayer(46, 0); // modulated by the colour the previous frame left
    drawWobbleLathe();
}

// Camera eye and star speed of the tunnel by the running order's time windows. demoTime is
// compared in double with the decimal bounds: a float literal such as 134.289f is itself a
// demoTime value (just above 134.289), which would fall into neither window around it.
static void applyTunnelWindow(Scene& s)
{
    const double t = demoTime;
    for (const TunnelWindow& w : tunnelWindows) {
        if (!(t > w.from && t < w.to)) continue;
        starSpeed = w.starSpeed;
        if (w.reset == EyeReset::everyFrame) s.cameras[0].eyeIndex = 0;
        eyeAlong(s, 0, w.eyeSeconds);
        if (w.reset == EyeReset::oncePending && eyeResetPending) {
            s.cameras[0].eyeIndex = 0;
            eyeResetPending = false;
        }
        return;
    }
}

void recipe5(const Recipe& r)
{
    Scene& s = recipeScene(r, 0);
    if (!tunnelProjectionSet) {
        setSceneProjection(s); // stays in force for every later scene
        tunnelProjectionSet = true;
    }
    clearTo(1, 1, 1, 0);
    resetView();
    applyTunnelWindow(s);
    linearFog(0.05f, 0.1f);
    drawScene(s);
    clearDepth();
    glDisable(GL_FOG);
    drawStars(true);
}

void recipe6(const Recipe& r)
{
    Scene& s = recipeScene(r, 0);
    const char* bloom = recipeObject(r, 0, 0);
    clearTo(1, 1, 1, 1);
    drawScreenLayer(41, 0);
    resetView();
    eyeAlong(s, 0, 0.021f);
    lookThrough(s);
    glEnable(GL_DEPTH_TEST);
    glRotatef(demoTime * 160.0f, bloomSpinAxis.x, bloomSpinAxis.y, bloomSpinAxis.z);
    scrollU(0.5f);
    scrollV(0.16666667f);

    // Scaled in place and back by the reciprocal right after each draw.
    markAdditive(s, bloom, true);
    scale(s, bloom, 0.8f);
    draw(s, bloom);
    scale(s, bloom, 1.25f);
    markAdditive(s, bloom, false);

    clearDepth();
    scale(s, bloom, 1.2f);
    draw(s, bloom);
    scale(s, bloom, 0.8333333f);

    clearDepth();
    scale(s, bloom, 1.6f);
    draw(s, bloom);
    scale(s, bloom, 0.625f);

    clearDepth();
    texScrollU = 0;
    texScrollV = 0;
    glDisable(GL_DEPTH_TEST);
}

void recipe7(const Recipe& r)
{
    Scene& s = recipeScene(r, 0);
    const char* torus1 = recipeObject(r, 0, 0);
    const char* torus2 = recipeObject(r, 0, 1);
    resetView(); // the colour buffer is not cleared: the frame before shows through
    targetAlong(s, 0, 0.3f);
    eyeAlong(s, 1, 0.3f);
    clearDepth();
    resetView();
    const Point3& target = s.cameras[0].target;
    light1Position[0] = target.x;
    light1Position[1] = target.y;
    light1Position[2] = target.z;
    glLightfv(GL_LIGHT1, GL_POSITION, light1Position);
    lookThrough(s);
    draw(s, torus1); // with the scroll offsets as they stand
    scrollU(0.2f);
    scrollV(0.16666667f);
    draw(s, torus2);
    scrollU(0.14285715f);
    scrollV(0.125f);
    markAdditive(s, torus2, true);
    draw(s, torus2);
    markAdditive(s, torus2, false);
    texScrollU = 0;
    texScrollV = 0;
    drawStars(demoTime < 15.0f);
    if (demoTime < openingLogoEnd) drawMaskedLayer(55, 56);
}

// [SECTION] recipes of scene numbers 8 to 18

void recipe8(const Recipe& r)
{
    Scene& s = recipeScene(r, 0);
    const char* pod = recipeObject(r, 0, 0);
    clearTo(0.6f, 0.6f, 0.6f, 1);
    drawScreenLayer(60, 1); // modulated by the colour the previous frame left
    clearDepth();
    resetView();
    lookThrough(s);
    spin(s, pod, 0.06666667f, podSpinAxis);
    draw(s, pod);
    clearDepth();
    drawGlowSprites(object(s, pod), 57, 0.027f, 0.5f);
    drawMaskedLayer(61, 62);
}

void recipe9(const Recipe& r)
{
    Scene& sky = recipeScene(r, 0);
    clearTo(0, 0, 0.4f, 1);
    resetView();
    lookThrough(sky);
    scrollU(0.2f);
    scrollV(0.16666667f);
    draw(sky, recipeObject(r, 0, 0));
    clearDepth();
    Scene& s = recipeScene(r, 1);
    const char* from = recipeObject(r, 1, 0);
    const char* to = recipeObject(r, 1, 1);
    const char* blossom = recipeObject(r, 1, 2);
    spin(s, blossom, 0.1f, blossomSpinAxis);
    resetView();
    lookThrough(s);
    glTranslatef(0, 0.1f, -0.1f);
    morphObjects(s, findObject(s, from), findObject(s, to), findObject(s, blossom), 2.0f);
    draw(s, blossom);
    drawGlowSprites(object(s, blossom), 34, 0.042f, 0.25f);
    texScrollU = 0;
    texScrollV = 0;
}

void recipe10(const Recipe& r)
{
    Scene& s = recipeScene(r, 0);
    const char* ball1 = recipeObject(r, 0, 0);
    const char* ball2 = recipeObject(r, 0, 1);
    const char* ball3 = recipeObject(r, 0, 2);
    const char* ball4 = recipeObject(r, 0, 3);
    const char* ball5 = recipeObject(r, 0, 4);
    clearTo(1, 1, 1, 0);
    resetView();
    eyeAlong(s, 0, 2.3f);
    lookThrough(s);
    scrollV(0.14285715f);
    markAdditive(s, ball1, true); // never cleared again
    draw(s, ball5);
    texScrollV = 0;
    scrollU(0.125f);
    draw(s, ball4);
    scrollU(0.2f);
    spin(s, ball3, 0.06666667f, 0, 0, 1);
    drawWithMaterialOf(s, ball3, ball2);
    scrollU(0.083333336f); // left in force for the next frame
    spin(s, ball1, 0.06666667f, 0, 0, 1);
    draw(s, ball1);
    spin(s, ball2, 0.06666667f, 0, 0, 1);
    drawGlowSprites(object(s, ball2), 39, 0.05f, 0.5f); // its mesh is not drawn
    clearDepth();
    drawMaskedLayer(58, 59);
}

void recipe11(const Recipe& r)
{
    Scene& s = recipeScene(r, 0);
    const char* comet = recipeObject(r, 0, 0);
    const char* box = recipeObject(r, 0, 1);
    clearTo(1, 1, 1, 0);
    resetView();
    glTranslatef(-0.12f, 0, 0);
    targetAlong(s, 0, 0.3f);
    lookThrough(s);
    scrollU(0.083333336f);
    scrollV(0.07692308f);
    draw(s, comet);
    resetView();
    glTranslatef(-0.12f, 0, 0);
    glTranslatef(0, -0.03f, 0);
    lookThrough(s);
    // The second layer scrolls the other way; the offsets stay for later frames.
    texScrollU = demoTime * 0.09090909f * -1.0f;
    texScrollV = demoTime * 0.1f * -1.0f;
    markAdditive(s, box, true);
    drawWithMaterialOf(s, comet, box);
    markAdditive(s, box, false);
    drawMaskedLayer(51, 52);
}

void recipe15(const Recipe& r)
{
    Scene& s = recipeScene(r, 0);
    const char* const* names = r.scenes[0].objects; // three stars, then six cylinders
    clearTo(1, 1, 1, 0);
    clearDepth();
    linearFog(0.4f, 0.5f);
    resetView();
    glRotatef(demoTime * 30.0f, 0, 0, 1);
    eyeAlong(s, 0, 0.3f);
    lookThrough(s);
    for (int i = 0; i < 3; i++) object(s, names[i]).position.y = starMove[i];
    for (int i = 0; i < 3; i++) draw(s, names[i]);
    scrollU(0.2f);
    const Material& m = objectMaterial(s, object(s, names[3]));
    for (int i = 3; i < 9; i++) drawObject(object(s, names[i]), m);
    texScrollU = 0;
    texScrollV = 0;
    glDisable(GL_FOG);
    drawMaskedLayer(40, 38);
}

void recipe17(const Recipe& r)
{
    sceneKrip(r, 0);
    Scene& s = recipeScene(r, 1);
    const char* knot = recipeObject(r, 1, 0);
    clearDepth();
    resetView();
    lookThrough(s);
    spin(s, knot, 0.06666667f, knotSpinAxis);
    clearDepth();
    drawGlowSprites(object(s, knot), 34, 0.097f, 0.5f); // the knot's mesh is not drawn
}

void recipe18(const Recipe&)
{
    clearTo(1, 1, 1, 0);
    drawScreenLayer(63, 1); // white times the picture: the picture
}

// [SECTION] frame procedure

bool runRecipe(int number)
{
    const Recipe* r = findRecipe(number);
    if (!r || !r->function) return false; // nothing drawn, nothing cleared
    r->function(*r);
    return true;
}

void drawShowFrame()
{
    runRecipe(sceneNumber);
    if (overlayEnabled) drawPictureOverlay(timeline);
}

bool drawFrame()
{
    glDisable(GL_LIGHTING);
    updateDemoTime();
    drawShowFrame();
    return true;
}
