// What the panel tells about the playing script's lines: the line that made each display of a
// picture object and the pictures each object shows, read from the folder's timing.txt as last
// saved. Only for hover tips: the show's own parser decides what the script does.
#pragma once

#include <string>
#include <vector>

struct ScriptIndex {
    // Object number (creation order, 0 the show's default object) -> its pictures' names.
    std::vector<std::string> objectPictures;
    // One entry per picdisplay line: the object number written on it, its start and its line.
    struct Display {
        int object = 0;
        float start = 0;
        int line = 0;
    };
    std::vector<Display> displays;
};

ScriptIndex indexScript(const std::string& text);
// The line of the picdisplay of `object` starting at `start` (0 when none matches).
int displayLine(const ScriptIndex& index, int object, float start);
