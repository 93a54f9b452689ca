// The running show: start-up state, loading bar, keyboard commands and frame statistics.
//
// Globals written here: overlayEnabled (key C), showStatistics (key 1), nextSceneIndex (key R),
// loadingStep, demoEndTime. sceneChangeTimes / sceneChangeCount are filled by the timing script
// parser and read by key R. Main thread only. Times are seconds unless named ...Ms.
#pragma once

constexpr int sceneChangeCapacity = 30;

extern bool overlayEnabled;                            // true; key C toggles it
extern bool showStatistics;                            // key 1 sets it; never cleared
extern float sceneChangeTimes[sceneChangeCapacity];    // scene-change times in script order
extern int sceneChangeCount;                           // entries the timing script recorded
extern int nextSceneIndex;                             // 1: the first R press seeks to entry 1
extern int loadingStep;
extern float demoEndTime;

// Draws one step of the loading bar and presents it.
void drawLoadingBar();

// The one-shot latches that turn a held key into a single action.
struct KeyLatches {
    bool c = false;
    bool r = false;
};
// Keys C, R and 1, applied once per frame-loop pass from the keys table.
void handleShowKeys(KeyLatches& latches);
// Seek target of the next R press in ms ((whole seconds) x 1000 - 100), advancing
// nextSceneIndex; -1 (and no advance) once the recorded scene changes are used up.
int takeNextSceneSeek();

// The program's build time, as "Sat Apr 14 18:10:52 2001".
const char* buildStamp();
// "compiled: %s \n%i frames \n%f time \nfps:%f" into out.
void formatStatistics(char* out, int size, const char* stamp, int frames, float seconds);
