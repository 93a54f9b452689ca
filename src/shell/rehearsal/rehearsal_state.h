// The rehearsal's own state: what the person rehearsing sees and has asked for, beside the show
// state the frames move on. One global, `rehearsal`, written by the rehearsal's files only.
// Main thread only; times in seconds of the music.
#pragma once

#include "check/timing_check.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

using RehearsalClock = std::chrono::steady_clock;

// The rehearsal's frames lie on the grid of a capture at this rate, so that the state each one
// leaves is a capture's, and every checkpoint kept on the way is one a capture could use.
constexpr double rehearsalFps = 30;

// A regular file of the folder as last seen.
struct FileStamp {
    long long modifiedNs = 0;
    long long size = 0;
    bool operator==(const FileStamp&) const = default;
};

// One problem as listed in the panel: "FILE:LINE: text", and the show time it concerns (a click
// on it goes there; negative when it concerns no time).
struct Problem {
    std::string text;
    double seconds = -1;
};

struct Rehearsal {
    bool panelShown = true;
    bool reportPending = true; // print the time and scene after the next frame drawn
    // The grid frame the state stands at: frames 0 .. nextFrame-1 have been played.
    long long nextFrame = 0;
    // Jumps asked for since the last one was made fold into one target (-1: none waiting).
    double seekTarget = -1;
    // A pause holds the last frame drawn: later passes draw these pixels instead of a new frame.
    std::vector<unsigned char> heldPixels;
    int heldWidth = 0, heldHeight = 0;
    bool heldValid = false;
    // The picture in the colour buffer is a capture's: false after frames of a recipe drawing
    // over the one before were played unseen to keep up with the music, until a frame clears it.
    bool pictureExact = true;
    // Problems since the last reload, as shown in the panel.
    std::vector<Problem> messages;
    // The folder as the person named it ("myshow"), for the paths printed on standard error.
    std::string folder;
    // What the panel tells of the playing script (its object's pictures, its displays' lines):
    // the script as last taken, not as last saved.
    TimingFacts script;
    // The folder's files as last taken (or found unchanged), by name.
    std::map<std::string, FileStamp> files;
    bool folderListed = true; // false once the folder could not be listed (said once)
    RehearsalClock::time_point lastPoll;
    // Drawn frames per second, over the last whole second of drawing (pauses not counted).
    RehearsalClock::time_point fpsStart;
    int fpsFrames = 0;
    double fps = 0, frameMs = 0;

    // Where the show's picture lies in the window: its own size at the top left, the panel below.
    int pictureWidth = 0, pictureHeight = 0;
    // The loop: from A to B, played again and again with the music while loopOn.
    double loopA = -1, loopB = -1;
    bool loopOn = false;
    // Playback speed. Below 1 the music is muted (held) and the rehearsal moves its position on
    // by the wall clock times the speed.
    double speed = 1;
    bool slowHeld = false;              // paused at a slow speed
    int slowAnchorMs = 0, slowLastMs = -1;
    RehearsalClock::time_point slowAnchor;
    std::vector<double> bookmarks;      // in time order
    bool gotoOpen = false;              // the go-to box takes the keys
    std::string gotoText;
    // The ruler's grid: the tempo from --bpm, else from the script's scene changes.
    double bpmGiven = 0;
    double beatSeconds = 0.5;
    int beatsPerBar = 4;
    // What the person was last told (shown a few seconds in the panel).
    std::string status;
    RehearsalClock::time_point statusAt;
    // The last drawn frame's clock, for the frame time.
    RehearsalClock::time_point lastDrawn;
    // The mouse over the picture (picture pixels; negative: elsewhere).
    float pictureMouseX = -1, pictureMouseY = -1;
};

extern Rehearsal rehearsal;

// The music's position now.
double musicTime();
