// What playing changes in a scene, kept apart from the scene: camera places and path states, the
// morph cycle, object turns and positions, the materials' additive flags, and the triangles of
// objects scaled or morphed in place. A checkpoint of the show keeps one per scene, measured
// against the scene as it was loaded, so that it holds only what differs from it.
//
// Main thread only; no GL.
#pragma once

#include "scene/scene.h"

#include <array>
#include <memory>
#include <vector>

struct ObjectPose {
    int index = 0;
    float angle = 0;
    Point3 axis;
    Point3 position;
};

struct MovedFaces {
    int index = 0;
    // The object's faces; shared between motions that hold the same faces (see shareFaces).
    std::shared_ptr<const std::vector<Face>> faces;
};

struct SceneMotion {
    std::array<Camera, maxSceneCameras> cameras{};
    bool morphStarted = false;
    float morphStart = 0;
    std::vector<ObjectPose> poses;     // objects turned or moved away from the loaded scene
    std::vector<int> additiveFlipped;  // materials whose additive flag differs from the loaded one
    std::vector<MovedFaces> faces;     // objects whose triangles were scaled or morphed
};

// What `scene` has moved away from `loaded` (the same scene as the asset stage left it).
SceneMotion takeSceneMotion(const Scene& scene, const Scene& loaded);
// Lets `motion` share the faces it holds with `earlier` where they are the same (a scaled or
// morphed object keeps its faces once its scene is over): checkpoints then hold them once.
void shareFaces(SceneMotion& motion, const SceneMotion& earlier);
// Makes `scene` what it was when `motion` was taken: `loaded` gives back what moved since.
void putSceneMotion(Scene& scene, const Scene& loaded, const SceneMotion& motion);
