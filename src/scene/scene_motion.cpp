/*
 * Records how a played scene differs from its loaded copy and puts a scene back into such a
 * recorded state. takeSceneMotion stores cameras and morph state whole, but objects and materials
 * only where they differ or are flagged as moved. putSceneMotion works in two layers, first the
 * loaded values and then the recorded differences, so changes made after the recording vanish as
 * well. shareFaces may run on a motion in between to save memory.
 */
#include "scene/scene_motion.h"

#include <algorithm>
#include <cstring>

// Exact on purpose: with a tolerance, a slightly moved object would go unrecorded and return to
// its loaded place.
static bool samePoint(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Objects both scenes hold (a reload may change the count; the loaded copy is then replaced too).
static int sharedObjects(const Scene& scene, const Scene& loaded)
{
    return int(std::min(scene.objects.size(), loaded.objects.size()));
}

SceneMotion takeSceneMotion(const Scene& scene, const Scene& loaded)
{
    SceneMotion m;
    m.cameras = scene.cameras;
    m.morphStarted = scene.morphStarted;
    m.morphStart = scene.morphStart;
    const int objects = sharedObjects(scene, loaded);
    for (int i = 0; i < objects; ++i) {
        const SceneObject& o = scene.objects[size_t(i)];
        const SceneObject& l = loaded.objects[size_t(i)];
        if (o.angle != l.angle || !samePoint(o.axis, l.axis) || !samePoint(o.position, l.position))
            m.poses.push_back({i, o.angle, o.axis, o.position});
        // Goes by the flag without comparing triangles, so code that edits faces in place must set
        // facesMoved, or the edit is neither recorded nor undone. The copy keeps later edits out
        // of the motion.
        if (o.facesMoved) m.faces.push_back({i, std::make_shared<const std::vector<Face>>(o.faces)});
    }
    const size_t materials = std::min(scene.materials.size(), loaded.materials.size());
    for (size_t i = 0; i < materials; ++i)
        if (scene.materials[i].additive != loaded.materials[i].additive) m.additiveFlipped.push_back(int(i));
    return m;
}

void shareFaces(SceneMotion& motion, const SceneMotion& earlier)
{
    for (MovedFaces& f : motion.faces)
        for (const MovedFaces& e : earlier.faces) {
            if (e.index != f.index || e.faces == f.faces) continue;
            const std::vector<Face>& a = *e.faces;
            const std::vector<Face>& b = *f.faces;
            // Compares raw bytes. A mismatch between equal values would merely leave two copies,
            // while a match makes sharing harmless because the vectors are const.
            if (a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Face)) == 0) f.faces = e.faces;
        }
}

void putSceneMotion(Scene& scene, const Scene& loaded, const SceneMotion& m)
{
    scene.cameras = m.cameras;
    scene.morphStarted = m.morphStarted;
    scene.morphStart = m.morphStart;
    const int objects = sharedObjects(scene, loaded);
    for (int i = 0; i < objects; ++i) {
        SceneObject& o = scene.objects[size_t(i)];
        const SceneObject& l = loaded.objects[size_t(i)];
        o.angle = l.angle;
        o.axis = l.axis;
        o.position = l.position;
        // Unflagged faces are taken to equal the loaded ones, which spares copying them.
        if (o.facesMoved) {
            o.faces = l.faces;
            o.facesMoved = false;
        }
    }
    for (const ObjectPose& p : m.poses) {
        // The motion may have been taken when the scene held more objects.
        if (p.index >= objects) continue;
        SceneObject& o = scene.objects[size_t(p.index)];
        o.angle = p.angle;
        o.axis = p.axis;
        o.position = p.position;
    }
    for (const MovedFaces& f : m.faces) {
        if (f.index >= objects) continue;
        // Copies the triangles out of the shared vector, so later morphing in the scene cannot
        // alter the motion.
        scene.objects[size_t(f.index)].faces = *f.faces;
        scene.objects[size_t(f.index)].facesMoved = true;
    }
    const size_t materials = std::min(scene.materials.size(), loaded.materials.size());
    for (size_t i = 0; i < materials; ++i) scene.materials[i].additive = loaded.materials[i].additive;
    // Only the index is stored, as a flag that differed must be the opposite of the loaded one:
    // loaded false gives true.
    for (int i : m.additiveFlipped)
        if (size_t(i) < materials) scene.materials[size_t(i)].additive = !loaded.materials[size_t(i)].additive;
}
