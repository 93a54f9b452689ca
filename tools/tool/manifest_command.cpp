// rovoza-tool manifest: the show's running order as JSON on standard output, for the scripts
// and generators that need to know the show's files, recipes and their objects without
// restating them.
#include "commands.h"
#include "file_io.h"

#include "director/running_order.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The shortest plain decimal that reads back as the same float (or double): 70 rather than
// 7e+01; the exponent form only where no plain one of 17 digits will do.
std::string number(double value, bool asFloat)
{
    char text[40];
    // Tries more digits until the text reads back exactly. 70 with one digit prints as "7e+01" and
    // is passed over for its exponent; two digits give "70". A float 0.1 stops at "0.1", because
    // the comparison is made after narrowing to float; compared as a double it would need many
    // more digits.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        const double back = std::strtod(text, nullptr);
        if ((asFloat ? float(back) == float(value) : back == value) && !std::strchr(text, 'e')) return text;
    }
    // Reached by values such as 1e20, which print with an exponent at each precision tried. 17
    // digits are enough for any finite double to read back unchanged.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Names in the table are plain ASCII; quotes and backslashes are escaped all the same.
std::string quoted(const char* text)
{
    // The text is read at once, so a null name must be skipped by the caller, as the recipe loops
    // do. A name a"b comes out as "a\"b".
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\') out += '\\';
        out += *c;
    }
    return out + "\"";
}

// Values other than the two listed become "none". The results need no escaping, so the caller puts
// plain quotes around them.
const char* resetName(EyeReset reset)
{
    switch (reset) {
    case EyeReset::oncePending: return "once";
    case EyeReset::everyFrame: return "everyFrame";
    default: return "none";
    }
}

std::string manifestJson()
{
    std::string j = "{\n";
    j += "  \"archive\": " + quoted(archiveFileName) + ",\n";
    j += "  \"defaultPassword\": " + quoted(defaultArchivePassword) + ",\n";
    j += "  \"soundtrack\": " + quoted(soundtrackFileName) + ",\n";
    j += "  \"timingScript\": " + quoted(timingScriptFileName) + ",\n";
    j += "  \"firstFixedSlot\": " + std::to_string(firstFixedSlot) + ",\n";
    j += "  \"firstScriptSlot\": " + std::to_string(firstScriptSlot) + ",\n";
    j += "  \"openingLogoEnd\": " + number(openingLogoEnd, true) + ",\n";
    const auto axis = [](SpinAxis a) {
        return "[" + number(a.x, true) + ", " + number(a.y, true) + ", " + number(a.z, true) + "]";
    };
    j += "  \"spinAxes\": {\"bloom\": " + axis(bloomSpinAxis) + ", \"pod\": " + axis(podSpinAxis) +
         ", \"blossom\": " + axis(blossomSpinAxis) + ", \"knot\": " + axis(knotSpinAxis) + "},\n";

    j += "  \"sceneFiles\": [\n";
    for (int i = 0; i < int(sceneFiles.size()); ++i) {
        const SceneFile& f = sceneFiles[size_t(i)];
        j += "    {\"name\": " + quoted(f.fileName) + ", \"displayLists\": " + (f.displayLists ? "true" : "false") +
             ", \"writesPlanes\": " + (f.writesPlanes ? "true" : "false") +
             ", \"nearPlane\": " + number(f.nearPlane, true) + ", \"farPlane\": " + number(f.farPlane, true) + "}" +
             (i + 1 < int(sceneFiles.size()) ? ",\n" : "\n");
    }
    j += "  ],\n";

    j += "  \"fixedPictures\": [\n";
    for (int i = 0; i < int(fixedPictures.size()); ++i)
        j += "    {\"slot\": " + std::to_string(fixedPictures[size_t(i)].slot) + ", \"member\": " +
             quoted(fixedPictures[size_t(i)].memberName) + "}" + (i + 1 < int(fixedPictures.size()) ? ",\n" : "\n");
    j += "  ],\n";

    j += "  \"recipes\": [\n";
    for (int i = 0; i < int(recipes.size()); ++i) {
        const Recipe& r = recipes[size_t(i)];
        j += "    {\"number\": " + std::to_string(r.number) + ", \"title\": " + quoted(r.title) + ", \"scenes\": [";
        bool firstScene = true;
        for (const RecipeScene& s : r.scenes) {
            if (!s.fileName) continue;
            j += firstScene ? "" : ", ";
            firstScene = false;
            j += "{\"file\": " + quoted(s.fileName) + ", \"objects\": [";
            bool firstObject = true;
            for (const char* o : s.objects) {
                if (!o) continue;
                j += (firstObject ? "" : ", ") + quoted(o);
                firstObject = false;
            }
            j += "], \"paths\": " + std::to_string(s.paths) + "}";
        }
        j += std::string("]}") + (i + 1 < int(recipes.size()) ? ",\n" : "\n");
    }
    j += "  ],\n";

    j += "  \"tunnelWindows\": [\n";
    for (int i = 0; i < int(tunnelWindows.size()); ++i) {
        const TunnelWindow& w = tunnelWindows[size_t(i)];
        j += "    {\"from\": " + (std::isinf(w.from) ? std::string("null") : number(w.from, false)) +
             ", \"to\": " + (std::isinf(w.to) ? std::string("null") : number(w.to, false)) +
             ", \"eyeSeconds\": " + number(w.eyeSeconds, true) + ", \"starSpeed\": " + number(w.starSpeed, true) +
             ", \"reset\": \"" + resetName(w.reset) + "\"}" + (i + 1 < int(tunnelWindows.size()) ? ",\n" : "\n");
    }
    j += "  ]\n}\n";
    return j;
}

} // namespace

int manifestCommand(int argc, char**)
{
    // argv[0] counts towards argc, so 1 means that no arguments were given.
    if (argc != 1) {
        std::fprintf(stderr, "usage: rovoza-tool manifest\n");
        return 2;
    }
    std::string why;
    // The text is complete before the single write, and success is reported only once it has been
    // flushed.
    if (writeStdout(manifestJson(), why)) return 0;
    std::fprintf(stderr, "rovoza-tool: cannot write standard output: %s\n", why.c_str());
    return 2;
}
