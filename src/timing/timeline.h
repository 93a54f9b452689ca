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

#include "state/show_state.h"

#include "timing/picture_overlay.h"

#include <algorithm>
#include <span>
#include <vector>


// The events stored so far, in file order (never past the allocated records).
inline std::span<const TimelineEvent> storedEvents(const Timeline& tl)
{
    return std::span<const TimelineEvent>(tl.events).first(
        size_t(std::clamp(tl.eventCount, 0, int(tl.events.size()))));
}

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

// The scene number the scene changes at time 0 (or before) leave, taken in file order as the
// pass fires them; 0 when the script opens with none. A capture starts its first frame in it.
int sceneAtStart(const Timeline& tl);

// The per-frame pass at demoTime, drawing with drawPicture.
void drawPictureOverlay(Timeline& tl);
