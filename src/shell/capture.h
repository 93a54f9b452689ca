// Frame capture: the frames the show draws, read back and written as PNG files or piped into
// ffmpeg for an H.264 video with the soundtrack muxed in. Main thread only.
#pragma once

#include <string>

// Opens the output: OUT ending in ".mp4" starts ffmpeg (the soundtrack file, when given, is
// muxed in from second `from`); anything else is a directory for frame-NNNNNN.png. The video
// is written to a temporary file beside OUT and takes OUT's name only when it is complete, so
// a failed or interrupted capture leaves an earlier OUT as it was.
bool openCapture(const std::string& out, int width, int height, double fps, double from, double seconds,
                 const std::string& soundtrack);
// Why the last openCapture failed ("" after one that did not).
const std::string& captureOpenProblem();
// Reads the back buffer and writes it as the next frame.
bool captureFrame();
// Finishes the output; false when ffmpeg failed or the video could not take its name.
bool closeCapture();
// Gives up the output: stops ffmpeg, waits for it and removes the unfinished video. Harmless
// when nothing is open.
void abortCapture();
