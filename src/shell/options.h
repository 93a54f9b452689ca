// The show's command line.
#pragma once

#include <string>

struct ShowOptions {
    std::string dataDir;          // where demo.dat and the soundtrack are; "" = working directory
    int width = 0, height = 0;    // --resolution; 0 = ask with the start dialog
    bool windowed = false;
    bool batch = false;           // no dialog; message boxes become lines on standard error
    std::string rehearse;         // --rehearse DIR: play DIR's members in a window, with the panel
    std::string capture;          // --capture OUT: a directory of PNG frames or an .mp4 file
    double fps = 30;
    double from = 0, to = 240;    // seconds of the show to capture
    bool toGiven = false;         // --to given; else the capture ends with the show
    int quitAfterFrames = 0;      // --quit-after N: end after N drawn frames (measuring start-up)
    bool seedGiven = false;       // --seed N: the random seed of a capture (default captureSeed)
    unsigned seed = 0;
    int supersample = 1;          // --supersample N: a capture drawn at N times its size, scaled down
    double bpm = 0;               // --bpm N: the rehearsal's tempo (0: from the scene changes)
    bool verbose = false;         // --verbose: print each archive member read
    bool help = false, version = false;
};

// Bounds of the numbers on the command line: every number must be finite, and the frame
// counts they give fit an int with room to spare.
constexpr int maxCaptureSeconds = 86400; // --from and --to
constexpr int maxQuitAfterFrames = 1000000000;
// A capture's random seed unless --seed says otherwise: the same command gives the same frames.
// The live show seeds from the clock.
constexpr unsigned captureSeed = 1;

// Parses argv into options; false (with a message in *error) on a bad command line.
bool parseShowOptions(int argc, char** argv, ShowOptions* options, std::string* error);
const char* showUsage();
// Frames a capture of these options writes: (to - from) x fps, rounded.
int captureFrameCount(const ShowOptions& options);
