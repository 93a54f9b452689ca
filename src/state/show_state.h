// The show-wide values, in one place. Every module above reads and writes them here; each is
// listed with the one module that writes it (or the few, where a recipe changes what start-up
// set). resetShowState puts every value back to what it holds when the process starts, before
// the command line and the asset stage; rewindShowState puts back only what playing changes, so
// that the show can be played again from 0 with the same settings and the same loaded script.
// Main thread only. Times in seconds unless named ...Ms.
#pragma once

#include "state/show_random.h"
#include "state/show_types.h"

// [clock]
extern float demoTime;     // the music's position; written once per frame by updateDemoTime
extern unsigned showSeed;  // seed of showRandom; written by the shell at start-up (the clock, or
                           // --seed in a capture)
extern ShowRandom showRandom; // the star field's births and the jitter draw from it

// [display] written by the shell's window code
extern int screenWidth;            // chosen resolution, default 640 x 480
extern int screenHeight;
extern int colourBits;             // 32, never changed
extern bool fullscreen;            // cleared when the user accepts the windowed fallback
extern bool windowActive;          // false while minimised: no frames are drawn
extern bool keys[256];             // by virtual-key code; true between key-down and key-up
extern float light1Position[4];    // (0, -0.01, 0.01, 0): a direction; recipe 7 moves it
extern float fogColour[4];         // (1, 1, 1, 0.1)

// [sequence]
constexpr int sceneChangeCapacity = 30;
extern int sceneNumber;                                // the timeline pass (changescene events)
extern bool overlayEnabled;                            // true; the shell's key C toggles it
extern bool showStatistics;                            // key 1 sets it; never cleared
extern float sceneChangeTimes[sceneChangeCapacity];    // the timing script parser, in script order
extern int sceneChangeCount;                           // the parser: entries it recorded
extern int nextSceneIndex;                             // the shell's key R; 1 at start
extern int loadingStep;                                // the shell's loading bar
extern float demoEndTime;                              // the shell, when the frame loop ends

// [timeline] the parser fills the table; the timeline pass plays it and drives the values below
extern Timeline timeline;
extern Timeline timelineAtStart; // the table as the parser left it, before any pass; the asset stage
extern float starMove[3]; // 0.0, 0.2, 0.3 until starmove events drive them
extern float dotSize;     // 0.0 until dotsize events drive it

// [stars]
extern StarField starField; // the star field module
extern float starSpeed;     // multiplier of the sideways speeds, 1.0 at start; the tunnel recipe

// [drawing] texture-coordinate offsets, written by the recipes before they draw
extern float texScrollU;
extern float texScrollV;
// Frames the rebuild plays that no later frame shows: every state call runs as in a drawn frame,
// but no geometry is sent (meshes, pictures, layers, stars, glow sprites, the lathe). The
// rebuild sets and clears it; false otherwise.
extern bool drawingUnseen;

// [recipes] state the scene recipes keep from frame to frame
extern bool tunnelProjectionSet; // the tunnel has installed its projection (once per run)
extern bool eyeResetPending;     // the tunnel's one-time eye reset is still to come
extern Point3 wobbleProfile[wobbleArraySize]; // wobble lathe: ring at the start of the current row
extern Point3 wobbleRing[wobbleArraySize];    // ring at the end of the current row
extern Point3 wobbleStart[wobbleArraySize];   // this frame's unturned profile

// Every value above back to its start value; showRandom seeded with showSeed.
void resetShowState();

// Back to the moment the first frame starts, keeping the settings (display, overlay switch,
// statistics, seed) and what the asset stage loaded (scene-change times, the timeline as
// timelineAtStart holds it): the clock, the scene number and every value the timeline pass and
// the recipes move on; showRandom seeded with showSeed.
void rewindShowState();

// Everything playing moves on, as one value: what rewindShowState puts back, but the R key's
// place (nextSceneIndex). A checkpoint of the show keeps one; putting it back makes the state
// what it was when it was taken.
struct PlayedValues {
    float demoTime = 0;
    ShowRandom random;
    float light1Position[4] = {};
    int sceneNumber = 0;
    Timeline timeline;
    float starMove[3] = {};
    float dotSize = 0;
    StarField starField;
    float starSpeed = 1;
    float texScrollU = 0, texScrollV = 0;
    bool tunnelProjectionSet = false;
    bool eyeResetPending = true;
    Point3 wobbleProfile[wobbleArraySize];
    Point3 wobbleRing[wobbleArraySize];
    Point3 wobbleStart[wobbleArraySize];
};
PlayedValues takePlayedValues();
void putPlayedValues(const PlayedValues& values);
