/*
 * Defines the show-wide values and puts them back to one of three conditions: process start, just
 * before the first frame, or a captured PlayedValues. resetShowState restores the settings,
 * empties timelineAtStart and then calls rewindShowState, which refills timeline from that copy
 * and reseeds showRandom. takePlayedValues and putPlayedValues mirror each other, copying the same
 * members out and back. They leave out the settings, the scene-change times and nextSceneIndex, so
 * restoring a checkpoint does not touch those.
 */
#include "state/show_state.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

float demoTime = 0;
// Whole seconds on common systems, so two starts within the same second share a seed.
unsigned showSeed = unsigned(std::time(nullptr));
// All zeros until seedShowRandom runs, and sums of zeros stay zero, so it must be seeded before
// the first draw.
ShowRandom showRandom;

int screenWidth = 640;
int screenHeight = 480;
int colourBits = 32;
bool fullscreen = true;
bool windowActive = true;
bool keys[256] = {};
float light1Position[4] = {0.0f, -0.01f, 0.01f, 0.0f};
float fogColour[4] = {1.0f, 1.0f, 1.0f, 0.1f};

int sceneNumber = 0;
bool overlayEnabled = true;
bool showStatistics = false;
float sceneChangeTimes[sceneChangeCapacity] = {};
int sceneChangeCount = 0;
int nextSceneIndex = 1;
int loadingStep = 0;
float demoEndTime = 0;

Timeline timeline;
Timeline timelineAtStart;
float starMove[3] = {0.0f, 0.2f, 0.3f};
float dotSize = 0.0f;

StarField starField;
float starSpeed = 1.0f;

float texScrollU = 0;
float texScrollV = 0;
bool drawingUnseen = false;

bool tunnelProjectionSet = false;
bool eyeResetPending = true;
Point3 wobbleProfile[wobbleArraySize];
Point3 wobbleRing[wobbleArraySize];
Point3 wobbleStart[wobbleArraySize];

void resetShowState()
{
    // These start values repeat the initialisers above; change both together.
    screenWidth = 640;
    screenHeight = 480;
    colourBits = 32;
    fullscreen = true;
    windowActive = true;
    std::fill(std::begin(keys), std::end(keys), false);
    const float fog[4] = {1.0f, 1.0f, 1.0f, 0.1f};
    std::copy(std::begin(fog), std::end(fog), fogColour);

    overlayEnabled = true;
    showStatistics = false;
    std::fill(std::begin(sceneChangeTimes), std::end(sceneChangeTimes), 0.0f);
    sceneChangeCount = 0;
    loadingStep = 0;
    demoEndTime = 0;
    // Must be emptied before rewindShowState copies it into timeline, or the old script would come
    // back.
    timelineAtStart = Timeline{};

    rewindShowState(); // the values playing moves on, the timeline emptied with its start copy
}

void rewindShowState()
{
    demoTime = 0;
    // Restarts the sequence from showSeed, so a replay with the same seed draws the same numbers.
    seedShowRandom(showRandom, showSeed);
    const float light[4] = {0.0f, -0.01f, 0.01f, 0.0f};
    std::copy(std::begin(light), std::end(light), light1Position);

    sceneNumber = 0;
    nextSceneIndex = 1;

    timeline = timelineAtStart;
    starMove[0] = 0.0f;
    starMove[1] = 0.2f;
    starMove[2] = 0.3f;
    dotSize = 0.0f;

    starField = StarField{};
    starSpeed = 1.0f;

    texScrollU = 0;
    texScrollV = 0;

    tunnelProjectionSet = false;
    eyeResetPending = true;
    std::fill(std::begin(wobbleProfile), std::end(wobbleProfile), Point3{});
    std::fill(std::begin(wobbleRing), std::end(wobbleRing), Point3{});
    std::fill(std::begin(wobbleStart), std::end(wobbleStart), Point3{});
}

// A new value that playing changes needs a member in PlayedValues and a line here, in
// putPlayedValues and in rewindShowState; otherwise it keeps its later value after a restore.
PlayedValues takePlayedValues()
{
    PlayedValues v;
    v.demoTime = demoTime;
    // Copies the ring and its position together, so draws after a restore repeat those that
    // followed the capture.
    v.random = showRandom;
    std::copy(std::begin(light1Position), std::end(light1Position), v.light1Position);
    v.sceneNumber = sceneNumber;
    v.timeline = timeline;
    std::copy(std::begin(starMove), std::end(starMove), v.starMove);
    v.dotSize = dotSize;
    v.starField = starField;
    v.starSpeed = starSpeed;
    v.texScrollU = texScrollU;
    v.texScrollV = texScrollV;
    v.tunnelProjectionSet = tunnelProjectionSet;
    v.eyeResetPending = eyeResetPending;
    std::copy(std::begin(wobbleProfile), std::end(wobbleProfile), v.wobbleProfile);
    std::copy(std::begin(wobbleRing), std::end(wobbleRing), v.wobbleRing);
    std::copy(std::begin(wobbleStart), std::end(wobbleStart), v.wobbleStart);
    return v;
}

void putPlayedValues(const PlayedValues& v)
{
    demoTime = v.demoTime;
    showRandom = v.random;
    std::copy(std::begin(v.light1Position), std::end(v.light1Position), light1Position);
    sceneNumber = v.sceneNumber;
    timeline = v.timeline;
    std::copy(std::begin(v.starMove), std::end(v.starMove), starMove);
    dotSize = v.dotSize;
    starField = v.starField;
    starSpeed = v.starSpeed;
    texScrollU = v.texScrollU;
    texScrollV = v.texScrollV;
    tunnelProjectionSet = v.tunnelProjectionSet;
    eyeResetPending = v.eyeResetPending;
    std::copy(std::begin(v.wobbleProfile), std::end(v.wobbleProfile), wobbleProfile);
    std::copy(std::begin(v.wobbleRing), std::end(v.wobbleRing), wobbleRing);
    std::copy(std::begin(v.wobbleStart), std::end(v.wobbleStart), wobbleStart);
}
