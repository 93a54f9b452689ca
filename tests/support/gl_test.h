// Helpers for tests that draw: an off-screen GL context and pixel read-back.
#pragma once

#include <vector>

// Makes an off-screen GL context of the given size current (skips the test on failure).
bool useTestContext(int width, int height);

struct Rgb {
    int r, g, b;
};
// Colour of one pixel of the back buffer; (x, y) counted from the top-left corner.
Rgb pixelAt(int x, int y);

// Saves the back buffer as a PNG under the test output directory (for looking at it) and
// returns the path.
const char* saveFrame(const char* name, int width, int height);
