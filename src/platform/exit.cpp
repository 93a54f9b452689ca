#include "platform/exit.h"

#include "platform/audio.h"

#include <SDL2/SDL.h>

#include <cstdlib>

static ExitCleanup registeredCleanup = nullptr;

void setExitCleanup(ExitCleanup cleanup) { registeredCleanup = cleanup; }

void exitProcess(int code)
{
    // Taken off before it runs: a cleanup step that ends the process itself does not loop.
    if (ExitCleanup cleanup = registeredCleanup) {
        registeredCleanup = nullptr;
        cleanup();
    }
    audioClose(); // waits for the audio thread to stop
    SDL_Quit();   // destroys what windows are left, restoring the desktop display mode
    std::exit(code);
}
