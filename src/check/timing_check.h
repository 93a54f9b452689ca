// The timing script checked line by line, as the show reads it: exact keywords, every value
// present and a number, times within the show, scene numbers the running order has, pictures
// that exist, creation lines numbered as the show numbers them, positions on screen, and every
// line the show reads only in part (the values it does not reach are those of an earlier line,
// which the show keeps doing: stored scripts rely on it).
#pragma once

#include "check/finding.h"
#include "check/picture_check.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// What the rest of a show check tells the timing check.
struct TimingContext {
    double showSeconds = 0; // the soundtrack's length; 0 when unknown (the last event ends the show)
    // Looks up a picture the script names: false when the show has no such file; `size` is 0 x 0
    // when it does not decode. Null: pictures are not looked at.
    std::function<bool(const std::string& name, PictureSize& size)> picture;
    std::string pictureSource; // where pictures are looked for, for the messages ("the folder myshow")
};

// What the timing check learnt, for the checks of the scenes and pictures.
struct TimingFacts {
    struct ScriptPicture {
        std::string name;
        int line = 0;        // its creation line
        double seconds = -1; // first display of its object
    };
    std::vector<ScriptPicture> pictures;           // in creation order, each name once
    std::vector<std::pair<int, double>> sceneStarts; // scene number and start time, in script order
    // What the rehearsal's panel tells of the script: each object's pictures by object number
    // (creation order; 0 the show's default picture), and the line of every picdisplay.
    std::vector<std::string> objectPictures;
    struct ScriptDisplay {
        int object = 0;
        double start = 0;
        int line = 0;
    };
    std::vector<ScriptDisplay> displays;
};

// The line of the picdisplay of `object` starting at `start` (0 when none matches).
int displayLine(const TimingFacts& facts, int object, double start);

// Checks the script `shown` (the file as the user named it) held in `size` bytes at `text`.
void checkTimingScript(const std::string& shown, const char* text, size_t size, const TimingContext& context,
                       Findings& out, TimingFacts* facts = nullptr);
