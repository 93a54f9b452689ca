// The eleven scene files of the show, built from procedural meshes.
//
// Each scene's file name and the names of the objects a recipe looks up in it come from the
// running order's recipe rows, so the baked scenes hold exactly what the recipes ask for; objects
// no recipe looks up by name keep names of their own.
//
// Each scene is laid out in normalised units (largest coordinate about 1, y up) so that what is
// designed here is what the show draws: the glow sprite sizes, the fog distances of the tunnel
// (white beyond 0.1) and of the star scene (white beyond 0.5) and the near planes (0.1 before
// the tunnel, 0.001 after it) are all in these units. normaliseAseScene makes the scale exact.
#include "bake.h"

#include <algorithm>
#include <cmath>

#include "ase.h"
#include "comet_stripes.h"
#include "inherited_scroll.h"
#include "tunnel_bands.h"
#include "director/running_order.h"

static constexpr float pi = 3.14159265358979f;

namespace {

// The scene file of recipe `number`'s scene entry `entry`; empty when the running order has none.
std::string recipeFile(int number, int entry)
{
    const Recipe* r = findRecipe(number);
    if (!r || entry < 0 || entry >= recipeSceneCapacity || !r->scenes[entry].fileName) return {};
    return r->scenes[entry].fileName;
}

// The name recipe `number` looks up as object `index` of its scene entry `entry`; empty when the
// running order has none (the bake's check of the recipes then fails).
std::string recipeName(int number, int entry, int index)
{
    const Recipe* r = findRecipe(number);
    if (!r || entry < 0 || entry >= recipeSceneCapacity || index < 0 || index >= recipeObjectCapacity) return {};
    const char* name = r->scenes[entry].objects[index];
    return name ? name : "";
}

// A spin axis of the running order as a vector of the baker's.
V3 axisOf(SpinAxis a) { return {a.x, a.y, a.z}; }

Mesh transformed(Mesh m, const std::function<V3(V3)>& f)
{
    for (V3& v : m.vertices) v = f(v);
    return m;
}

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

AseObject object(std::string name, V3 pivot, Mesh mesh, int material)
{
    AseObject o;
    o.name = std::move(name);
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

// 0 below 0, 1 above 1, and a smooth S between.
float smoothstep01(float x)
{
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

// "krip.bla": a leafy dome around the viewer and a bark wreath close in front (scenes 1, 17).
AseScene kripScene()
{
    AseScene s;
    s.fileName = recipeFile(1, 0);
    s.materials = {texturedMaterial("canopy", "leaves.jpg", 4, 2), texturedMaterial("bark", "bark.jpg", 6, 1)};
    s.objects.push_back(object(recipeName(1, 0, 0), {0, 0, 0}, sphereMesh(1.0f, 32, 16), 0));
    // The wreath lies nearly flat, its axis leaning 20 degrees towards the viewer, who looks down
    // on it from above and to the right: the ring fits the frame whole under the title, seen at a
    // slant, so the tube's thickness shows and its bark, gliding round the ring, reads as the
    // wreath turning.
    const float tilt = 20.0f * pi / 180;
    const V3 centre{0.0f, -0.04f, 0.0f};
    auto lean = [tilt](V3 v) {
        return V3{v.x, v.y * std::cos(tilt) - v.z * std::sin(tilt), v.y * std::sin(tilt) + v.z * std::cos(tilt)};
    };
    s.objects.push_back(object(recipeName(1, 0, 1), centre, transformed(torusMesh(0.28f, 0.09f, 64, 24), lean), 1));
    s.cameras.push_back(camera({0.24f, 0.24f, 0.85f}, {centre.x + 0.01f, centre.y + 0.005f, centre.z}));
    s.lights.push_back({"Omni01", {0.3f, 0.6f, 0.4f}});
    return s;
}

// The tunnel's eye path: one vertex every tunnelStep along x from tunnelStart.
constexpr float tunnelStart = -0.95f, tunnelStep = 0.025f;
constexpr int tunnelEyeSegments = 72;
// x of the eye path's vertex v (fractions between vertices).
constexpr float atVertex(float v) { return tunnelStart + v * tunnelStep; }

// Centre line of the tunnel: along +x, straight but for one sway sideways and back between
// vertices 9.2 and 12.3, which the eye races through over 137.55-139.7 s. The eye looks at a
// fixed point far ahead, so as the tube bends the misty hole where it runs on swings out across
// the frame and back, the one turn of the flight.
// Everywhere else the tube is straight, for the show sends the eye from one place to another:
// at 132.06 s back to the path's first vertex, keeping the step of the segment it was on (the
// eighth, from vertex 7) for a whole segment, and from 142.7 s from where it stood (vertex
// 12.445, since 139.7 s) over the first segment again and again. A straight tube there, with
// bands in the same phase, makes these places look alike and the jump between them small. No
// segment may step sideways by more than the tube's radius less the near plane's reach (the
// tube is 1.85 long, so the show's near plane at 0.001 of the normalised scene reaches 0.0016
// here): the sway is far gentler than that (at most 0.0005 a segment), and slow enough that the
// plates pivot round the hole by less than a tenth of their width a frame.
constexpr float swayFrom = atVertex(9.2f), swayTurn = atVertex(10.8f), swayBack = atVertex(12.3f);
V3 tunnelCentre(float x)
{
    const float w = smoothstep01((x - swayFrom) / (swayTurn - swayFrom)) *
                    smoothstep01((swayBack - x) / (swayBack - swayTurn));
    return {x, w * 0.00018f, w * 0.00024f};
}

// The tube runs on straight behind the eye path's first vertex: when the show sends the eye back
// to that vertex, its way there (from the path's last vertex, as straight as the first stretch)
// can overshoot it, and the eye must stay inside the tube.
constexpr int tunnelSegmentsBehind = 36;
// Bands of colour painted along the tube, and how many the eye passes in a segment of its path.
// A pixel sees the wall glide past it, so it changes colour once a band the eye passes, however
// far ahead it looks; the fewer bands a segment, the slower the colours pass. From 142.7 s the
// show hops the eye over the first segment again and again, 0.4 s a segment: one band a segment
// there hides the hop and lets each band take twelve or thirteen frames at 30 fps (about 2.3
// Hz), as slow as the colours can pass while the flight looks endless; the races further on
// (0.6 s a segment) have one band a segment too. Where the eye drifts slowly (1.8 s a segment,
// up to 128 s) one band a segment would change a pixel by a level or so a frame, a staircase of
// 8-bit steps, so the stretch it drifts through has more. Almost the whole frame shows the wall
// within a few radii of the eye, so the hop stays hidden but for a few pixels round the misty
// centre.
// The bands are set so that the show's jumps land in phase: where a new speed window starts,
// the show puts the eye at the start of the next segment at once (from 5.43 to vertex 6 at
// 128.06 s, from 3.5 to vertex 4 at 134.289 s, from 4.07 to vertex 5 at 134.8 s), sends it back
// from vertex 7 to the first segment at 132.06 s, and from 142.7 s from vertex 12.445 (where it
// stands from 139.7 s) to the hop. The wall in view lies up to a few tenths of a segment ahead of
// the eye, so each jump needs an even number of bands a segment over its stretch and a little
// beyond, and a whole number of bands skipped: 2.13 bands a segment from vertex 2.74 to 5.2;
// landingBands from 5.42 to 6.4, where the jump at 128.06 s skips 0.574 of a segment (set on
// captured frames, where the wall in view changed least over that jump: about 0.9 of a band, the
// wall that fills the frame lying a little ahead, where the bands thin out); back to one by 7.05;
// and 1.15 from vertex 9 to 11.6. The dense stretch starts early enough that vertex 7 stands a
// whole number of bands (to within a sixteenth) from the first segment.
constexpr float denseBands = 2.13f, landingBands = 1.58f;
constexpr float denseFrom = atVertex(2.137f), denseFull = atVertex(2.737f);
constexpr float landingFrom = atVertex(5.2f), landingFull = atVertex(5.42f);
constexpr float denseEnd = atVertex(6.4f), singleAgain = atVertex(7.05f);
constexpr float lateBands = 1.15f;
constexpr float lateFrom = atVertex(8.4f), lateFull = atVertex(9.0f);
constexpr float lateEnd = atVertex(11.6f), lateAgain = atVertex(12.2f);
// In the hop the wall's flow is uneven once a segment, where each segment begins (half a step
// short at 30 fps, a step long in the odd 24-frame segment at 60 fps); the bands are set so that
// the wall a quarter of a band ahead, which fills most of the frame, turns from falling to rising
// light just then, and the uneven step merges into a turn it makes anyway.
constexpr float hopPhase = 0.25f;

// The integral up to x of a smooth step from 0 at `from` to 1 at `to`.
float smoothStepIntegral(float x, float from, float to)
{
    const float width = to - from, t = std::clamp((x - from) / width, 0.0f, 1.0f);
    return width * (t * t * t - 0.5f * t * t * t * t) + std::max(0.0f, x - to);
}

// Bands from x = tunnelStart to x: one a segment, denseBands from denseFull to landingFrom,
// landingBands from landingFull to denseEnd and lateBands from lateFull to lateEnd, blended
// smoothly on either side.
float bandsAt(float x)
{
    const float extra = (denseBands - 1) * smoothStepIntegral(x, denseFrom, denseFull) +
                        (landingBands - denseBands) * smoothStepIntegral(x, landingFrom, landingFull) +
                        (1 - landingBands) * smoothStepIntegral(x, denseEnd, singleAgain);
    const float late = smoothStepIntegral(x, lateFrom, lateFull) - smoothStepIntegral(x, lateEnd, lateAgain);
    return (x - tunnelStart + extra + (lateBands - 1) * late) / tunnelStep + hopPhase;
}

// x of the eye path's vertex i: on the grid of tunnelStep but for vertex 2, a little short of it.
// From 142.7 s the show starts the eye afresh every frame from vertex 0 with the step of the
// segment from vertex 1 to 2, and when the segment runs out it draws the frame at vertex 1 and
// then goes on from vertex 0 again. A segment lasts its 0.4 s and one frame more: 25 frames at
// 60 fps, the last at vertex 1 (one band, so the same wall as vertex 0) and the 24 before it at
// 1/24 of the step 1 -> 2 apart. With that step a whole band the frame at vertex 1 repeats the
// one before it, a hold once a segment the eye reads as a hitch. Shortened to 24/25 of a band,
// the 24 frames advance by 1/25 of a band each and the frame at vertex 1 lands where the 25th
// would have been, so the wall streams on evenly (at 30 fps it is half a step short once a
// segment, where it stood still before).
constexpr float hopStepBands = 24.0f / 25.0f;
constexpr float eyeVertexX(int i) { return i == 2 ? atVertex(1 + hopStepBands) : atVertex(float(i)); }

// Rings of the tube's mesh per eye-path segment, so that it bends smoothly where it winds.
constexpr int ringsPerSegment = 12;
// The tube's radius. Past 0.1 units everything is white fog, and the misty hole where the tube
// runs on grows with the square of the radius: this keeps it to a small spark at the centre
// while the bands stream round it. The tube is smooth, not ribbed in its shape: a rib standing
// out of the wall would hide the wall behind it, and as the eye flew on every pixel inside its
// rim would jump from the rib to the wall beyond, a hard ring strobing past with every rib.
constexpr float tunnelRadius = 0.0025f;

// "tunnel.bla": a tube the eye flies along its centre line (scene 5). Everything past 0.1 units
// is fog, so the wall stays within 0.0025 of the eye and fills the frame but for a small
// misty hole where the tube runs on. The texture runs once over tunnelBandsPerTile bands along
// the tube (u), each band's crest at its edge, and tiles several times around it (v).
AseScene tunnelScene()
{
    AseScene s;
    s.fileName = recipeFile(5, 0);
    const float behind = tunnelStep * float(tunnelSegmentsBehind);
    const int segments = tunnelEyeSegments + 4 + tunnelSegmentsBehind;
    const float length = tunnelStep * float(segments);
    s.materials = {texturedMaterial("tube", "tunnel.jpg", 1, 4)};
    const int rings = segments * ringsPerSegment;
    std::vector<V3> path;
    for (int i = 0; i <= rings; ++i) path.push_back(tunnelCentre(tunnelStart - behind + length * float(i) / float(rings)));
    Mesh tube = tubeMesh(path, tunnelRadius, 32);
    // u counts bands over the texture's tunnelBandsPerTile: ring i of the grid is path point i.
    for (size_t k = 0; k < tube.texVertices.size(); ++k)
        tube.texVertices[k].x = bandsAt(path[k % path.size()].x) / float(tunnelBandsPerTile);
    s.objects.push_back(object("Tube01", {0, 0, 0}, tube, 0));
    AseShape eyePath;
    eyePath.name = "EyePath";
    eyePath.pivot = {0, 0, 0};
    eyePath.closed = false;
    for (int i = 0; i <= tunnelEyeSegments; ++i) eyePath.points.push_back(tunnelCentre(eyeVertexX(i)));
    s.shapes.push_back(eyePath);
    s.cameras.push_back(camera(tunnelCentre(tunnelStart), {1.6f, 0.0f, 0.0f}));
    return s;
}

// "morph.bla": the bloom the show draws three times, nested, and the eye's slow round (scene 6).
//
// The show spins the whole world about bloomAxis at 160 degrees a second, far too fast for any
// outline to sweep the frame smoothly. So the bloom is a shallow corolla turned about that very
// axis: spinning leaves its outline, and every ring on it, where they are. Its petals are painted
// (shell.jpg), and what moves is the texture: the show scrolls u by 0.5 a second against a spin
// of 0.44 turns a second, so with one tile round the axis the petals turn back by 20 degrees a
// second, and the v scroll carries them out from the heart to the rim, a flower that keeps
// opening. The eye circles the axis at a fixed angle, looking into the cup, so its three draws
// (0.8, 1.2 and 1.6 times the size) lie one inside the other and no part of a cup hides another.
const V3 bloomAxis = normalised(axisOf(bloomSpinAxis));
const V3 bloomAcross = normalised(cross(bloomAxis, V3{0, 0, 1}));
const V3 bloomAround = cross(bloomAxis, bloomAcross); // where a point on bloomAcross spins to

AseScene morphScene()
{
    AseScene s;
    s.fileName = recipeFile(6, 0);
    // Two thirds opaque: each shell's own petals read clearly over the ones it lets through.
    s.materials = {texturedMaterial("bloom", "shell.jpg", 1, 1, 0.35f)};
    // u runs round the axis in the spin's sense, v outwards from the heart (1), one tile over
    // petalReach: the scroll moves the texture towards lower v, outwards. The cup reaches far
    // past the frame: even the smallest of the three draws fills it to the corners, its wall
    // rising round the eye, so no shell's rim ever shows and the three shells lie over each
    // other everywhere, the petals of each at their own scale and depth.
    const float petalReach = 0.34f, radius = 1.15f;
    Mesh corolla = gridMesh(128, 120, [=](float u, float v) {
        float a = u * 2 * pi, r = radius * (1 - v);
        float h = 0.7f * r * r; // a cup opening towards the eye
        return bloomAxis * h + bloomAcross * (r * std::cos(a)) + bloomAround * (r * std::sin(a));
    });
    for (V3& t : corolla.texVertices) t.y = 1 - radius * (1 - t.y) / petalReach;
    s.objects.push_back(object(recipeName(6, 0, 0), {0, 0, 0}, corolla, 0));
    // One vertex a frame at 30 fps (a segment of 0.021 s ends before the next frame): the
    // scene's 16 s take 480 of them, two thirds of a round. Over those the eye sinks slowly into
    // the cup and leans over its wall, eased at both ends, so the petals of every shell swell and the inner shells
    // open out past the frame: the bloom develops from a wide view of the three nested cups to
    // a close one among the petals of the smallest.
    const int round = 720, sceneFrames = 480;
    AseShape orbit;
    orbit.name = "Orbit01";
    orbit.pivot = {0, 0, 0};
    for (int i = 0; i < round; ++i) {
        float a = float(i) / float(round) * 2 * pi;
        const float grown = smoothstep01(float(i) / float(sceneFrames));
        const float distance = 0.95f - 0.45f * grown, off = (22 + 14 * grown) * pi / 180;
        orbit.points.push_back((bloomAxis * std::cos(off) +
                                (bloomAcross * std::cos(a) + bloomAround * std::sin(a)) * std::sin(off)) *
                               distance);
    }
    s.shapes.push_back(orbit);
    s.cameras.push_back(camera(orbit.points[0], {0, 0, 0}));
    return s;
}

// One light of a glow cloud: a tiny triangle whose first corner is where the show puts the sprite.
void addLightFace(Mesh& m, V3 p)
{
    const int k = int(m.vertices.size());
    m.vertices.push_back(p);
    m.vertices.push_back(p + V3{0.002f, 0, 0});
    m.vertices.push_back(p + V3{0, 0.002f, 0});
    for (int c = 0; c < 3; ++c) m.texVertices.push_back({0.5f, 0.5f, 0});
    m.faces.push_back({k, k + 1, k + 2});
}

// A (p, q) torus knot of the given outer radius as a string of n lights, evenly spaced along
// it, wound round `axis`: n small triangles, each with its own first corner. The show draws faces
// 1 to n - 2 as glow sprites, so two more triangles than lights are made and the outer two stand
// in the gaps.
Mesh knotLights(float radius, int p, int q, int n, V3 axis)
{
    const V3 up = normalised(axis);
    const V3 side = normalised(cross(up, std::abs(up.z) < 0.9f ? V3{0, 0, 1} : V3{1, 0, 0})), front = cross(side, up);
    auto at = [=](float t) {
        float r = radius * (2 + std::cos(float(q) * t)) / 3.0f;
        return side * (r * std::cos(float(p) * t)) + up * (radius * std::sin(float(q) * t) / 3.0f) +
               front * (r * std::sin(float(p) * t));
    };
    // Arc length along a fine sampling, then n points at equal steps of it.
    const int fine = 4096;
    std::vector<float> length{0};
    for (int i = 1; i <= fine; ++i) {
        length.push_back(length.back() + ::length(at(float(i) / fine * 2 * pi) - at(float(i - 1) / fine * 2 * pi)));
    }
    Mesh m;
    size_t j = 0;
    for (int k = -1; k <= n; ++k) {
        const float want = length.back() * float((k + n) % n) / float(n);
        while (j > 0 && length[j] > want) --j;
        while (j + 1 < length.size() && length[j + 1] <= want) ++j;
        const float f = j + 1 < length.size() ? (want - length[j]) / std::max(length[j + 1] - length[j], 1e-9f) : 0;
        addLightFace(m, at((float(j) + f) / fine * 2 * pi));
    }
    m.texFaces = m.faces;
    return m;
}

// "greetz.bla": a torus knot strung with lights, the glow cloud of scene 17. The lights lie closer
// together than their glows are wide, so the knot reads as one soft ribbon of light turning in
// the leaves: separate small dots would sparkle as it turns.
constexpr float knotTilt = 25; // degrees
const V3 knotAim{0, 0.06f, 0};
AseScene greetzScene()
{
    AseScene s;
    s.fileName = recipeFile(17, 1);
    AseMaterial glow;
    glow.name = "knot";
    glow.diffuse = {1.0f, 0.8f, 0.5f};
    s.materials = {glow};
    // Five loops wound round the axis the show spins the knot about, and seen
    // along that axis: a star of light turning flat in the window like a wheel, every loop
    // sweeping across the leaves at a few pixels a frame, always in full view.
    s.objects.push_back(object(recipeName(17, 1, 0), {0, 0, 0}, knotLights(1.0f, 2, 5, 400, axisOf(knotSpinAxis)), 0));
    // Seen from 5.8 units, knotTilt off the spin axis, tipped away from the world's up: the
    // star lies back like the bark ring it turns in, so its near loops sweep larger and faster
    // than its far ones and the wheel has depth as it turns. Its centre on the bark ring's
    // opening (knotScreenX, knotScreenY of a 1024 x 768 frame, where the night's window is),
    // small enough that its loops turn inside the window, clear of the greetings below.
    const V3 axis = normalised(axisOf(knotSpinAxis));
    const float upAlong = axis.y;
    const V3 away = normalised(V3{0, 1, 0} - axis * upAlong) * -1.0f;
    const float tilt = knotTilt * pi / 180;
    const V3 eye = normalised(axis * std::cos(tilt) + away * std::sin(tilt)) * 5.8f;
    s.cameras.push_back(camera(eye, knotAim));
    s.lights.push_back({"Omni01", {0.5f, 0.8f, 0.5f}});
    return s;
}

// "bg7.bla": the scrolling sky backdrop of scene 9.
AseScene bg7Scene()
{
    AseScene s;
    s.fileName = recipeFile(9, 0);
    s.materials = {texturedMaterial("sky", "sky.jpg", 1, 1)};
    s.objects.push_back(object(recipeName(9, 0, 0), {0, 0, 0}, planeMesh(2.0f, 1.6f, 4, 4), 0));
    s.cameras.push_back(camera({0, 0, 1.5f}, {0, 0, 0}));
    return s;
}

// "9.bla": a pointed bud and the open blossom it becomes, with equal faces in the same order, and
// the object the show morphs between them (scene 9).
//
// The show spins the blossom about blossomAxis at 0.1 turns a second, and both forms are turned
// about that axis, so the spin moves neither outline: only the morph does, slowly, the open
// blossom a lens hardly wider than the bud.
//
// The show also puts a glow sprite on the first corner of every face, and beads of them along the
// rings of a grid read as rings of sparkling dots. So the blossom is layered like a dahlia: each
// layer a cone of petals from the heart (the pole facing the eye, where the axis leaves the body)
// out to one ring of the body. Every face of a cone starts at the heart, so every sprite lies
// there, on the axis, where neither the spin nor the morph moves it: one warm light at the
// blossom's heart. Seen from the eye's side each cone hides the steeper ones inside it up to its
// own rim, so the body shows nested rims of petals, and its outline is the rings' own, as smooth
// as there are rings. u runs round the axis in the spin's sense (three tiles round: the u scroll
// of 0.2 a second turns the petals back against the spin, to 12 degrees a second), v from the far
// pole (0) to the heart (1), so the v scroll carries the petals out from the heart over the rims.
const V3 blossomAxis = normalised(axisOf(blossomSpinAxis));
const V3 blossomAcross = normalised(cross(blossomAxis, V3{0, 1, 0}));
const V3 blossomAround = cross(blossomAxis, blossomAcross);

V3 aboutBlossomAxis(float along, float out, float a)
{
    return blossomAxis * along + blossomAcross * (out * std::cos(a)) + blossomAround * (out * std::sin(a));
}

// Layers of a blossom: `layers` cones of `round` faces, from the heart to the ring at polar
// angle b (0 at the heart, pi at the far pole) of the profile `ring` (distance along the axis
// and out from it). Face k of a layer is (heart, ring k, ring k + 1), so it starts at the heart.
Mesh blossomLayers(int round, int layers, const std::function<std::pair<float, float>(float b)>& ring)
{
    Mesh m;
    const auto [heartAlong, heartOut] = ring(0);
    const float farAlong = ring(pi).first;
    // From just off the heart to just short of the far pole, evenly: the outline, where the
    // body's profile meets the line of sight, turns by under seven degrees from ring to ring.
    auto polar = [=](int l) { return pi * (0.08f + 0.9f * float(l - 1) / float(layers - 1)); };
    // The outer layers first: the show draws the first frame of the scene without the depth
    // test, and in this order each layer covers the steeper ones behind it then too.
    for (int l = layers; l >= 1; --l) {
        const float b = polar(l);
        const auto [along, out] = ring(b);
        // v by the distance along the axis, from the far pole (0) to the heart (1), the same
        // on every cone: the cones next to the outline are nearly one surface, and with v their
        // own the depth test picks between them in a sawtooth of bands.
        const float v = (along - farAlong) / (heartAlong - farAlong), heartV = 1;
        for (int k = 0; k < round; ++k) {
            const int base = int(m.vertices.size());
            const float a0 = float(k) / float(round) * 2 * pi, a1 = float(k + 1) / float(round) * 2 * pi;
            m.vertices.push_back(aboutBlossomAxis(heartAlong, heartOut, 0));
            m.vertices.push_back(aboutBlossomAxis(along, out, a0));
            m.vertices.push_back(aboutBlossomAxis(along, out, a1));
            m.texVertices.push_back({(float(k) + 0.5f) / float(round), heartV, 0});
            m.texVertices.push_back({float(k) / float(round), v, 0});
            m.texVertices.push_back({float(k + 1) / float(round), v, 0});
            m.faces.push_back({base, base + 1, base + 2});
        }
    }
    m.texFaces = m.faces;
    return m;
}

AseScene nineScene()
{
    AseScene s;
    s.fileName = recipeFile(9, 1);
    s.materials = {texturedMaterial("blossom", "blossom.jpg", 3, 1)};
    // 192 round: the rims, which the spin turns in place, bend smoothly at any size, and the
    // petals' edges, which each fan of faces bends towards its middle by the heart, step by
    // under a pixel; 100 layers,
    // so the steps of the outline from rim to rim stay under a pixel with the blossom filling
    // most of the frame's height.
    const int round = 192, layers = 100;
    // The heart stands out along the axis past the body, the same in both forms: every cone
    // runs to it, so the bud closes to a pointed tip like a rosebud's, and the tip, where the
    // glow sprites stack, reaches out past the top of the frame while the body hangs whole in it.
    const float heartAlong = 1.3f;
    Mesh bud = blossomLayers(round, layers, [=](float b) {
        if (b == 0) return std::pair{heartAlong, 0.0f};
        return std::pair{0.9f * std::cos(b), 0.9f * std::sin(b)};
    });
    // Open: a lens a little wider than the bud, its heart where the bud's is, so the light there
    // never moves; the outline swells by a few pixels a second, slow enough to stay smooth.
    Mesh open = blossomLayers(round, layers, [=](float b) {
        if (b == 0) return std::pair{heartAlong, 0.0f};
        float c = std::cos(b);
        float out = 0.95f * std::sqrt(std::max(0.0f, std::sin(b))); // sin(pi) is a hair below 0 in float
        return std::pair{std::copysign(0.9f * std::pow(std::fabs(c), 1.6f), c), out};
    });
    s.objects.push_back(object(recipeName(9, 1, 0), {0, 0, 0}, bud, 0));
    s.objects.push_back(object(recipeName(9, 1, 1), {0, 0, 0}, open, 0));
    s.objects.push_back(object(recipeName(9, 1, 2), {0, 0, 0}, bud, 0));
    // The eye stands 70 degrees off the axis, 2.8 from the body's centre, below the heart: the
    // whole blossom hangs in the middle of the frame from its top edge, the nested rims arcing
    // down from the heart, the dusk on either side. The heart, where every glow sprite stacks,
    // lies 40 pixels of a 768-row frame above the top edge (the sprites reach 16), so its light
    // never shows as a hot dot, and only the heart's own tip of the body is cut. (The show moves
    // the body by 0, 0.1, -0.1.)
    s.cameras.push_back(camera({1.109f, -2.493f, 1.973f}, {-0.113f, -0.155f, -0.187f}));
    return s;
}

// "8.bla": the opening. Two interlocking tori, one lying, one standing through it, inside a dusky
// sky dome; the eye orbits them at a distance looking at their centre (scene 7). The scene
// does not clear the frame, so the dome, drawn first as part of the lying torus's object, is
// the background: its texture coordinates address the sky band of the atlas
// "orchard.jpg" (v below 0.25), the torus the orchard band above it.
constexpr float orchardSkyBand = 0.25f;

AseScene eightScene()
{
    AseScene s;
    s.fileName = recipeFile(7, 0);
    s.materials = {texturedMaterial("orchard", "orchard.jpg", 1, 1),
                   texturedMaterial("ribbon", "ribbon.jpg", 2, 1, 0.3f)};
    // The rings finely enough that their outlines are curves, not polygons, at 1024 x 768.
    // The dome well clear of the eye's orbit (at most 1.66 from the centre), past the near plane.
    Mesh dome = sphereMesh(2.0f, 48, 24);
    for (V3& t : dome.texVertices) t = {0.1f + 0.8f * t.x, 0.02f + (orchardSkyBand - 0.04f) * t.y, 0};
    Mesh lying = transformed(torusMesh(0.3f, 0.085f, 128, 32), [](V3 v) { return v + V3{-0.15f, 0, 0}; });
    for (V3& t : lying.texVertices) t = {t.x * 4.0f, orchardSkyBand + 0.02f + (0.96f - orchardSkyBand) * t.y, 0};
    Mesh both = dome;
    const int base = int(both.vertices.size());
    for (V3 v : lying.vertices) both.vertices.push_back(v);
    for (V3 t : lying.texVertices) both.texVertices.push_back(t);
    for (auto f : lying.faces) both.faces.push_back({f[0] + base, f[1] + base, f[2] + base});
    both.texFaces = both.faces;
    s.objects.push_back(object(recipeName(7, 0, 0), {0, 0, 0}, both, 0));
    // The standing torus: in the x-y plane, through the lying one's hole.
    Mesh standing = transformed(torusMesh(0.3f, 0.06f, 128, 24), [](V3 v) { return V3{v.x, v.z, v.y}; });
    s.objects.push_back(object(recipeName(7, 0, 1), {0.15f, 0, 0}, standing, 1));
    // Shape 0 is the target's path, held at the centre between the rings (a target that
    // wanders as well swings every outline to and fro on top of the orbit); shape 1 the eye's
    // orbit, rising and falling so both tori are seen from above and from the side, far enough
    // out that the standing ring never sweeps its sharp rim across half the frame.
    // At 0.3 s a vertex the eye circles in 29 s: the walk holds each vertex for two frames,
    // one frame in ten at 30 fps, and an eye this slow leaves most of every frame's change to
    // what keeps moving on that frame (the ring's scrolled bands, the stars, the drifting shafts
    // of light over the frame), so the held frame barely shows, and the opening stays calm.
    // Both paths run on past the scene's end (90 and 100 vertices, 27 and 30 s), so neither
    // closes back to its first vertex while it is seen. The walk starts with the segment from
    // vertex 1 and, at the show's first frame (second 0), starts its next segment one frame
    // later: vertex 1 lies one frame's travel (a ninth of a segment at 30 fps) before vertex 2,
    // so the first two frames are one frame's travel apart, not a whole segment's.
    const int loop = 100, eyeLoop = 88, eyeVertices = 90;
    AseShape target = loopShape("TargetPath", {0, 0, 0}, 0.0f, loop, 0.0f, 1);
    AseShape eye = loopShape("EyePath", {0, 0.1f, 0}, 1.62f, eyeLoop, 0.35f, 1);
    for (int i = eyeLoop; i < eyeVertices; ++i) eye.points.push_back(eye.points[size_t(i % eyeLoop)]);
    for (AseShape* path : {&target, &eye}) {
        std::vector<V3>& p = path->points;
        p[1] = p[2] - (p[3] - p[2]) * (1.0f / 9);
        p[0] = p[1];
    }
    s.shapes.push_back(target);
    s.shapes.push_back(eye);
    s.cameras.push_back(camera({1.05f, 0.1f, 0}, {0, 0, 0}));
    return s;
}

// "schwarz.bla": a ribbed, pearly seed head, a dome with a hollow crown, seen from the side (scene 8).
//
// The show spins it about (0.1, 0.6, 1), its axis: a body of revolution there, so its outline
// holds still from wherever the eye looks, and only its ribs roll round the crown. The ribs swell
// between the shoulder and the hollow and die away before either, so they never reach the
// outline. The eye looks at it well off its axis, so it reads as a dome with depth: the rim on
// the near side, the crown's profile on the far side. Rows run from the back apex (row 0)
// straight to the rim (row 1), the back a cone the eye never sees, and on over the dome to the
// heart, finely enough that the profile is a smooth curve at any size.
//
// The show puts a glow sprite on the first corner of every face. Each pair of triangles of the
// grid shares one corner on either row; both take the one on the row their strip gathers them
// on: the back strip on its apex, which lies on the axis just under the hollow, so the spin does
// not move the light it makes, and every other strip on an odd row, round rows where faint
// lights stand close round whole circles rather than beads sweeping over the ribs.
constexpr int rosetteStrips = 33; // the back strip and 32 over the dome
constexpr int rosetteRibs = 16, rosetteAround = 128;

// Row j's angle from the back pole, in turns of pi: the apex (0), the rim (0.5), then the dome,
// its rows closer together at the shoulder, where the profile bends most.
float rosetteAngle(int j)
{
    if (j == 0) return 0;
    const float t = float(j - 1) / float(rosetteStrips - 1);
    return 0.5f + 0.5f * (0.6f * t + 0.4f * t * t);
}

// The row strip j's sprites gather on.
int rosetteSpriteRow(int j) { return j == 0 ? 0 : (j | 1); }

void gatherSprites(Mesh& m)
{
    for (int j = 0; j < rosetteStrips; ++j)
        for (int i = 0; i < rosetteAround; ++i) {
            const size_t f = size_t(2 * (j * rosetteAround + i));
            auto turn = [&](size_t face) {
                std::rotate(m.faces[face].begin(), m.faces[face].begin() + 2, m.faces[face].end());
                std::rotate(m.texFaces[face].begin(), m.texFaces[face].begin() + 2, m.texFaces[face].end());
            };
            // gridMesh's {a, b, c} and {c, d, a}: a on row j, c on row j + 1.
            if (rosetteSpriteRow(j) == j + 1) turn(f); // {c, a, b}
            else turn(f + 1);                          // {a, c, d}
        }
}

// The pod's axis, and the eye: 46 degrees off it, above and to the right, a little further out
// than the face-on view was and aimed a little above the head, so the head sits lower and
// smaller in the frame and the garland of the picture behind it shows along the top.
const V3 podAxis = normalised(axisOf(podSpinAxis));

AseScene schwarzScene()
{
    AseScene s;
    s.fileName = recipeFile(8, 0);
    AseMaterial pearl = texturedMaterial("pearl", "pearl.jpg", 2, 1);
    pearl.reflectBitmap = "sheen.jpg";
    s.materials = {pearl};
    Mesh head = gridMesh(rosetteAround, rosetteStrips, [](float u, float v) {
        const int j = int(std::lround(v * float(rosetteStrips)));
        const float a = u * 2 * pi, b = rosetteAngle(j) * pi;
        // The back's apex just under the hollow's floor, inside the head: the glows gathered on
        // it stand in the hollow, one light from any side.
        if (j == 0) return V3{0, 0.3f, 0};
        // A deep dome with a hollow at the heart; the ribs swell out on its upper slope.
        const float swell = std::exp(-std::pow((b / pi - 0.87f) / 0.045f, 2.0f));
        const float ribs = swell * std::cos(float(rosetteRibs) * a);
        const float r = 0.62f * std::sin(b) * (1 + 0.04f * ribs);
        const float h = -0.46f * std::cos(b) - 0.14f * std::exp(-std::pow((pi - b) / 0.3f, 2.0f)) + 0.012f * ribs;
        return V3{r * std::cos(a), h, r * std::sin(a)};
    });
    // The picture's warm heart (the top of pearl.jpg, which the show puts at v = 0) on the crown,
    // its lilac (v = 1) on the rim.
    for (size_t k = 0; k < head.texVertices.size(); ++k) {
        const int j = int(k / size_t(rosetteAround + 1));
        head.texVertices[k].y = j == 0 ? 1.0f : 1 - (rosetteAngle(j) - 0.5f) * 2;
    }
    gatherSprites(head);
    const V3 side = normalised(cross(podAxis, {1, 0, 0})), front = cross(side, podAxis);
    head = transformed(head, [&](V3 v) { return front * v.x + podAxis * v.y + side * v.z; });
    s.objects.push_back(object(recipeName(8, 0, 0), {0, 0, 0}, head, 0));
    const V3 off = normalised(cross(podAxis, V3{0.3f, -1, 0.2f}));
    const float tilt = 46 * pi / 180;
    s.cameras.push_back(camera((podAxis * std::cos(tilt) + off * std::sin(tilt)) * 2.05f, {0, 0.1f, 0}));
    s.lights.push_back({"Omni01", {-0.6f, 0.8f, 0.6f}});
    return s;
}

// A ring of n small triangles round the z axis, each with its own first corner: shown only as
// glow sprites and spun about z, it is a necklace of n - 2 separate lights (the first and the
// last face get none) running round its own circle, which holds still.
Mesh lightRing(float radius, int n)
{
    Mesh m;
    for (int i = 0; i < n; ++i) {
        float a = float(i) / float(n) * 2 * pi;
        addLightFace(m, {radius * std::cos(a), radius * std::sin(a), 0});
    }
    m.texFaces = m.faces;
    return m;
}

// A closed path of n points all at one distance from the origin, round the y axis, rising and
// falling `lift` radians twice a round, point 0 at angle `phase` from the x axis: an eye gliding
// along it and looking at the origin sees whatever is centred there at one size and place (but
// for the chords' sag, under 1 % with 28 points).
AseShape orbitShape(const char* name, float distance, int n, float lift, float phase)
{
    AseShape s;
    s.name = name;
    s.pivot = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        float a = phase + float(i) / float(n) * 2 * pi, e = lift * std::sin(2 * a);
        s.points.push_back(V3{std::cos(a) * std::cos(e), std::sin(e), std::sin(a) * std::cos(e)} * distance);
    }
    return s;
}

// "stars.bla": a planet in a misty dome, a moon and a necklace of lights; the eye glides round
// the planet (scene 10).
AseScene starsScene()
{
    AseScene s;
    s.fileName = recipeFile(10, 0);
    s.materials = {texturedMaterial("mist", "mist.jpg", 1, 2), texturedMaterial("planet", "planet.jpg", 2, 1),
                   texturedMaterial("moon", "moon.jpg", 2, 1), texturedMaterial("halo", "halo.jpg", 2, 1, 0.45f)};
    // The planet sits where the eye looks, and the eye glides round it at one distance: its
    // outline and its halo's hold still in the middle of the frame while the mist, the moon and
    // the lights swing past behind and round it.
    const V3 planet{0, 0, 0};
    // The planet's halo, drawn added: nested shells from just outside the planet outwards, the
    // inner first, so the light builds up shell by shell towards the planet and the glow has no
    // rim to sweep across the mist as the eye glides round it.
    // Fine grids: a coarse sphere's outline turns its corners as the eye goes round. Shell k
    // reads band k of the halo's picture (a row or two in from its edges, so filtering does not
    // reach the next band), where the light fades outwards shell by shell.
    Mesh halo;
    for (int k = 0; k < haloShells; ++k) {
        const Mesh shell = sphereMesh(0.18f + 0.12f * float(k) / float(haloShells), 64, 32);
        const int base = int(halo.vertices.size());
        const float band = 1.0f / float(haloShells), margin = 2.0f / 256;
        for (V3 v : shell.vertices) halo.vertices.push_back(v);
        for (V3 t : shell.texVertices)
            halo.texVertices.push_back({t.x, band * float(k) + margin + (band - 2 * margin) * t.y, 0});
        for (auto f : shell.faces) halo.faces.push_back({f[0] + base, f[1] + base, f[2] + base});
    }
    halo.texFaces = halo.faces;
    s.objects.push_back(object(recipeName(10, 0, 0), planet, halo, 3));
    s.objects.push_back(object(recipeName(10, 0, 1), planet, lightRing(0.34f, 26), 2));
    // The moon a little behind the planet and above it: as the eye glides past, it drifts from
    // the upper right of the frame towards the planet and sets behind its shoulder, never
    // reaching the frame's edges (further out it would sweep in from beyond the right edge).
    const float moonAt = 320 * pi / 180;
    s.objects.push_back(object(recipeName(10, 0, 2), {0.3f * std::cos(moonAt), 0.17f, 0.3f * std::sin(moonAt)},
                               sphereMesh(0.085f, 48, 24), 2));
    s.objects.push_back(object(recipeName(10, 0, 3), planet, sphereMesh(0.17f, 96, 48), 1));
    s.objects.push_back(object(recipeName(10, 0, 4), {0, 0, 0}, sphereMesh(1.0f, 32, 16), 0));
    // 0.2 inside the misty dome; at 2.3 s a point the eye goes round in 64 s. The show starts the
    // eye at point 1, so it glides from 60 to 150 degrees through the scene, where it sees the
    // necklace round the planet from the front, never edge-on.
    s.shapes.push_back(orbitShape("Glide01", 0.8f, 28, 0.1f, 47 * pi / 180));
    s.cameras.push_back(camera(s.shapes[0].points[0], planet));
    return s;
}

// Scene 11 scrolls the comet's texture by (1/12, 1/13) a second and its glowing layer's by
// (-1/11, -1/10). The comet's picture is painted along stripes that run exactly that way
// (cometStripes), so the scroll slides it along itself: what the comet shows at a
// corner is set by where the corner's texture coordinates lie across the stripes (its shade)
// and, for the ripples painted along them, by how far along (their phase, which the scroll
// advances by two ripples a second). These are the texture coordinates of a corner with a
// given shade and ripple phase.
V3 cometTexture(float shade, float phase)
{
    const float across = float(cometStripes[0]), along = float(cometStripes[1]);
    const float d = across * across + along * along;
    return {(across * shade + along * phase) / d, (-along * shade + across * phase) / d, 0};
}

// The ripple phase at the comet's head such that the head is at its brightest on the beats: the
// scroll advances the phase by 13/12 + 12/13 (just over two ripples, one a beat) a second, and the
// picture is brightest a quarter ripple before a whole phase. Set for the middle of the scene
// (160 s), so that over its 16 s the head drifts off the beat by less than 25 ms.
constexpr double cometRipplesPerSecond = 13.0 * 0.083333336 + 12.0 * 0.07692308;
constexpr double cometMiddle = 160.0;
const float cometHeadPhase = float(0.75 - (cometRipplesPerSecond * cometMiddle - std::floor(cometRipplesPerSecond * cometMiddle)));

// The target's path in the comet scene: one vertex a segment, the show starting it at vertex 1
// as the scene begins (a segment lasts the recipe's 0.3 s and the frame that ends it, a third of
// a second at 30 fps). The eye stays put and the comet moves opposite to the target across the
// frame: it flies one loop every two bars (4 s), from the left of the sky along an arc over the
// middle, head first, to the right, and back lower down near the hills, coming a little towards
// the eye on the way over. It keeps an even speed all the way round (it does not rest at the
// loop's ends) and surges a little on every bar line (a bar is 2 s, and the scene starts on one).
// Every place on the way keeps the whole comet inside the frame, clear of its edges, the title
// above and the hills below.
AseShape cometSway()
{
    constexpr float step = 1 / 3.0f, sceneSeconds = 16.0f, round = 4.0f, bar = 2.0f, surge = 0.12f;
    const int n = int(std::ceil(sceneSeconds / step)) + 2;
    // The loop, by the angle round it; the comet's speed would follow its width, resting at either
    // end, so time runs along it by the length travelled instead (a table of the length covered
    // up to each of `samples` angles, inverted as the comet goes).
    auto loop = [](float a) { return V3{0.41f * std::cos(a), -0.08f * std::sin(a), 0.1f * std::sin(a)}; };
    constexpr int samples = 720;
    std::vector<float> covered(samples + 1, 0.0f);
    for (int k = 1; k <= samples; ++k) {
        const V3 d = loop(float(k) / samples * 2 * pi) - loop(float(k - 1) / samples * 2 * pi);
        covered[size_t(k)] = covered[size_t(k - 1)] + std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    auto angleAt = [&](float fraction) { // of the loop's length, 0 to 1
        const float want = (fraction - std::floor(fraction)) * covered.back();
        const auto it = std::lower_bound(covered.begin(), covered.end(), want);
        const int k = std::clamp(int(it - covered.begin()), 1, samples);
        const float f = (want - covered[size_t(k - 1)]) / std::max(covered[size_t(k)] - covered[size_t(k - 1)], 1e-9f);
        return (float(k - 1) + f) / samples * 2 * pi;
    };
    AseShape s;
    s.name = "Sway01";
    s.pivot = {0, 0, 0};
    s.closed = true;
    for (int i = 0; i < n; ++i) {
        const float t = float(i - 1) * step; // seconds into the scene
        // Time along the loop runs a little faster on the bar lines than between them.
        const float along = t + surge * bar / (2 * pi) * std::sin(t / bar * 2 * pi);
        s.points.push_back(V3{-0.44f, -0.02f, 0} + loop(angleAt(along / round)));
    }
    return s;
}

// "komet.bla": a comet with a long tail before a backdrop, and the box whose material makes its
// glowing layer (scene 11). The scene clears to white and the dusk layer only darkens it, so the
// comet brings its own sky, a plane behind it in the picture's backdrop shade, and can shine
// brighter than it. The comet is a tube with a rounded head, shaded by how squarely each point
// faces the eye (which stays put; only the target moves): a white-hot head and a golden tail
// where it faces it, the backdrop's shade where it turns away, so its outline never shows.
// Ripples run down the tail from the head. The glowing layer's picture is black: it is drawn a
// little lower over the same mesh and would cut through the comet where the two cross.
AseScene kometScene()
{
    AseScene s;
    s.fileName = recipeFile(11, 0);
    s.materials = {texturedMaterial("comet", "comet.jpg", 1, 1), texturedMaterial("trail", "trail.jpg", 1, 1, 0.4f)};
    const V3 eye{0.25f, 0.18f, 1.0f};
    // The recipe shifts the view 0.12 to the left of the camera: the eye the comet is seen from.
    const V3 seenFrom = eye + V3{0.12f, 0, 0};
    // A round head 0.15 in radius, narrowing behind it into a tail that widens again a little
    // as it trails away (along -x, before it is turned).
    auto body = [](float u, float v) {
        constexpr float size = 0.65f;
        const float head = 0.19f, front = 0.12f;
        float x = 0.25f - u * 1.25f;
        float r;
        if (u < front) {
            const float t = u / front;
            r = head * std::sqrt(1 - (1 - t) * (1 - t));
        } else {
            const float t = std::min((u - front) / 0.35f, 1.0f), neck = t * t * (3 - 2 * t);
            r = head * (1 - 0.4f * neck) + 0.08f * std::max(u - 0.3f, 0.0f);
        }
        r += 0.002f;
        float b = v * 2 * pi;
        float sway = 0.06f * u * u * std::sin(u * 6);
        return V3{x, r * std::sin(b) + sway, r * std::cos(b)} * size;
    };
    // The comet flies up to the right and a little towards the eye, its tail trailing down to
    // the left and away: seen at a slant it fits the frame with room round it wherever it sails,
    // and it does not lie flat across the sky.
    const float yaw = 0, roll = 18 * pi / 180;
    auto turn = [&](V3 p) {
        const V3 q{p.x * std::cos(yaw) + p.z * std::sin(yaw), p.y, -p.x * std::sin(yaw) + p.z * std::cos(yaw)};
        return V3{q.x * std::cos(roll) - q.y * std::sin(roll), q.x * std::sin(roll) + q.y * std::cos(roll), q.z};
    };
    const int nu = 60, nv = 36;
    Mesh comet = gridMesh(nu, nv, [&](float u, float v) { return turn(body(u, v)); });
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            const float u = float(i) / float(nu), v = float(j) / float(nv);
            const V3 p = turn(body(u, v));
            // The surface's normal by finite differences round and along the tube.
            const float e = 1e-3f;
            const V3 round = body(u, v + e) - body(u, v - e);
            const V3 along = body(std::min(u + e, 1.0f), v) - body(std::max(u - e, 0.0f), v);
            V3 n = normalised(cross(round, along)); // outwards
            // Behind the head, shaded as if the tube ran straight on: its narrowing neck turns
            // away from the eye, which would cut the tail off the head.
            if (u > 0.12f) n = normalised(V3{0, n.y, n.z});
            n = turn(n);
            const V3 toEye = normalised(seenFrom - p);
            float facing = n.x * toEye.x + n.y * toEye.y + n.z * toEye.z;
            const float f = std::clamp((facing - 0.05f) / 0.85f, 0.0f, 1.0f);
            // Squared, so the glow rises over a broad band inside the outline, not a thin rim.
            const float rim = f * f;
            // Brightest in the head, a golden glow down the tail that fades out towards its end.
            const float h = (u - 0.12f) / 0.18f;
            const float head = std::exp(-h * h) * std::clamp(u / 0.06f, 0.0f, 1.0f);
            // The tail's glow, strong behind the head, dies out towards its end.
            const float tail = 0.9f * std::pow(std::max(1.0f - u / 0.95f, 0.0f), 0.9f) * std::clamp(u / 0.1f, 0.0f, 1.0f);
            const float glow = rim * std::max(head, tail);
            const float shade = cometShadeTop * (cometBackdrop + (0.98f - cometBackdrop) * glow);
            // Four ripples along the comet, moving from the head down the tail, one leaving the
            // head on every beat.
            comet.texVertices[size_t(j * (nu + 1) + i)] = cometTexture(shade, cometHeadPhase + 4.0f * (0.12f - u));
        }
    // The backdrop: behind the comet, wide enough to fill the view wherever the target is, its
    // left part bent forward round the view's far left, where the comet sails furthest.
    Mesh backdrop = transformed(planeMesh(4.4f, 3.0f, 4, 4), [](V3 v) {
        const V3 p = v + V3{-0.35f, -0.03f, -0.26f};
        return p + V3{0, 0, 0.5f * std::max(-1.45f - p.x, 0.0f)};
    });
    const int base = int(comet.vertices.size());
    for (const V3& v : backdrop.vertices) {
        comet.vertices.push_back(v);
        comet.texVertices.push_back(cometTexture(cometShadeTop * cometBackdrop * 0.25f, 0));
    }
    for (auto f : backdrop.faces) comet.faces.push_back({f[0] + base, f[1] + base, f[2] + base});
    comet.texFaces = comet.faces;
    s.objects.push_back(object(recipeName(11, 0, 0), {0, 0, 0}, comet, 0));
    s.objects.push_back(object(recipeName(11, 0, 1), {0.6f, -0.5f, -0.4f}, boxMesh(0.2f, 0.2f, 0.2f), 1));
    s.shapes.push_back(cometSway());
    s.cameras.push_back(camera(eye, s.shapes.back().points[1]));
    return s;
}

// A star of `points` points, faceted: each point is two triangles rising to an apex in front and
// one behind, so the eye, which stays in front of it, sees a star with a gentle relief. Texture
// coordinates put the apex at the centre of the picture and every rim corner, tip and notch
// alike, on one circle near its rim: the colour then runs from the heart to the outline in
// copies of the star's own shape, and the outline itself takes the picture's rim colour.
Mesh starMesh(float radius, int points)
{
    Mesh m;
    m.vertices.push_back({0, 0, radius * 0.3f});
    m.vertices.push_back({0, 0, -radius * 0.3f});
    // Mapped onto the first of the picture's cells (inherited_scroll.h).
    const float cellU = 1.0f / float(groveStarCellsU), cellV = 1.0f / float(groveStarCellsV);
    m.texVertices.push_back({0.5f * cellU, 0.5f * cellV, 0});
    m.texVertices.push_back({0.5f * cellU, 0.5f * cellV, 0});
    const int rim = 2 * points;
    for (int i = 0; i < rim; ++i) {
        float a = float(i) / float(rim) * 2 * pi + pi / 2;
        float r = i % 2 ? radius * 0.62f : radius;
        m.vertices.push_back({r * std::cos(a), r * std::sin(a), 0});
        m.texVertices.push_back({(0.5f + 0.46f * std::cos(a)) * cellU, (0.5f + 0.46f * std::sin(a)) * cellV, 0});
    }
    for (int i = 0; i < rim; ++i) {
        int a = 2 + i, b = 2 + (i + 1) % rim;
        m.faces.push_back({0, a, b});
        m.faces.push_back({1, b, a});
    }
    m.texFaces = m.faces;
    return m;
}

// The grove is laid out as the eye sees it: x to the right, y up the frame, z towards the eye.
// The scene file stands it on end, the eye below looking up, since the show's camera keeps
// its up along the file's y: an eye on a small circle round the upright line through the
// target then turns the view about its own axis by as much as it goes round, and going round
// against the recipe's roll takes half of it back. These turn a direction and a place of the
// layout into the file's; the stars' heights in the file, which the timing script drives, are
// their depths in the layout, from `groveDepthZero` towards the eye.
constexpr float groveDepthZero = 0.19f;
V3 groveTurn(V3 v) { return {v.x, -v.z, v.y}; }
V3 groveWorld(V3 v) { return groveTurn(v) + V3{0, groveDepthZero, 0}; }

// The eye's path in the grove: one vertex a segment (the recipe's 0.3 s and the frame that ends
// it, a third of a second at 30 fps), the show starting it at vertex 1 as the scene begins,
// round `axis` (in the layout). It goes round the line of sight at half the recipe's roll and
// against it, so the view rolls at half its speed, a round in 24 s, once through the scene; the
// circle's radius swells and shrinks, so the near stars swing about the far trunks. The three
// phrases each go their own way along the line of sight: in the first the eye holds its
// distance, in the second it glides in towards the stars, which grow by a quarter, and in the
// third it draws back past where it began.
AseShape groveDrift(V3 axis)
{
    // A little faster than half the roll: the line of sight leans 14 degrees off the circle's
    // axis at most (never along the camera's up), which turns the view by cos(14 deg) of it.
    constexpr float step = 1 / 3.0f, phrase = 8.0f, sceneSeconds = 24.0f, rollBack = 15.5f * pi / 180;
    const int n = int(std::ceil(sceneSeconds / step)) + 3;
    AseShape s;
    s.name = "Round01";
    s.pivot = groveWorld(axis);
    for (int i = 0; i < n; ++i) {
        const float t = float(i - 1) * step, a = pi / 2 + rollBack * t;
        const float in = smoothstep01((t - phrase) / phrase), back = smoothstep01((t - 2 * phrase) / phrase);
        const float z = -0.07f * in + 0.09f * back;
        const float radius = 0.085f + 0.01f * std::sin(t / 12.0f * 2 * pi);
        s.points.push_back(groveTurn({radius * std::cos(a), radius * std::sin(a), z}));
    }
    return s;
}

// "sterne.bla": three stars whose heights the timing script drives (recipe 15's first three
// objects), a fourth that no recipe looks up, and six trunks (its last six), in the fog (white
// beyond 0.5 units) (scene 15). The whole view rolls about the middle of the frame, so whatever
// stands near the middle turns slowly and whatever stands out from it sweeps by: the stars stand
// in one column through the middle, at three depths, turning about their own hearts or
// sweeping past with soft edges, and the trunks stand in two rows either side of the column,
// further off, out of the stars' way. The eye circles a little in front of them, close enough
// to the line of sight that the column and the rows never cross.
AseScene sterneScene()
{
    AseScene s;
    s.fileName = recipeFile(15, 0);
    s.materials = {texturedMaterial("glass", "glass.jpg", 1, 1), texturedMaterial("column", "column.jpg", 1, 1)};
    auto placed = [](const Mesh& m) { return transformed(m, groveTurn); };
    // In the middle of the frame, below it and above it, small enough to keep inside the frame
    // as it rolls (their depth the timing script sets).
    s.objects.push_back(object(recipeName(15, 0, 0), groveWorld({0.0f, 0.19f, 0.0f}), placed(starMesh(0.032f, 5)), 0));
    s.objects.push_back(object(recipeName(15, 0, 1), groveWorld({0.0f, 0.125f, 0.0f}), placed(starMesh(0.035f, 5)), 0));
    s.objects.push_back(object("Vieleck03", groveWorld({0.0f, 0.19f, -0.05f}), placed(starMesh(0.04f, 6)), 0));
    s.objects.push_back(object(recipeName(15, 0, 2), groveWorld({0.0f, 0.25f, 0.0f}), placed(starMesh(0.028f, 6)), 0));
    // The trunks: lines off the middle by 0.3 to 0.55 of the frame's height, so they
    // sweep by 1 to 2 pixels a frame as the view rolls, side by side without overlapping (the
    // white outline of one over the bark of another would be a sharp edge), all at one depth,
    // 0.37, short of the fog, so the eye's circle shifts them alike and none passes in front of
    // its neighbour; seen from below, they lean together overhead. Each trunk's picture is laid across it as the
    // eye sees it, white (the fog's and the sky's colour) at both outlines and bark in between,
    // so its outlines have nothing to show as they sweep by; along the trunk the picture does
    // not change, so the show's scroll of it round the trunk changes nothing.
    const V3 eyeMiddle{0, 0.19f, 0.33f};
    struct Trunk {
        float angle, depth; // from the line of sight, and along it
    };
    // Four on the left and two on the right, so that half a roll does not bring the same picture
    // round again.
    // Each trunk spans under 0.11 radians from the eye, and neighbours stand at least 0.12 apart.
    const Trunk trunks[6] = {{-0.35f, 0.37f}, {0.3f, 0.37f}, {-0.47f, 0.37f}, {0.43f, 0.37f}, {-0.23f, 0.37f}, {-0.59f, 0.37f}};
    // Two more on the right, further out, sharing the first two trunks' objects (the
    // recipe draws six): the view rolls at half the speed it once did, and the more bark sweeps
    // by, the more the frame moves smoothly against the kick's glow and the stars' edges.
    const Trunk sharing[2] = {{0.56f, 0.37f}, {0.69f, 0.37f}};
    const int round = 32, up = 8;
    auto trunkAt = [&](Trunk t) {
        return eyeMiddle + V3{t.depth * std::tan(t.angle), -0.2f, -t.depth};
    };
    auto trunkMesh = [&](Trunk t, V3 offset) {
        const V3 side{std::cos(t.angle), 0, std::sin(t.angle)}; // across the line of sight
        Mesh trunk = cylinderMesh(0.02f, 2.0f, round, up);
        for (int j = 0; j <= up; ++j)
            for (int i = 0; i <= round; ++i) {
                const float a = float(i) / float(round) * 2 * pi;
                const float across = std::cos(a) * side.x + std::sin(a) * side.z;
                trunk.texVertices[size_t(j * (round + 1) + i)] = {float(j) / float(up),
                                                                   (0.5f + 0.5f * across) / float(groveStarCellsV), 0};
            }
        for (V3& v : trunk.vertices) v = v + offset;
        return trunk;
    };
    for (int k = 0; k < 6; ++k) {
        const V3 at = trunkAt(trunks[k]);
        Mesh trunk = trunkMesh(trunks[k], {0, 0, 0});
        if (k < int(std::size(sharing))) {
            const Mesh more = trunkMesh(sharing[k], trunkAt(sharing[k]) - at);
            const int base = int(trunk.vertices.size());
            trunk.vertices.insert(trunk.vertices.end(), more.vertices.begin(), more.vertices.end());
            trunk.texVertices.insert(trunk.texVertices.end(), more.texVertices.begin(), more.texVertices.end());
            for (auto f : more.faces) trunk.faces.push_back({f[0] + base, f[1] + base, f[2] + base});
            trunk.texFaces = trunk.faces;
        }
        s.objects.push_back(object(recipeName(15, 0, 3 + k), groveWorld(at), placed(trunk), 1));
    }
    s.shapes.push_back(groveDrift(eyeMiddle));
    s.cameras.push_back(camera(s.shapes.back().pivot + s.shapes.back().points[1], groveWorld({0, 0.19f, 0})));
    return s;
}

} // namespace

std::vector<AseScene> bakeAseScenes()
{
    std::vector<AseScene> scenes = {kripScene(),   tunnelScene(), morphScene(),  greetzScene(),
                                    bg7Scene(),    nineScene(),   eightScene(),  schwarzScene(),
                                    starsScene(),  kometScene(),  sterneScene()};
    // In the show's load order; a scene the show does not load goes last (the bake's check
    // reports it).
    auto place = [](const AseScene& s) {
        size_t i = 0;
        while (i < sceneFiles.size() && s.fileName != sceneFiles[i].fileName) ++i;
        return i;
    };
    std::stable_sort(scenes.begin(), scenes.end(),
                     [&](const AseScene& a, const AseScene& b) { return place(a) < place(b); });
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
