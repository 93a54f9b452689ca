// The asset stage of start-up: every scene, texture, display list, fixed picture and the
// timing script, loaded from the data archive in a fixed order behind the loading bar.
//
// Owns the eleven scenes, one per scene file, constructed before start-up and filled here once;
// the scene recipes draw from them. Every member is extracted to a temporary file, read, and
// deleted at once; when the stage ends, the private directory of those files and the archive
// kept in memory go too. Main thread, GL context current, start-up only.
#pragma once

#include "scene/scene.h"

extern Scene kripScene;     // "krip.bla"
extern Scene tunnelScene;   // "tunnel.bla"
extern Scene morphScene;    // "morph.bla"
extern Scene greetzScene;   // "greetz.bla"
extern Scene bg7Scene;      // "bg7.bla"
extern Scene scene9;        // "9.bla"
extern Scene scene8;        // "8.bla"
extern Scene schwarzScene;  // "schwarz.bla"
extern Scene starsScene;    // "stars.bla"
extern Scene kometScene;    // "komet.bla"
extern Scene sterneScene;   // "sterne.bla"

// The scene files in load order, with their display-list choice and clipping distances.
struct SceneFile {
    const char* fileName;
    Scene* scene;
    bool displayLists;
    bool writesPlanes; // "greetz.bla" keeps near and far at 0
    float nearPlane;
    float farPlane;
};
constexpr int sceneFileCount = 11;
extern const SceneFile sceneFiles[sceneFileCount];

// The fixed pictures in load order, with the texture slot each one fills.
struct FixedPicture {
    int slot;
    const char* memberName;
};
constexpr int fixedPictureCount = 23;
extern const FixedPicture fixedPictures[fixedPictureCount];

// The timing script is parsed only while set; nothing clears it.
extern bool timingScriptEnabled;

void loadAssets();
