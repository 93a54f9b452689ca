/*
 * Scans the script text once, line by line, into two lists: pictures, numbered by position, and
 * displays, each with its line number counted from 1. displayLine then searches the displays by
 * object and start time.
 */
#include "shell/rehearsal/rehearsal_script_index.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

static std::string trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

ScriptIndex indexScript(const std::string& text)
{
    ScriptIndex index;
    // Fills entry 0 first, so the first "+" line becomes object 1; the N written there is not
    // used.
    index.objectPictures.push_back("the default picture");
    std::istringstream in(text);
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        const std::string line = trimmed(raw);
        if (line.rfind("+", 0) == 0) {
            // "+createobject N : a.jpg", "+createmaskedobject N : mask.jpg / a.jpg", "+copyobject N : M"
            const size_t colon = line.find(':');
            index.objectPictures.push_back(colon == std::string::npos ? line : trimmed(line.substr(colon + 1)));
            continue;
        }
        int object = 0;
        float start = 0;
        if (std::sscanf(line.c_str(), "picdisplay %d : %f", &object, &start) == 2)
            index.displays.push_back({object, start, number});
    }
    return index;
}

int displayLine(const ScriptIndex& index, int object, float start)
{
    for (const ScriptIndex::Display& d : index.displays)
        if (d.object == object && std::fabs(d.start - start) < 1e-3f) return d.line;
    return 0;
}
