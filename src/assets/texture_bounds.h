// Where a texture can change the frame when it is blended over it.
//
// A texture drawn additively adds nothing where its texels are black, and one drawn by
// multiplication changes nothing where its texels are white. For every slot, measured once when
// its texture is created, these are the rectangles of texture coordinates outside which that
// holds for every fragment, with linear filtering and repeat wrapping taken into account (a
// fragment samples its two nearest texels in each direction, wrapping at the edges).
//
// A blended quad is then drawn whole, as always, but with the scissor box around the window
// rectangle its visible part covers: the fragments inside are computed exactly as before (same
// triangles, same interpolation), and the software rasteriser never visits the ones outside,
// which would have changed nothing.
// Main thread only; measureTextureBounds needs the GL context.
#pragma once

#include "assets/textures.h"

// A rectangle of texture coordinates; empty when u1 <= u0 or v1 <= v0. The default is the whole
// texture, which is what a slot without a measured picture gets.
struct TexRect {
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
};

// Additive rectangles by darkness: entry k bounds the texels with a channel above k, so that
// outside it every texel is at most k. Drawn with opacity a, a texel of k adds k x a, which the
// 8-bit frame rounds away while k x a stays under one half.
constexpr int additiveLevels = 8;
extern TexRect additiveBounds[textureSlotCount][additiveLevels]; // [k]: outside, texels <= k
extern TexRect multiplyBounds[textureSlotCount];                 // outside: every texel white

// Off, every blended quad is drawn whole (tests compare both ways).
extern bool trimBlendedQuads;

inline bool emptyRect(const TexRect& r) { return r.u1 <= r.u0 || r.v1 <= r.v0; }

// The rectangle of one slot as the drawing code should use it, for the GL state of the moment
// (texture modulated by the current colour): the whole texture while trimming is off, the slot
// is out of range, fog is on, or (multiplying) the current colour is not white.
// alpha is the opacity the quad is drawn with (source alpha; 1 for GL_ONE blending).
TexRect additiveRect(int slot, float alpha = 1.0f);
TexRect multiplyRect(int slot);

// Sets the scissor box around the window rectangle covered by the part of a quad that shows r.
// The quad lies in the plane z = 0 of the current modelview, from (x0, y0) at texture (0, 0) to
// (x1, y1) at texture (1, 1). Returns false when nothing of it needs drawing (r empty, or its
// part lies outside the viewport); true otherwise, with the scissor test on, or off when the
// quad reaches behind the eye or the whole quad is wanted. endTrimmedQuad puts back the scissor
// test and box in force before (a caller may be limiting all drawing to a part of the window).
bool beginTrimmedQuad(const TexRect& r, float x0, float y0, float x1, float y1);
void endTrimmedQuad();

// Measures both rectangles of a slot from level 0 of the texture bound now (width x height).
void measureTextureBounds(int slot);

// The same from RGB rows (3 bytes a texel, row 0 at v = 0); exposed for tests. additive
// receives additiveLevels rectangles.
void measureBoundsFromRgb(const unsigned char* rgb, int width, int height, TexRect* additive,
                          TexRect* multiply);
