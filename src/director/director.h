// The frame procedure: one call per frame draws the recipe of the current scene number and
// then the picture overlay. Main thread, GL context current.
#pragma once

// Draws one frame; always true.
bool drawFrame();
