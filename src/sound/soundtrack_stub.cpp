// Placeholder until the soundtrack player lands: a silent clock.
#include "sound/soundtrack.h"

#include "platform/message.h"

#include <SDL2/SDL.h>

#include <cstdio>

float demoTime = 0;
int soundtrackChannel = -1;
// A rate above 0 selects the stepped clock in positionMs; otherwise time is SDL's tick count since
// startTicks.
static double offlineFps = 0;
static double positionMs = 0;
static Uint32 startTicks = 0;

bool startSound() { return true; }
bool startSoundtrack()
{
    // Opened only to learn whether the file is there; nothing is read from it.
    FILE* f = std::fopen("vell-misty_orchards.mp3", "rb");
    if (!f) {
        showMessage("da musi was not found\n");
        return false;
    }
    std::fclose(f);
    startTicks = SDL_GetTicks();
    return true;
}
int streamTimeMs() { return offlineFps > 0 ? int(positionMs) : int(SDL_GetTicks() - startTicks); }
void updateDemoTime() { demoTime = float(streamTimeMs()) * 0.001f; }
void closeSoundtrack() {}
void seekSoundtrack(int ms) { positionMs = ms; }
const char* soundErrorText(int) { return "Unknown error"; }
int soundLastError() { return 0; }
void useOfflineClock(double fps, int startMs) { offlineFps = fps; positionMs = startMs; }
// The fraction is kept between steps: at 60 fps, two steps from 0 read 16 and then 33 ms.
// useOfflineClock must have set a nonzero rate first.
void advanceOfflineClock() { positionMs += 1000.0 / offlineFps; }
