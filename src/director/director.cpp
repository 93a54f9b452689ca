// [SECTION] step vocabulary: small helpers the recipes are written in
// [SECTION] recipes of scene numbers 1 to 7
// [SECTION] recipes of scene numbers 8 to 18
// [SECTION] frame procedure
#include "director/director.h"

#include "assets/load_assets.h"
#include "director/layers.h"
#include "director/wobble.h"
#include "scene/animation.h"
#include "scene/camera.h"
#include "scene/mesh_draw.h"
#include "shell/show.h"
#include "shell/window.h"
#include "sound/soundtrack.h"
#include "timing/star_field.h"
#include "timing/timeline.h"

#include <GL/gl.h>

int sceneNumber = 0;
bool tunnelProjectionSet = false;
bool eyeResetPending = true;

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

// [SECTION] recipes of scene numbers 1 to 7

static void sceneKrip()
{
    // Depth test, projection and current colour as earlier frames left them.
    clearTo(1, 1, 1, 0);
    resetView();
    lookThrough(kripScene);
    scrollU(0.11111111f);
    draw(kripScene, "geo1");
    scrollU(0.2f);
    draw(kripScene, "geo02");
    texScrollU = 0; // texScrollV keeps what an earlier scene left
}

static void recipe1() { sceneKrip(); }

static void recipe2()
{
    clearDepth(); // the opaque layer covers the colour buffer
    drawScreenLayer(46, 0); // modulated by the colour the previous frame left
    drawWobbleLathe();
}

// Camera eye and star speed of the tunnel by time window: open intervals, tested in order, at
// most one applies; between 137.221 and 137.55 s and between 139.7 and 142.7 s none does.
// demoTime is compared in double with the decimal bounds: a float literal such as 134.289f is
// itself a demoTime value (just above 134.289), which would fall into neither window around it.
static void tunnelWindows()
{
    Scene& s = tunnelScene;
    const double t = demoTime;
    if (t < 128.06) {
        eyeAlong(s, 0, 1.8f);
        starSpeed = 1.1f;
    } else if (t > 128.06 && t < 132.06) {
        eyeAlong(s, 0, 4.8f);
        starSpeed = 1.0f;
    } else if (t > 132.06 && t < 134.289) {
        eyeAlong(s, 0, 0.6f);
        starSpeed = 1.3f;
        if (eyeResetPending) {
            s.cameras[0].eyeIndex = 0;
            eyeResetPending = false;
        }
    } else if (t > 134.289 && t < 134.8) {
        starSpeed = 1.0f;
        eyeAlong(s, 0, 6.4f);
    } else if (t > 134.8 && t < 137.221) {
        starSpeed = 1.3f;
        eyeAlong(s, 0, 0.6f);
    } else if (t > 137.55 && t < 139.7) {
        starSpeed = 1.3f;
        eyeAlong(s, 0, 0.6f);
    } else if (t > 142.7) {
        starSpeed = 1.3f;
        s.cameras[0].eyeIndex = 0;
        eyeAlong(s, 0, 0.4f);
    }
}

static void recipe5()
{
    if (!tunnelProjectionSet) {
        setSceneProjection(tunnelScene); // stays in force for every later scene
        tunnelProjectionSet = true;
    }
    clearTo(1, 1, 1, 0);
    resetView();
    tunnelWindows();
    linearFog(0.05f, 0.1f);
    drawScene(tunnelScene);
    clearDepth();
    glDisable(GL_FOG);
    drawStarField(starField, true);
}

static void recipe6()
{
    Scene& s = morphScene;
    clearTo(1, 1, 1, 1);
    drawScreenLayer(41, 0);
    resetView();
    eyeAlong(s, 0, 0.021f);
    lookThrough(s);
    glEnable(GL_DEPTH_TEST);
    glRotatef(demoTime * 160.0f, 0.9f, 0.2f, 0);
    scrollU(0.5f);
    scrollV(0.16666667f);

    // Scaled in place and back by the reciprocal right after each draw.
    markAdditive(s, "geo1", true);
    scale(s, "geo1", 0.8f);
    draw(s, "geo1");
    scale(s, "geo1", 1.25f);
    markAdditive(s, "geo1", false);

    clearDepth();
    scale(s, "geo1", 1.2f);
    draw(s, "geo1");
    scale(s, "geo1", 0.8333333f);

    clearDepth();
    scale(s, "geo1", 1.6f);
    draw(s, "geo1");
    scale(s, "geo1", 0.625f);

    clearDepth();
    texScrollU = 0;
    texScrollV = 0;
    glDisable(GL_DEPTH_TEST);
}

static void recipe7()
{
    Scene& s = scene8;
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
    draw(s, "Torus01"); // with the scroll offsets as they stand
    scrollU(0.2f);
    scrollV(0.16666667f);
    draw(s, "Torus02");
    scrollU(0.14285715f);
    scrollV(0.125f);
    markAdditive(s, "Torus02", true);
    draw(s, "Torus02");
    markAdditive(s, "Torus02", false);
    texScrollU = 0;
    texScrollV = 0;
    drawStarField(starField, demoTime < 15.0f);
    if (demoTime < 22.25f) drawMaskedLayer(55, 56);
}

// [SECTION] recipes of scene numbers 8 to 18

static void recipe8()
{
    Scene& s = schwarzScene;
    clearTo(0.6f, 0.6f, 0.6f, 1);
    drawScreenLayer(60, 1); // modulated by the colour the previous frame left
    clearDepth();
    resetView();
    lookThrough(s);
    spin(s, "blah", 0.06666667f, 0.1f, 0.6f, 1.0f);
    draw(s, "blah");
    clearDepth();
    drawGlowSprites(object(s, "blah"), 57, 0.027f, 0.5f);
    drawMaskedLayer(61, 62);
}

static void recipe9()
{
    clearTo(0, 0, 0.4f, 1);
    resetView();
    lookThrough(bg7Scene);
    scrollU(0.2f);
    scrollV(0.16666667f);
    draw(bg7Scene, "Ebene01");
    clearDepth();
    Scene& s = scene9;
    spin(s, "o03", 0.1f, 0.3f, 0.2f, 0.5f);
    resetView();
    lookThrough(s);
    glTranslatef(0, 0.1f, -0.1f);
    morphObjects(s, findObject(s, "o01"), findObject(s, "o02"), findObject(s, "o03"), 2.0f);
    draw(s, "o03");
    drawGlowSprites(object(s, "o03"), 34, 0.042f, 0.25f);
    texScrollU = 0;
    texScrollV = 0;
}

static void recipe10()
{
    Scene& s = starsScene;
    clearTo(1, 1, 1, 0);
    resetView();
    eyeAlong(s, 0, 2.3f);
    lookThrough(s);
    scrollV(0.14285715f);
    markAdditive(s, "Kugel01", true); // never cleared again
    draw(s, "Kugel05");
    texScrollV = 0;
    scrollU(0.125f);
    draw(s, "Kugel04");
    scrollU(0.2f);
    spin(s, "Kugel03", 0.06666667f, 0, 0, 1);
    drawWithMaterialOf(s, "Kugel03", "Kugel02");
    scrollU(0.083333336f); // left in force for the next frame
    spin(s, "Kugel01", 0.06666667f, 0, 0, 1);
    draw(s, "Kugel01");
    spin(s, "Kugel02", 0.06666667f, 0, 0, 1);
    drawGlowSprites(object(s, "Kugel02"), 39, 0.05f, 0.5f); // its mesh is not drawn
    clearDepth();
    drawMaskedLayer(58, 59);
}

static void recipe11()
{
    Scene& s = kometScene;
    clearTo(1, 1, 1, 0);
    resetView();
    glTranslatef(-0.12f, 0, 0);
    targetAlong(s, 0, 0.3f);
    lookThrough(s);
    scrollU(0.083333336f);
    scrollV(0.07692308f);
    draw(s, "geo02");
    resetView();
    glTranslatef(-0.12f, 0, 0);
    glTranslatef(0, -0.03f, 0);
    lookThrough(s);
    // The second layer scrolls the other way; the offsets stay for later frames.
    texScrollU = demoTime * 0.09090909f * -1.0f;
    texScrollV = demoTime * 0.1f * -1.0f;
    markAdditive(s, "Quader01", true);
    drawWithMaterialOf(s, "geo02", "Quader01");
    markAdditive(s, "Quader01", false);
    drawMaskedLayer(51, 52);
}

static void recipe15()
{
    Scene& s = sterneScene;
    clearTo(1, 1, 1, 0);
    clearDepth();
    linearFog(0.4f, 0.5f);
    resetView();
    glRotatef(demoTime * 30.0f, 0, 0, 1);
    eyeAlong(s, 0, 0.3f);
    lookThrough(s);
    object(s, "Vieleck01").position.y = starMove[0];
    object(s, "Vieleck02").position.y = starMove[1];
    object(s, "Vieleck04").position.y = starMove[2];
    draw(s, "Vieleck01");
    draw(s, "Vieleck02");
    draw(s, "Vieleck04");
    scrollU(0.2f);
    const Material& m = objectMaterial(s, object(s, "Zylinder01"));
    static const char* const cylinders[] = {"Zylinder01", "Zylinder02", "Zylinder03",
                                            "Zylinder04", "Zylinder05", "Zylinder06"};
    for (const char* name : cylinders) drawObject(object(s, name), m);
    texScrollU = 0;
    texScrollV = 0;
    glDisable(GL_FOG);
    drawMaskedLayer(40, 38);
}

static void recipe17()
{
    sceneKrip();
    Scene& s = greetzScene;
    clearDepth();
    resetView();
    lookThrough(s);
    spin(s, "Torusknoten01", 0.06666667f, 0.6f, 1.0f, 0.5f);
    clearDepth();
    drawGlowSprites(object(s, "Torusknoten01"), 34, 0.097f, 0.5f); // the knot's mesh is not drawn
}

static void recipe18()
{
    clearTo(1, 1, 1, 0);
    drawScreenLayer(63, 1); // white times the picture: the picture
}

// [SECTION] frame procedure

bool runRecipe(int number)
{
    switch (number) {
    case 1: recipe1(); return true;
    case 2: recipe2(); return true;
    case 5: recipe5(); return true;
    case 6: recipe6(); return true;
    case 7: recipe7(); return true;
    case 8: recipe8(); return true;
    case 9: recipe9(); return true;
    case 10: recipe10(); return true;
    case 11: recipe11(); return true;
    case 15: recipe15(); return true;
    case 17: recipe17(); return true;
    case 18: recipe18(); return true;
    default: return false; // nothing drawn, nothing cleared
    }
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
