// Star field: 90 soft light sprites flying out of the screen in time with the music.
//
// Each star is born on the view axis at a random depth, drifts towards the viewer at 0.5 units
// per second and sideways at its own speed (times starSpeed), and is reborn when it comes nearer
// than z = -0.5 or leaves |x|, |y| <= 2.5. Positions are computed from the soundtrack time since
// the star's birth, never integrated, so frame-rate changes do not change the paths. Drawn
// additively without depth testing, farthest star first, with the picture in texture slot 34.
//
// Writes the global `starField` (state/show_state.h; its stars get their first births, at time 0,
// on its first draw, from showRandom, which the shell seeds with showSeed) and
// reads `starSpeed` (set by the tunnel scene). The jitter of the timeline draws from the same
// generator.
// drawStarField needs the GL context with the modelview matrix mode, the scene's perspective
// projection and 2D texturing on; it leaves the depth test on and additive blending on.
// Main thread only. Units: eye-space units, seconds of soundtrack time.
#pragma once

#include "state/show_state.h"

constexpr int starTextureSlot = 34;     // "licht.jpg"
constexpr float starDepthSpeed = 0.5f;  // units per second towards the viewer
constexpr float starBoxHalfWidth = 2.5f;
constexpr float starNearestDepth = -0.5f;
constexpr float starHalfSize = 0.4f;
constexpr float starTrimDepth = 2.5f;    // nearer stars are drawn over their visible part only

#include <vector>


// Seeds showRandom and gives every star its first birth: repeatable stars (tests).
void seedStarField(StarField& field, unsigned seed);
// Every star's first birth at time 0, from showRandom as it stands. drawStarField does this
// itself for a field without stars.
void birthStarField(StarField& field);
// A new birth at soundtrack time now (seconds): new speeds and depth from showRandom, at the eye.
void respawnStar(Star& star, float now);
// Places the star for its age; with respawn set, a star outside the box is reborn at once (at
// time now) and sits at the eye with opacity 0 until its next update.
void updateStar(Star& star, float age, bool respawn, float now);
void drawStar(const Star& star);
// Quicksort of depthKey[lo..hi] (inclusive), ascending, moving order with the keys.
void sortStarsByDepth(StarField& field, int lo, int hi);
// One quad of half-height s and half-width s + w, texture row 0 along its lower edge.
void drawCenteredQuad(float s, float w);
// The same quad with the drawing limited to the part that shows the texture rectangle r
// (nothing drawn when r is empty).
struct TexRect;
void drawCenteredQuadPart(float s, float w, const TexRect& r);

// Moves and draws every star once, at soundtrack time now in seconds (the show passes the
// stream's position, streamTimeMs).
void drawStarFieldAt(StarField& field, bool respawn, float now);
