// Wobble lathe: a surface of revolution whose profile wobbles with the music, drawn three times
// over the picture of the wobble scene.
//
// Every frame the 32-point profile is recomputed from demoTime, turned about the z axis row by
// row (31 rows, the turn growing by 0.013 radians per row, the last row closing back onto the
// unturned profile), compiled into GL display list 1 (name 1 is kept free by the scene readers,
// whose lists start at 2) and called for three copies at different depths and blendings.
//
// Owns the three 50-entry arrays below (entries 0 to 31 used, rewritten every frame) and display
// list 1. Expects 2D texturing and the depth test on. GL state left behind: blending on with
// (SRC_ALPHA, ONE_MINUS_SRC_ALPHA), colour (1, 1, 1, 0.3), depth function LESS, the texture of
// slot 42 bound, the modelview at the third copy's placement.
// Main thread, GL context current. Units: rotateVector takes radians, GL rotations degrees.
#pragma once

#include "state/show_state.h"

#include "scene/scene.h"

constexpr int wobblePoints = 32; // profile points per ring
constexpr int wobbleRows = 31;
constexpr unsigned int wobbleList = 1;


// Turns v about x by ax, then about y by ay, then about z by az (radians, right-handed).
void rotateVector(Point3& v, float ax, float ay, float az);
// Fills the arrays for time t and compiles display list 1 (steps shared with drawWobbleLathe).
void buildWobbleLathe(float t);
void drawWobbleLathe();
