// The frame procedure: one call per frame switches lighting off, moves the demo clock on, runs
// the recipe of the current scene number and then the timeline pass with the picture overlay
// (which is also what changes the scene number).
//
// A recipe is the fixed composition of one scene number: which loaded scene it shows, which
// objects (looked up by name on every use), how they spin and scroll, camera paths, fog, screen
// layers, glow sprites, the wobble lathe and the star field. Scene numbers without a recipe
// (0 among them, from the start until the first scene change) draw and clear nothing.
//
// Owns sceneNumber and the recipe statics below. Everything a recipe changes persists into later
// frames: scroll offsets, material additive flags, object rotations and positions, scaled
// meshes, camera paths, starSpeed, light1Position and GL state; each recipe resets only what its
// composition depends on. Main thread, GL context current. Times in seconds of demoTime, GL
// rotations in degrees.
#pragma once

#include "state/show_state.h"

// The scene number whose recipe runs: 0 until the first scene change; written only by the
// timeline pass.

// Scene 5 has installed the tunnel's projection (once per run; it stays for every later scene).
// The one-time reset of the tunnel's eye path (between 132.06 and 134.289 s) is still to come.

// Draws one frame; always true.
bool drawFrame();
// The part of drawFrame after the clock: the recipe of sceneNumber, then the timeline pass while
// overlayEnabled. Tests drive it with demoTime set by hand.
void drawShowFrame();
// Runs the recipe of one scene number; false (and nothing drawn) when it has none.
bool runRecipe(int number);
