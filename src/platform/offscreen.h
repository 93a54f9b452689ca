// Off-screen GL rendering: a hidden GL context of a given size, used by frame capture and by
// tests that render and read back pixels. With SDL_VIDEODRIVER=offscreen it needs no X server;
// Mesa's software renderer draws. Main thread only.
#pragma once

#include <vector>

// Creates (once) a hidden window with a 32-bit colour, 16-bit depth, double-buffered GL
// context of width x height and makes it current. A second call with another size resizes it.
bool openOffscreenContext(int width, int height);
void closeOffscreenContext();

// Reads the back buffer as RGB rows, top row first (as an image file stores them).
std::vector<unsigned char> readFrameRgb(int width, int height);

// Writes RGB rows (top row first) as an 8-bit PNG. False on any I/O failure.
bool writePng(const char* path, int width, int height, const unsigned char* rgb);
