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
    loadShowScenesFrom(ROVOZA_TEST_DATA "/director");
}

} // namespace directortest
