#include "platform/sdl_shutdown.h"

#include "platform/audio.h"
#include "platform/exit.h"

#include <SDL2/SDL.h>

static void shutdownSdl()
{
    audioClose(); // waits for the audio thread to stop
    SDL_Quit();   // destroys what windows are left, restoring the desktop display mode
}

void registerSdlShutdown() { setExitShutdown(shutdownSdl); }
