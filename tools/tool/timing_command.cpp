// rovoza-tool timing FILE: parses a timing script without GL or archive and prints what the show
// would make of it as JSON, for programs (rovoza-tool check is the check for people): events by
// their keyword, the objects the creation lines fill, the parser's messages with their lines. Pictures are
// recorded by name; their tile counts stay 0, as nothing is decoded.
#include "commands.h"
#include "file_io.h"

#include "assets/textures.h"
#include "state/show_files.h"
#include "timing/timing_script.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

// JSON string: quotes, backslashes and control characters escaped; bytes above 127 are written
// as \u00XX (read as Latin-1), so the output is valid JSON whatever the script's encoding.
static void printJsonString(const std::string& text)
{
    std::putchar('"');
    for (unsigned char c : text) {
        if (c == '"' || c == '\\')
            std::printf("\\%c", c);
        else if (c == '\n')
            std::printf("\\n");
        else if (c == '\t')
            std::printf("\\t");
        else if (c < 0x20 || c >= 0x7f)
            std::printf("\\u%04x", c);
        else
            std::putchar(c);
    }
    std::putchar('"');
}

// Floats with enough digits to read back the same value; null for values JSON cannot hold.
static void printJsonFloat(float value)
{
    if (std::isfinite(value))
        std::printf("%.9g", double(value));
    else
        std::printf("null");
}

// The keyword of each event kind, as the script writes it.
static const char* kindName(int kind)
{
    for (const ScriptKeyword& k : scriptKeywords)
        if (kind > 0 && k.kind == kind) return k.text;
    return "unknown";
}

static void printEvents(const Timeline& tl)
{
    std::printf("\"events\":[");
    for (int i = 0; i < tl.eventCount; ++i) {
        const TimelineEvent& e = tl.events[size_t(i)];
        std::printf("%s\n{\"kind\":\"%s\",\"start\":", i ? "," : "", kindName(e.kind));
        printJsonFloat(e.start);
        std::printf(",\"end\":");
        printJsonFloat(e.end);
        std::printf(",\"value\":%d,\"picture\":%d,\"from\":", e.value, e.picture);
        printJsonFloat(e.from);
        std::printf(",\"to\":");
        printJsonFloat(e.to);
        std::printf("}");
    }
    std::printf("]");
}

static void printObjects(const Timeline& tl, const ScriptNotes& notes)
{
    std::printf("\"objects\":[");
    // Object 0 (the defaults) and those the creation lines filled; the rest of the table is room
    // the parser made for every "+" line.
    for (size_t i = 0; i < tl.objects.size() && i <= size_t(notes.createdObjects); ++i) {
        const PictureObject& o = tl.objects[i];
        std::printf("%s\n{\"mode\":%d,\"textureSlot\":%d,\"secondSlot\":%d,\"x\":", i ? "," : "", o.mode,
                    o.textureSlot, o.secondSlot);
        printJsonFloat(o.x);
        std::printf(",\"y\":");
        printJsonFloat(o.y);
        std::printf(",\"baseX\":");
        printJsonFloat(o.baseX);
        std::printf(",\"baseY\":");
        printJsonFloat(o.baseY);
        std::printf(",\"pictures\":[");
        if (i < notes.objectPictures.size()) {
            const std::vector<std::string>& names = notes.objectPictures[i];
            for (size_t n = 0; n < names.size(); ++n) {
                if (n) std::putchar(',');
                printJsonString(names[n]);
            }
        }
        std::printf("]}");
    }
    std::printf("]");
}

// Exit codes: 0 done, 1 the file cannot be opened or read or the output cannot be written, 2 usage
// or a FILE that is not a regular file or is larger than the show reads a member (memberSizeLimit).
int timingCommand(int argc, char** argv)
{
    const char* path = toolFileArgument(argc, argv);
    if (!path) {
        std::fprintf(stderr, "usage: rovoza-tool timing FILE\n");
        return 2;
    }
    std::vector<unsigned char> bytes;
    InputFile in;
    InputStatus status = readInput(path, memberSizeLimit, bytes, in);
    if (status == InputStatus::OpenFailed && in.error == ENOENT) {
        std::fprintf(stderr,
                     "rovoza-tool timing: timing script not found: %s (%s)\n"
                     "rovoza-tool timing: no file %s: give the path of a timing script (rovoza-tool unpack gives the "
                     "show's own as timing.txt)\n",
                     path, in.why.c_str(), path);
        return 1;
    }
    if (status != InputStatus::Ok) {
        std::fprintf(stderr, "rovoza-tool timing: cannot read %s: %s\n", path, in.why.c_str());
        return status == InputStatus::NotRegular || status == InputStatus::TooLarge ? 2 : 1;
    }
    // As at start-up: the script's pictures take slots from 66 on.
    nextTextureSlot = 66;
    Timeline tl;
    ScriptNotes notes;
    parseTimingText(tl, reinterpret_cast<const char*>(bytes.data()), bytes.size(), skipPictureTiles, &notes);

    std::printf("{");
    printEvents(tl);
    std::printf(",\n");
    printObjects(tl, notes);
    std::printf(",\n\"sceneChangeTimes\":[");
    int written = 0;
    for (int i = 0; i < tl.eventCount; ++i)
        if (tl.events[size_t(i)].kind == EventKind::sceneChange && written < sceneChangeCapacity) {
            if (written) std::putchar(',');
            printJsonFloat(sceneChangeTimes[written++]);
        }
    std::printf("],\n\"messages\":[");
    for (size_t i = 0; i < notes.messages.size(); ++i) {
        std::printf("%s{\"line\":%d,\"text\":", i ? ",\n" : "", i < notes.lines.size() ? notes.lines[i] : 0);
        printJsonString(notes.messages[i]);
        std::putchar('}');
    }
    std::printf("]}\n");
    std::string why;
    if (!flushStdout(why)) {
        std::fprintf(stderr, "rovoza-tool timing: cannot write standard output: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
