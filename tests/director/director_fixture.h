// Helpers of the director tests: the eleven show scenes from the small fixture files.
#pragma once

#include "director/load_assets.h"
#include "scene/ase_reader.h"
#include "scene/mesh_draw.h"

#include <string>

namespace directortest {

// Loads every show scene from tests/data/director once per process (the scenes are globals),
// with the clipping distances and display lists start-up gives them. Needs a GL context.
inline void loadFixtureScenes()
{
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    for (const SceneFile& file : sceneFiles) {
        const std::string path = std::string(ROVOZA_TEST_DATA) + "/director/" + file.fileName;
        loadAseScene(*file.scene, path.c_str());
        if (file.displayLists) buildDisplayLists(*file.scene);
        if (file.writesPlanes) {
            file.scene->nearPlane = file.nearPlane;
            file.scene->farPlane = file.farPlane;
        }
    }
}

} // namespace directortest
