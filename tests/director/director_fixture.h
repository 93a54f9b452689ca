// Helpers of the director tests: the eleven show scenes from the small fixture files.
#pragma once

#include "director/load_assets.h"
#include "scene/ase_reader.h"
#include "scene/mesh_draw.h"

#include <GL/gl.h>
#include <GL/glu.h>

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

// The start state of the show's GL in a width x height test context: the loading bar's
// perspective, the modelview current, texturing and the depth test on.
inline void startShowGl(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, double(width) / height, 0.1, 35);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
}

} // namespace directortest
