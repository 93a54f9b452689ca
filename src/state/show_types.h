// The plain records of the show's long-lived state: the timeline of the timing script with its
// picture objects, the star field, and the small geometry type they and the scenes share.
// Functions that work on them live with their modules (timing/, scene/); the globals of these
// types are in state/show_state.h.
#pragma once

#include <vector>

struct Point3 {
    float x = 0, y = 0, z = 0;
};

// Values of PictureObject::mode. Any other value draws like `blend`.
struct PictureMode {
    static constexpr int blend = 0;    // source alpha, one minus source alpha
    static constexpr int multiply = 1; // destination colour, zero: darkens, ignores alpha
    static constexpr int add = 2;      // source alpha, one; then one, one with the black slot
    static constexpr int masked = 3;   // like multiply; then one, one with secondSlot + i
};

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

// Event kinds, one per script command.
struct EventKind {
    static constexpr int display = 1;        // picdisplay: draw the picture while open
    static constexpr int size = 2;           // picsize
    static constexpr int alpha = 3;          // picalpha
    static constexpr int sceneChange = 4;    // changescene: value is the scene number
    static constexpr int rotation = 5;       // picrota
    static constexpr int blur = 6;           // picblur
    static constexpr int moveX = 7;          // picmovex: moves left as it grows
    static constexpr int moveY = 8;          // picmovey: moves up as it grows
    static constexpr int jitter = 9;         // picwackel: from = interval, to = divisor
    static constexpr int starMove = 10;      // starmove: value indexes starMove
    static constexpr int dotSize = 11;       // dotsize
    static constexpr int cameraSwingX = 12;  // cameraschwingx: stored, drives nothing
};

struct TimelineEvent {
    bool done = false;     // closed: skipped for the rest of the run
    float start = 0.0f;
    float end = 0.0f;      // not set for scene changes
    int value = 0;         // scene number, or the index given on the line
    int kind = 0;
    float nextTime = 0.0f; // jitter: time of the next jump
    int picture = 0;       // index into Timeline::objects (not set for scene changes)
    float from = 0.0f;     // ramp start value; jitter: jump interval in seconds
    float to = 0.0f;       // ramp end value; jitter: jump divisor
};

struct Timeline {
    int cursor = 0;          // event under evaluation, during the pass only
    int eventCapacity = 0;   // event records allocated (event lines counted in the script)
    int eventCount = 0;      // events stored, never more than eventCapacity
    int objectLineCount = 0; // "+" lines counted in the script; objects has one more entry
    int lastTilesX = 0;      // tile counts of the picture loaded last
    int lastTilesY = 0;
    std::vector<TimelineEvent> events;
    std::vector<PictureObject> objects;
};

struct Star {
    float x = 0.0f, y = 0.0f, z = 0.0f; // eye coordinates; the viewer looks down -z
    float startZ = 0.0f;                // depth at birth, -5 to 84; born at (0, 0, startZ)
    float birthTime = 0.0f;             // soundtrack time of the last birth, seconds
    float vx = 0.0f, vy = 0.0f;         // sideways speeds, units per second before starSpeed
};

constexpr int starFieldSize = 90;
constexpr int starSortCapacity = 500;

// No stars until their first births (seedStarField, or the first drawStarField), which draw
// from showRandom.
struct StarField {
    int count = starFieldSize;
    std::vector<Star> stars;
    int order[starSortCapacity] = {};        // drawing order: indexes into stars
    float depthKey[starSortCapacity] = {};   // sort keys matching order
};

constexpr int wobbleArraySize = 50;

