// Picture overlay: the timing script's 2D pictures drawn over the finished 3D frame.
//
// A picture is a grid of square tiles, each a 256 x 256 texture in its own slot (tile i of a
// picture uses slot textureSlot + i, column-major, row 0 at the bottom), placed in eye
// coordinates at depth -1 under whatever perspective projection the scene left. Four blend
// modes; optional blur (six widening, fading passes); `add` and `masked` pictures get a second,
// additive pass per tile at the same depth.
//
// Owns nothing: the PictureObject records live in the timeline's object table. drawPicture is
// called by the timeline pass (timing/timeline.h) for every picture whose display event is open.
// Needs the GL context; expects the modelview matrix mode, 2D texturing on and lighting off.
// GL state left behind: blending on with the last blend function, the last colour and the last
// tile's modelview matrix; the depth function is restored. Main thread only.
// Units: eye-space units (a default tile is 0.6 high), degrees, opacity 0..1.
#pragma once

#include "state/show_state.h"
#include "timing/picture_extent.h"

constexpr int addSecondPassSlot = 54; // "black256.jpg": the second pass of `add` pictures
constexpr int blurPassCount = 6;
constexpr float blurWidening = 0.004f; // per pass, on both sides, horizontally only

// Where a picture's tiles lie at depth -1, in eye units, before its turn and blur.
PictureExtent pictureExtent(const PictureObject& picture);

// Draws one picture: clears the depth buffer, enables blending, then one pass (or six blur
// passes) over all its tiles.
void drawPicture(PictureObject& picture);

// One pass over all tiles with the current colour and the picture's working fields. Tiles whose
// slot lies outside the texture table are left out.
void drawPictureTiles(PictureObject& picture);
