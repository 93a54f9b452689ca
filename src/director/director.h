// The frame procedure: one call per frame draws the recipe of the current scene number and
// then the picture overlay. Main thread, GL context current.
#pragma once

// The scene number whose recipe runs: 0 until the first scene change; written only by the
// timeline pass.
extern int sceneNumber;

// Draws one frame; always true.
bool drawFrame();
