#include "state/show_state.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

float demoTime = 0;
unsigned showSeed = unsigned(std::time(nullptr));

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

bool tunnelProjectionSet = false;
bool eyeResetPending = true;
Point3 wobbleProfile[wobbleArraySize];
Point3 wobbleRing[wobbleArraySize];
Point3 wobbleStart[wobbleArraySize];

void resetShowState()
{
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
    timelineAtStart = Timeline{};

    rewindShowState(); // the values playing moves on, the timeline emptied with its start copy
}

void rewindShowState()
{
    demoTime = 0;
    std::srand(showSeed);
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
