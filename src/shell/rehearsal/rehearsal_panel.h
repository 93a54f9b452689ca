// The rehearsal's panel below the picture (time, bar and beat, scene, drawn frames per second,
// speed, loop; a ruler with bar ticks, the scenes with their titles, the music's waveform and a
// row per picture object; markers for problems and bookmarks; the problems of the last reload),
// and the held frame of a pause. Main thread, GL context current.
#pragma once

// Draws the panel and acts on what the mouse did there (jumps, the loop, the go-to box).
void drawPanel();
// Counts one frame of the show drawn (held frames of a pause are not counted).
void countDrawnFrame();
// Starts measuring afresh (after a pause or a rebuild, whose time is not a frame's).
void restartFrameCount();

// Keeps the picture in the colour buffer as the pause's held frame (before the panel is drawn).
void holdFrame();
// Draws the held frame into the colour buffer.
void drawHeldFrame();

// "mm:ss.cc" of a time in seconds (negative times read as 0).
void formatClock(char* out, int size, double seconds);
