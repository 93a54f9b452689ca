// What the window layer shares with the rehearsal panel inside the platform layer.
#pragma once

#include <SDL2/SDL.h>

SDL_Window* showSdlWindow();     // null before the window exists
SDL_GLContext showGlContext();

// Hands an event to the panel (the mouse); the show gets it too.
void panelTakeEvent(const SDL_Event& event);
// True while the shell reads typed text for the panel (Escape then cancels the typing).
bool panelHasKeyboard();
