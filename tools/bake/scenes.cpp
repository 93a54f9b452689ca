// The eleven scene files of the show, built from procedural meshes.
//
// Each scene is laid out in normalised units (largest coordinate about 1, y up) so that what is
// designed here is what the show draws: the glow sprite sizes, the fog distances of the tunnel
// (white beyond 0.1) and of the star scene (white beyond 0.5) and the near planes (0.1 before
// the tunnel, 0.001 after it) are all in these units. normaliseAseScene makes the scale exact.
#include "bake.h"

#include <cmath>
#include <cstdio>

#include "ase.h"

static constexpr float pi = 3.14159265358979f;

namespace {

Mesh transformed(Mesh m, const std::function<V3(V3)>& f)
{
    for (V3& v : m.vertices) v = f(v);
    return m;
}

// Turns a mesh lying in the x-z plane (axis y) so that its axis points along z.
V3 axisToZ(V3 v) { return {v.x, -v.z, v.y}; }
// Turns a mesh lying in the x-z plane so that its axis points along x.
V3 axisToX(V3 v) { return {v.y, v.x, v.z}; }

AseMaterial texturedMaterial(const char* name, const char* bitmap, float tileU = 1, float tileV = 1,
                             float transparency = 0)
{
    AseMaterial m;
    m.name = name;
    m.bitmap = bitmap;
    m.tileU = tileU;
    m.tileV = tileV;
    m.transparency = transparency;
    return m;
}

AseObject object(const char* name, V3 pivot, Mesh mesh, int material)
{
    AseObject o;
    o.name = name;
    o.pivot = pivot;
    o.mesh = std::move(mesh);
    o.material = material;
    return o;
}

// A closed loop of n points around a centre in the horizontal plane, with a vertical wave.
AseShape loopShape(const char* name, V3 centre, float radius, int n, float wave, int waves,
                   float phase = 0)
{
    AseShape s;
    s.name = name;
    s.pivot = centre;
    for (int i = 0; i < n; ++i) {
        float a = phase + float(i) / float(n) * 2 * pi;
        s.points.push_back({radius * std::cos(a), wave * std::sin(float(waves) * a), radius * std::sin(a)});
    }
    return s;
}

AseCamera camera(V3 eye, V3 target) { return {"Camera01", eye, target}; }

// "krip.bla": a leafy dome around the viewer and a bark wreath close in front (scenes 1, 17).
AseScene kripScene()
{
    AseScene s;
    s.fileName = "krip.bla";
    s.materials = {texturedMaterial("canopy", "leaves.jpg", 4, 2), texturedMaterial("bark", "bark.jpg", 6, 1)};
    s.objects.push_back(object("geo1", {0, 0, 0}, sphereMesh(1.0f, 32, 16, 4, 2), 0));
    s.objects.push_back(object("geo02", {0.0f, -0.02f, 0.05f},
                               transformed(torusMesh(0.34f, 0.11f, 48, 16, 6, 1), axisToZ), 1));
    s.cameras.push_back(camera({0.32f, 0.22f, 0.84f}, {-0.1f, -0.06f, 0}));
    s.lights.push_back({"Omni01", {0.3f, 0.6f, 0.4f}});
    return s;
}

// Centre line of the tunnel: along +x, gently waving, so the eye looks ahead along it.
V3 tunnelCentre(float x) { return {x, 0.008f * std::sin(x * 9.0f), 0.008f * std::sin(x * 6.0f + 1.0f)}; }

// "tunnel.bla": a narrow tube with rings inside; the eye flies its centre line (scene 5).
AseScene tunnelScene()
{
    AseScene s;
    s.fileName = "tunnel.bla";
    s.materials = {texturedMaterial("tube", "tunnel.jpg", 90, 1), texturedMaterial("rings", "ring.jpg", 8, 1)};
    std::vector<V3> path;
    const int segments = 96;
    for (int i = 0; i <= segments; ++i) path.push_back(tunnelCentre(-0.95f + 1.9f * float(i) / segments));
    s.objects.push_back(object("Tube01", {0, 0, 0}, tubeMesh(path, 0.032f, 18, 90, 1), 0));
    // Rings every 0.04 units over the stretch the eye travels, each a thin torus across the tube.
    for (int k = 0; k < 14; ++k) {
        float x = -0.93f + 0.04f * float(k + 1);
        char name[16];
        std::snprintf(name, sizeof name, "Ring%02d", k + 1);
        float minor = (k % 3 == 0) ? 0.0035f : 0.0022f;
        s.objects.push_back(object(name, tunnelCentre(x),
                                   transformed(torusMesh(0.024f, minor, 24, 6, 8, 1), axisToX), 1));
    }
    AseShape eyePath;
    eyePath.name = "EyePath";
    eyePath.pivot = {0, 0, 0};
    eyePath.closed = false;
    for (int i = 0; i <= 72; ++i) eyePath.points.push_back(tunnelCentre(-0.95f + 1.8f * float(i) / 72));
    s.shapes.push_back(eyePath);
    s.cameras.push_back(camera(tunnelCentre(-0.95f), {1.6f, 0.0f, 0.0f}));
    return s;
}

// "morph.bla": a ridged bloom that the show draws three times, and the eye's long orbit (scene 6).
AseScene morphScene()
{
    AseScene s;
    s.fileName = "morph.bla";
    s.materials = {texturedMaterial("bloom", "shell.jpg", 3, 2, 0.45f)};
    Mesh bloom = gridMesh(40, 24, [](float u, float v) {
        float a = u * 2 * pi, b = (v - 0.5f) * pi;
        float r = 0.24f * (1.0f + 0.18f * std::sin(6 * a) * std::cos(b) + 0.1f * std::sin(5 * b));
        return V3{r * std::cos(b) * std::cos(a), r * std::sin(b), r * std::cos(b) * std::sin(a)};
    }, 3, 2);
    s.objects.push_back(object("geo1", {0, 0, 0}, bloom, 0));
    // 600 points: at 0.021 s per segment one lap takes 12.6 s.
    s.shapes.push_back(loopShape("Orbit01", {0, 0, 0}, 0.95f, 600, 0.28f, 3));
    s.cameras.push_back(camera({0.95f, 0, 0}, {0, 0, 0}));
    return s;
}

// "greetz.bla": a torus knot whose face corners become the glow cloud of scene 17.
AseScene greetzScene()
{
    AseScene s;
    s.fileName = "greetz.bla";
    AseMaterial glow;
    glow.name = "knot";
    glow.diffuse = {1.0f, 0.8f, 0.5f};
    s.materials = {glow};
    s.objects.push_back(object("Torusknoten01", {0, 0, 0}, torusKnotMesh(1.0f, 0.09f, 2, 3, 96, 2), 0));
    s.cameras.push_back(camera({0.2f, 0.9f, 3.1f}, {0, 0, 0}));
    s.lights.push_back({"Omni01", {0.5f, 0.8f, 0.5f}});
    return s;
}

// "bg7.bla": the scrolling sky backdrop of scene 9.
AseScene bg7Scene()
{
    AseScene s;
    s.fileName = "bg7.bla";
    s.materials = {texturedMaterial("sky", "sky.jpg", 1, 1)};
    s.objects.push_back(object("Ebene01", {0, 0, 0}, planeMesh(2.0f, 1.6f, 4, 4, 1, 1), 0));
    s.cameras.push_back(camera({0, 0, 1.5f}, {0, 0, 0}));
    return s;
}

// "9.bla": a sphere and a torus on the same grid (equal face counts) and the object the show
// morphs between them (scene 9).
AseScene nineScene()
{
    AseScene s;
    s.fileName = "9.bla";
    s.materials = {texturedMaterial("blossom", "blossom.jpg", 3, 2)};
    const int nu = 24, nv = 12;
    Mesh ball = sphereMesh(0.95f, nu, nv, 3, 2);
    Mesh ring = gridMesh(nu, nv, [](float u, float v) {
        float a = u * 2 * pi, b = v * 2 * pi - pi / 2;
        float r = 0.66f + 0.3f * std::cos(b);
        return V3{r * std::cos(a), 0.3f * std::sin(b), r * std::sin(a)};
    }, 3, 2);
    s.objects.push_back(object("o01", {0, 0, 0}, ball, 0));
    s.objects.push_back(object("o02", {0, 0, 0}, ring, 0));
    s.objects.push_back(object("o03", {0, 0, 0}, ball, 0));
    s.cameras.push_back(camera({0, 0.7f, 3.3f}, {0, 0, 0}));
    return s;
}

// "8.bla": the opening. The eye flies round inside the tube of a large torus, looking ahead
// along it, and passes through a smaller torus linked through that tube (scene 7).
AseScene eightScene()
{
    AseScene s;
    s.fileName = "8.bla";
    s.materials = {texturedMaterial("orchard", "orchard.jpg", 8, 2),
                   texturedMaterial("ribbon", "ribbon.jpg", 4, 1, 0.3f)};
    s.objects.push_back(object("Torus01", {0, 0, 0}, torusMesh(0.55f, 0.45f, 64, 24, 8, 2), 0));
    // The small torus stands across the big tube at the angle the eye reaches after ~11 s.
    const int loop = 100;
    float a = float(38) / float(loop) * 2 * pi;
    V3 centre{0.55f * std::cos(a), 0.0f, 0.55f * std::sin(a)};
    Mesh ring = transformed(torusMesh(0.2f, 0.04f, 48, 12, 4, 1), [a](V3 v) {
        // Lay the ring in the vertical plane through the big torus's axis.
        V3 radial{std::cos(a), 0, std::sin(a)}, tangent{-std::sin(a), 0, std::cos(a)};
        return radial * v.x + V3{0, 1, 0} * v.z + tangent * v.y;
    });
    s.objects.push_back(object("Torus02", centre, ring, 1));
    // Shape 0 is the target's path, a few points ahead of the eye's path, shape 1.
    s.shapes.push_back(loopShape("TargetPath", {0, 0, 0}, 0.55f, loop, 0.05f, 2, 7.0f / loop * 2 * pi));
    s.shapes.push_back(loopShape("EyePath", {0, 0, 0}, 0.55f, loop, 0.05f, 2));
    s.cameras.push_back(camera({0.55f, 0, 0}, {0.55f * std::cos(0.44f), 0, 0.55f * std::sin(0.44f)}));
    return s;
}

// "schwarz.bla": a ridged seed pod, pearly with a reflection map (scene 8).
AseScene schwarzScene()
{
    AseScene s;
    s.fileName = "schwarz.bla";
    AseMaterial pearl = texturedMaterial("pearl", "pearl.jpg", 2, 1);
    pearl.reflectBitmap = "sheen.jpg";
    s.materials = {pearl};
    Mesh pod = gridMesh(30, 20, [](float u, float v) {
        float a = u * 2 * pi;
        float h = (v - 0.5f) * 2.0f;
        float r = 0.5f * std::sin(v * pi) * (1.0f + 0.16f * std::sin(6 * a + 5 * v));
        return V3{r * std::cos(a), h * 0.98f, r * std::sin(a)};
    }, 2, 1);
    s.objects.push_back(object("blah", {0, 0, 0}, pod, 0));
    s.cameras.push_back(camera({0.3f, 0.5f, 3.0f}, {0, 0, 0}));
    s.lights.push_back({"Omni01", {-0.6f, 0.8f, 0.6f}});
    return s;
}

// "stars.bla": spheres in a misty dome; the eye glides round them (scene 10).
AseScene starsScene()
{
    AseScene s;
    s.fileName = "stars.bla";
    s.materials = {texturedMaterial("mist", "mist.jpg", 3, 2), texturedMaterial("planet", "planet.jpg", 2, 1),
                   texturedMaterial("moon", "moon.jpg", 2, 1), texturedMaterial("halo", "halo.jpg", 2, 1, 0.45f)};
    V3 planet{-0.2f, 0.0f, -0.1f};
    s.objects.push_back(object("Kugel01", planet, sphereMesh(0.27f, 32, 16, 2, 1), 3));
    s.objects.push_back(object("Kugel02", {0.12f, -0.08f, -0.32f}, sphereMesh(0.13f, 12, 6), 2));
    s.objects.push_back(object("Kugel03", {0.32f, 0.1f, 0.1f}, sphereMesh(0.11f, 24, 12, 2, 1), 2));
    s.objects.push_back(object("Kugel04", planet, sphereMesh(0.22f, 32, 16, 2, 1), 1));
    s.objects.push_back(object("Kugel05", {0, 0, 0}, sphereMesh(1.0f, 32, 16, 3, 2), 0));
    s.shapes.push_back(loopShape("Glide01", {0, 0.05f, 0}, 0.72f, 14, 0.08f, 2));
    s.cameras.push_back(camera({0.72f, 0.05f, 0}, {0, 0, 0}));
    return s;
}

// "komet.bla": a comet with a long tail, and the box whose material makes its glowing layer
// (scene 11).
AseScene kometScene()
{
    AseScene s;
    s.fileName = "komet.bla";
    s.materials = {texturedMaterial("comet", "comet.jpg", 2, 2), texturedMaterial("trail", "trail.jpg", 1, 1, 0.4f)};
    Mesh comet = gridMesh(40, 20, [](float u, float v) {
        float x = 0.25f - u * 1.2f;
        float r = 0.2f * std::pow(1.0f - u, 0.6f) * (0.75f + 0.25f * std::cos(u * 1.5f)) + 0.004f;
        if (u < 0.15f) r *= std::sqrt(u / 0.15f);
        float b = v * 2 * pi;
        float sway = 0.05f * u * u * std::sin(u * 7);
        return V3{x, r * std::sin(b) + sway, r * std::cos(b)};
    }, 2, 2);
    s.objects.push_back(object("geo02", {0, 0, 0}, comet, 0));
    s.objects.push_back(object("Quader01", {0.6f, -0.5f, -0.4f}, boxMesh(0.2f, 0.2f, 0.2f), 1));
    s.shapes.push_back(loopShape("Sway01", {-0.1f, 0, 0}, 0.06f, 40, 0.03f, 1));
    s.cameras.push_back(camera({0.25f, 0.22f, 1.35f}, {-0.1f, 0, 0}));
    return s;
}

// "sterne.bla": three polygons whose heights the timing script drives and six columns, close
// round the eye's path because everything past 0.5 units is fogged white (scene 15).
AseScene sterneScene()
{
    AseScene s;
    s.fileName = "sterne.bla";
    s.materials = {texturedMaterial("glass", "glass.jpg", 1, 1), texturedMaterial("column", "column.jpg", 1, 10)};
    s.objects.push_back(object("Vieleck01", {-0.06f, 0.0f, 0.02f}, polygonMesh(0.07f, 6), 0));
    s.objects.push_back(object("Vieleck02", {0.07f, 0.2f, -0.03f}, polygonMesh(0.06f, 5), 0));
    s.objects.push_back(object("Vieleck03", {0.0f, -0.3f, 0.0f}, polygonMesh(0.05f, 7), 0));
    s.objects.push_back(object("Vieleck04", {0.0f, 0.3f, 0.08f}, polygonMesh(0.065f, 8), 0));
    for (int k = 0; k < 6; ++k) {
        float a = float(k) / 6 * 2 * pi + 0.3f;
        char name[16];
        std::snprintf(name, sizeof name, "Zylinder%02d", k + 1);
        s.objects.push_back(object(name, {0.17f * std::cos(a), 0.0f, 0.17f * std::sin(a)},
                                   cylinderMesh(0.018f, 2.0f, 16, 8, 1, 10), 1));
    }
    s.shapes.push_back(loopShape("Round01", {0, 0.2f, 0}, 0.32f, 100, 0.05f, 2));
    s.cameras.push_back(camera({0.32f, 0.2f, 0}, {0, 0.18f, 0}));
    return s;
}

} // namespace

std::vector<AseScene> bakeAseScenes()
{
    std::vector<AseScene> scenes = {kripScene(),   tunnelScene(), morphScene(),  greetzScene(),
                                    bg7Scene(),    nineScene(),   eightScene(),  schwarzScene(),
                                    starsScene(),  kometScene(),  sterneScene()};
    for (AseScene& s : scenes) normaliseAseScene(s);
    return scenes;
}

bool bakeScenes(std::vector<Member>& out)
{
    for (const AseScene& s : bakeAseScenes()) {
        std::string text = writeAse(s);
        out.push_back({s.fileName, std::vector<unsigned char>(text.begin(), text.end())});
    }
    return true;
}
