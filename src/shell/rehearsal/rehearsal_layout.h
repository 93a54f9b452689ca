// The rehearsal window's layout: the show's picture at its own size in the top-left corner and
// the panel below it, so that the panel never covers the picture. Main thread, GL context current.
#pragma once

// Height of the panel below the picture, in pixels.
constexpr int rehearsalPanelHeight = 300;

// The picture size a rehearsal opens with when none is asked for: the largest of 1024x768,
// 800x600 and 640x480 whose window (with the panel) fits the desktop.
void chooseRehearsalSize(int desktopWidth, int desktopHeight, int* width, int* height);
// The picture size F2 (direction 1) or Shift+F2 (-1) switches to from *width x *height: the next
// of 640x480, 800x600, 1024x768, 1280x720, 1280x960 and 1920x1080 whose window fits the desktop,
// round the list.
void nextRehearsalSize(int direction, int desktopWidth, int desktopHeight, int* width, int* height);

// Sizes the window for the picture, with the panel below it when the panel is shown.
void layOutWindow();
// Puts the show's viewport over the picture's place after the window changed size.
void placePicture();
// Switches to the next (or previous) picture size of the rehearsal's list, without restarting:
// the checkpoints hold pictures of the old size, so they go, and the moment is rebuilt.
void switchResolution(int direction);
