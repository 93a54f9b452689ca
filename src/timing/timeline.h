// Timeline: the timing script in memory and its per-frame evaluation.
//
// A table of timed events in file order and a table of picture objects. The timing script
// parser (timing/timing_script.h) fills the global `timeline` once at start-up; after that the
// scene director calls drawPictureOverlay once per frame, as its last step and only while the
// overlay is enabled. That pass applies every open event at demoTime, draws the pictures whose
// display events are open (timing/picture_overlay.h) and closes events whose time has passed.
// It is the only writer of sceneNumber, starMove and dotSize, so the whole show's scene
// sequence hangs on it. Events close once and never reopen: the timeline plays forward only.
//
// Globals written: timeline (by the parser), sceneNumber, starMove, dotSize, the picture
// objects' fields. Main thread only. Times in seconds of demoTime; rotations in degrees.
#pragma once

#include "timing/picture_overlay.h"

#include <vector>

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

extern Timeline timeline;
extern float starMove[3]; // 0.0, 0.2, 0.3 until starmove events drive them
extern float dotSize;     // 0.0 until dotsize events drive it

// Sets eventCapacity = n (negative counts as 0) and allocates n default events; empties the table.
void allocateEvents(Timeline& tl, int n);
// Each fills the next event record and counts it; false (nothing stored) when the table is full.
bool addSceneChange(Timeline& tl, int kind, float start, int value);
bool addDisplay(Timeline& tl, int kind, int picture, float start, float end);
bool addRamp(Timeline& tl, int kind, int index, float start, float end, float from, float to);

// The per-frame pass at time t, drawing through draw. Exposed so that tests and the fuzzer can
// run it without GL; the show uses drawPictureOverlay.
using PictureDrawer = void (*)(PictureObject& picture);
void runTimelinePass(Timeline& tl, float t, PictureDrawer draw);

// The per-frame pass at demoTime, drawing with drawPicture.
void drawPictureOverlay(Timeline& tl);
