// The rehearsal's panel (time, scene, drawn frames per second, the overlay switch, a timeline
// strip of the scenes and picture displays that seeks where it is clicked, the problems of the
// last reload) and the held frame of a pause. Main thread, GL context current.
#pragma once

// Draws the panel over the frame; a click on the strip asks for a jump there.
void drawPanel();
// Counts one frame of the show drawn (held frames of a pause are not counted).
void countDrawnFrame();

// Keeps the picture in the colour buffer as the pause's held frame (before the panel is drawn).
void holdFrame();
// Draws the held frame into the colour buffer.
void drawHeldFrame();

// "mm:ss.cc" of a time in seconds (negative times read as 0).
void formatClock(char* out, int size, double seconds);
