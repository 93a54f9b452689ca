// The asset stage of start-up: every scene, texture, display list, fixed picture and the
// timing script, loaded from the data archive in a fixed order behind the loading bar.
//
// Owns the eleven scenes, one per scene file (director/running_order.h), constructed before
// start-up and filled here once; the scene recipes draw from them. Every member is extracted to a temporary file, read, and
// deleted at once; when the stage ends, the private directory of those files and the archive
// kept in memory go too. Main thread, GL context current, start-up only.
#pragma once

#include "director/running_order.h"
#include "scene/scene.h"


// The scene filled from a scene file of the running order, by its row or its file name (a
// name the running order does not list is a programming error: the first scene is returned).
Scene& showScene(const SceneFile& file);
Scene& showScene(const char* fileName);

// Reads every scene file of the running order from a directory (tests and benchmarks, which
// have the files at hand): the scene, its display lists and clipping distances, no textures.
void loadShowScenesFrom(const char* directory);

// The timing script is parsed only while set; nothing clears it.
extern bool timingScriptEnabled;

// Loads everything in the running order's order; progress is called after each of the four
// steps (the shell draws its loading bar there) and may be null.
using LoadProgress = void (*)();
void loadAssets(LoadProgress progress);

// Keeps copies of the scenes and the timeline as the asset stage left them (loadAssets does it
// at its end; tests that load by other ways call it themselves).
void keepShowStart();
// The scene of a scene file as keepShowStart found it (the scene itself before any keeping).
const Scene& loadedScene(const SceneFile& file);
// Puts the scenes back as keepShowStart found them: camera places, object turns and positions,
// material flags and the meshes the recipes scale and morph.
void rewindScenes();
