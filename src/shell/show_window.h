// The display window, the start dialog and the GL state every scene starts from.
//
// Owns the window globals below. createWindow opens the window (full-screen with a display
// mode change by default, windowed when the user accepts the fallback), makes its GL context
// current and sets the initial GL state; destroyWindow tears it down and gives the desktop its
// display mode back. handleWindowEvent is the window procedure: it feeds keys and
// windowActive, resizes the view, and lets go of every key after a modal box had the keyboard
// (the box took their key-ups). Main thread only.
#pragma once

#include "state/show_state.h"

#include "platform/window.h"


// The start dialog: 1 to start (screenWidth/screenHeight set), 0 cancelled, -1 not shown.
int runStartDialog();
bool createWindow(const char* title, int width, int height, int bits, bool fullscreenFlag);
void destroyWindow();
// Applies one window event; returns false for the quit request.
bool handleWindowEvent(const PlatformEvent& event);
void resizeView(int width, int height);
bool initGlState();
