// Frame capture: the frames the show draws, read back and written as PNG files or piped into
// ffmpeg for an H.264 video with the soundtrack muxed in. Main thread only.
#pragma once

#include <string>

// Opens the output: OUT ending in ".mp4" starts ffmpeg (the soundtrack file, when given, is
// muxed in from second `from`); anything else is a directory for frame-NNNNNN.png.
bool openCapture(const std::string& out, int width, int height, double fps, double from, double seconds,
                 const std::string& soundtrack);
// Reads the back buffer and writes it as the next frame.
bool captureFrame();
// Finishes the output; false when ffmpeg failed.
bool closeCapture();
