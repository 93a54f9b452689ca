// What the window layer shares with the rehearsal panel inside the platform layer.
#pragma once

#include <SDL2/SDL.h>

SDL_Window* showSdlWindow();     // null before the window exists
SDL_GLContext showGlContext();

// Hands an event to the panel. True when the panel takes it for itself (a key typed into one of
// its text boxes), so the show never sees it.
bool panelTakesEvent(const SDL_Event& event);
// True while a text box of the panel has the keyboard.
bool panelHasKeyboard();
