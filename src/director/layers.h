// Screen layers and glow sprites: the full-screen pictures and point glows the scene recipes
// place around their 3D objects.
//
// drawScreenLayer lays one picture over the whole screen, opaque (mode 0) or multiplied onto the
// frame (mode 1). drawMaskedLayer multiplies the frame by a mask picture and then adds a
// foreground picture, which cuts a free-form outline into the frame (the JPEG pictures carry no
// alpha). drawGlowSprites puts an additive textured square at the first corner of every face of
// an object but the first and the last, turned back so that it always faces the viewer.
//
// The layer rectangle is 1.108 x 0.83 at eye depth -1: under the show's 45-degree, 4:3
// projection that covers the screen to within a fraction of a pixel.
//
// Owns nothing; reads TextureTable and dotSize. None of them saves or restores the modelview
// matrix or the blending state (the callers reset the view before drawing 3D objects again).
// GL state left behind: drawScreenLayer: blending as its mode set it, depth test on.
// drawMaskedLayer: blending on with (ONE, ONE), lighting off, depth test on. drawGlowSprites:
// blending off, depth test on, colour (1, 1, 1, alpha), the object's transform on the
// modelview. The layers set no colour: the current colour modulates the picture.
// Main thread, GL context current. Units: eye-space units, degrees.
#pragma once

#include "scene/scene.h"

void drawScreenLayer(int slot, int mode);
void drawMaskedLayer(int foregroundSlot, int maskSlot);
void drawGlowSprites(const SceneObject& object, int slot, float size, float alpha);
// The texture of a slot, 0 (GL's default texture) for slots outside the table.
unsigned int slotTexture(int slot);
