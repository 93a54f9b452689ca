// Camera, projection and light placement for drawing a whole scene.
//
// setSceneProjection installs a 45-degree perspective with the scene's near and far distances
// and the window's aspect; lookThroughCamera multiplies the view of the scene's camera 0 onto
// the current matrix; drawScene draws every object through its display list, with GL light 1
// placed from light1Position (lighting itself stays off in the show, so the light is not seen).
//
// drawScene does not restore the matrix between objects: each object is also turned by the
// rotations of every object drawn before it in the same call.
//
// Reads the shell's globals screenWidth, screenHeight (pixels) and light1Position (x, y, z, w;
// w = 0 makes light 1 directional). Needs the current GL context; main thread only.
#pragma once

#include "scene/scene.h"
#include "state/show_state.h" // screenWidth, screenHeight, light1Position

// Replaces the projection matrix; leaves GL_MODELVIEW current (not reset), depth writes on,
// depth function GL_LEQUAL, blending off.
void setSceneProjection(const Scene& scene);
// gluLookAt from camera 0's eye to its target with its up vector.
void lookThroughCamera(const Scene& scene);
// Clears depth, loads the identity, looks through camera 0, places light 1 and draws every
// object's display list. Leaves the view and the accumulated rotations on the modelview matrix.
void drawScene(const Scene& scene);
