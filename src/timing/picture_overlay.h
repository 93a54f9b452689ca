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

// Values of PictureObject::mode. Any other value draws like `blend`.
struct PictureMode {
    static constexpr int blend = 0;    // source alpha, one minus source alpha
    static constexpr int multiply = 1; // destination colour, zero: darkens, ignores alpha
    static constexpr int add = 2;      // source alpha, one; then one, one with the black slot
    static constexpr int masked = 3;   // like multiply; then one, one with secondSlot + i
};

constexpr int addSecondPassSlot = 54; // "black256.jpg": the second pass of `add` pictures
constexpr int blurPassCount = 6;
constexpr float blurWidening = 0.004f; // per pass, on both sides, horizontally only

struct PictureObject {
    int textureSlot = 39;  // slot of tile 0 (the default object shows slots 39 and 40)
    int mode = PictureMode::blend;
    float x = 0.0f;        // centre of tile 0, eye coordinates at depth -1
    float y = 0.0f;
    float baseX = 0.0f;    // position given by +picpos; moves and jitter start from it
    float baseY = 0.0f;
    float alpha = 1.0f;    // opacity of the first pass (modes blend and add only)
    float size = 0.3f;     // half-size of one tile quad
    float rotation = 0.0f; // degrees about the view axis, each tile about its own centre
    int secondSlot = 0;    // `masked`: slot of tile 0 of the added picture
    float blurOffset = 0.0f; // working value: widening of the pass being drawn
    float lowEdge = 0.0f;    // working value: lower edge (-size) of the pass being drawn
    float blurStep = 0.0f;   // opacity lost per blur pass
    int tilesX = 2;
    int tilesY = 1;
    bool blurOn = false;
};

// Draws one picture: clears the depth buffer, enables blending, then one pass (or six blur
// passes) over all its tiles.
void drawPicture(PictureObject& picture);

// One pass over all tiles with the current colour and the picture's working fields. Tiles whose
// slot lies outside the texture table are left out.
void drawPictureTiles(PictureObject& picture);
