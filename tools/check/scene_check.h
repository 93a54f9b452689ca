// What the running order needs of one scene file, checked against a scene read by the show's
// own reader: the objects each recipe looks up by name, the shapes it moves cameras along, the
// textures its materials name and how far the scene reaches for the file's clipping planes.
//
// Every gap becomes one line a person can act on, naming the recipe, the file as the person
// gave it and what it holds instead. Used by `rovoza-tool scene FILE --as NAME`, by
// `rovoza-tool import` when its output is one of the show's scene files, and by any command
// that checks a whole folder of scene files.
#pragma once

#include <string>
#include <vector>

struct Scene;

// Checks `scene` (read from `shownPath`) as the running order's scene file `sceneFileName`.
// Textures are looked for in `folder` ("" skips that test). Returns false with one line in
// `problems` when the running order has no such scene file; otherwise true, with one line per
// gap appended to `problems` (none when the scene has everything).
bool checkSceneAs(const Scene& scene, const std::string& shownPath, const char* sceneFileName,
                  const std::string& folder, std::vector<std::string>& problems);

// The folder part of a path ("" for a bare name, "/" for a file in the root).
std::string folderOf(const std::string& path);
