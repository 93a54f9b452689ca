// The display window, its GL context, the desktop display mode, input events and the start
// dialog, over SDL2 (and Dear ImGui for the dialog). The shell builds the show's window
// behaviour on these few calls; nothing else in the show touches SDL. Main thread only.
//
// Keys are reported as Windows virtual-key codes (Escape 27, Enter 13, digits '0'..'9',
// letters 'A'..'Z', F1..F12 112..123, arrows 37..40, ...), so key tables indexed by them keep
// their meaning. Keys pressed together with Alt, and F10, are system keys and never reported.
#pragma once

enum PlatformEventKind {
    EventNone,
    EventQuit,       // the close box (or the session asking the program to end)
    EventKeyDown,    // key: virtual-key code
    EventKeyUp,      // key: virtual-key code
    EventMinimised,
    EventRestored,
    EventResized,    // width, height: the new client size
    EventKeysLost,   // a modal window had the keyboard: keys held before may have been let go
};

struct PlatformEvent {
    PlatformEventKind kind = EventNone;
    int key = 0;
    int width = 0;
    int height = 0;
};

// Renders into an off-screen surface instead of a display (capture runs): call before
// platformInitVideo.
void platformUseOffscreenVideo();
// Starts the video subsystem; false when there is no display at all.
bool platformInitVideo();
// True when the display offers a full-screen mode of exactly width x height.
bool platformDisplayHasMode(int width, int height, int colourBits);

// Creates the window at the top-left corner with a client area of width x height (a window
// manager's frame comes on top of that) and the pixel format the show asks for (colourBits
// colour, 16-bit depth, double buffer). Full-screen windows switch the display to that mode.
bool platformCreateWindow(const char* title, int width, int height, int colourBits, bool fullscreen);
bool platformCreateContext();
bool platformMakeCurrent();
// True when the context got a depth buffer of at least 16 bits and double buffering.
bool platformPixelFormatOk();
void platformShowWindow();
bool platformReleaseContext();   // makes no context current
bool platformDeleteContext();
bool platformDestroyWindow();
void platformRestoreDisplayMode();
void platformShowCursor(bool show);
// Keeps the screen saver and display power-saving off while the window exists.
void platformInhibitScreenSaver();

void platformSwapBuffers();
// Takes one waiting event off the queue without blocking; false when none is waiting.
bool platformPollEvent(PlatformEvent* event);
void platformSleepMs(int ms);
// Whether a request to end is waiting (the close box, SIGINT, SIGTERM, or, when escapeEnds,
// Escape going down), without taking any event off the queue: long work asks between steps.
bool platformStopPending(bool escapeEnds);

// The start dialog: resolution radio buttons and the start button. Returns 1 to start (and
// the chosen size in *width x *height), 0 when cancelled (Escape, the close box), -1 when the
// dialog could not be shown (then the sizes are left as they were).
int platformRunStartDialog(int* width, int* height);

// A modal message box with an OK or a Yes/No pair of buttons: 1 for OK or Yes, 0 for No,
// -1 when it could not be shown (no display). The box takes the keyboard while it is up, so the
// show's window misses the key-up events of that time: the next platformPollEvent reports
// EventKeysLost.
int platformShowMessageBox(const char* caption, const char* text, bool yesNo);

// The drawable size of the show's window in pixels.
void platformWindowSize(int* width, int* height);
// Asks for a new client size of the show's window (a window manager may give another).
void platformSetWindowSize(int width, int height);
// The size of the desktop the window opens on (0 x 0 when unknown).
void platformDesktopSize(int* width, int* height);
