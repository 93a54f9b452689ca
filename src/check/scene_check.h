// What the running order needs of one scene file, checked against the scene the show's own
// reader makes of it: the objects each recipe looks up by name, the shapes it moves cameras
// along, a camera, the textures its materials name and how far the scene reaches for the file's
// clipping planes; and, from the text itself, what the reader passes over without a word:
// faces and vertices read against those announced, faces naming vertices that do not exist,
// values that are not numbers, braces that do not close, a file that is no scene at all.
//
// Every finding is one line a person can act on, naming the file as the person gave it. Used by
// `rovoza-tool check` and `pack`, by `rovoza-tool scene FILE --as NAME`, by `rovoza-tool import`
// when its output is one of the show's scene files, and by the rehearsal's reload.
#pragma once

#include "check/finding.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct Scene;

struct SceneCheckContext {
    // Whether a texture file a material names exists; null skips that test.
    std::function<bool(const std::string& name)> textureExists;
    std::string textureSource; // where textures are looked for, for the messages ("the folder myshow")
    // A missing texture is an error, or a warning where the textures may lie elsewhere (a part
    // of a show packed on its own).
    FindingLevel missingTexture = FindingLevel::error;
    double seconds = -1;       // the show time of the scene's first use
    // The timing script's scene changes (scene number, start time), which word and time what a
    // recipe looks up; null when there is no script to go by.
    const std::vector<std::pair<int, double>>* sceneStarts = nullptr;
};

// Reads the scene file `shown` held in `size` bytes at `data` with the show's reader and checks
// it as the running order's scene file `sceneFileName` (which must be one). The scene read is
// left in `scene` when given.
void checkSceneFile(const std::string& shown, const unsigned char* data, size_t size, const char* sceneFileName,
                    const SceneCheckContext& context, Findings& out, Scene* scene = nullptr);

// What the recipes need of a scene already read (objects, camera paths, camera, textures,
// range), as findings.
void checkSceneNeeds(const Scene& scene, const std::string& shown, const char* sceneFileName,
                     const SceneCheckContext& context, Findings& out);

// The same as lines of text, textures looked for in `folder` ("" skips that test). Returns false
// with one line in `problems` when the running order has no such scene file; otherwise true,
// with one line per gap appended (none when the scene has everything).
bool checkSceneAs(const Scene& scene, const std::string& shownPath, const char* sceneFileName,
                  const std::string& folder, std::vector<std::string>& problems);

// The running order's scene file names, "a.bla, b.bla, ...".
std::string sceneFileNames();

// The folder part of a path ("." for a bare name, "/" for a file in the root).
std::string folderOf(const std::string& path);
