// The running show: start-up state, loading bar, keyboard commands and frame statistics.
//
// Globals written here: overlayEnabled (key C), showStatistics (key 1), nextSceneIndex (key R),
// loadingStep, demoEndTime. sceneChangeTimes / sceneChangeCount are filled by the timing script
// parser and read by key R. Main thread only. Times are seconds unless named ...Ms.
#pragma once

#include "state/show_state.h"

#include "platform/window.h"



// Draws one step of the loading bar and presents it.
void drawLoadingBar();

// The one-shot latches that turn a held key into a single action.
struct KeyLatches {
    bool c = false;
    bool r = false;
};
// Keys C, R and 1, applied once per frame-loop pass from the keys table.
void handleShowKeys(KeyLatches& latches);
// Applies one window event of the frame loop; false when the show ends (a quit request, or
// Escape going down). A key going down is acted on at once, before later events: when a frame
// is slow, a short tap brings its key-up along in the same batch of events, and the key would
// otherwise never be seen down.
bool handleShowEvent(const PlatformEvent& event, KeyLatches& latches);
// Seek target of the next R press in ms ((whole seconds) x 1000 - 100), advancing
// nextSceneIndex; -1 (and no advance) once the recorded scene changes are used up. A time
// whose target does not fit an int of ms, or that is not a number, also gives -1 but uses up
// its entry. The caller seeks only to targets of 0 or more.
int takeNextSceneSeek();

// The program's build time, as "Sat Apr 14 18:10:52 2001".
const char* buildStamp();
// "compiled: %s \n%i frames \n%f time \nfps:%f" into out.
void formatStatistics(char* out, int size, const char* stamp, int frames, float seconds);
