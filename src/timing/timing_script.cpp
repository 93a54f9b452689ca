#include "timing/timing_script.h"

#include "assets/archive.h"
#include "assets/textures.h"
#include "platform/exit.h"
#include "platform/message.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

// ---------------------------------------------------------------------------------------------
// Lines

struct ScriptReader {
    const char* text;
    std::size_t size;
    std::size_t pos;
};

// The next piece of the script as a 100-byte line buffer reads it: up to 99 characters,
// ending after a line break; "\r\n" is read as "\n" (text mode). The piece is a C string, so a
// NUL byte ends the line early, as it would for a line read into a buffer. False at the end.
static bool readScriptLine(ScriptReader& reader, char (&line)[scriptLineBufferSize])
{
    if (reader.pos >= reader.size) return false;
    int n = 0;
    while (n < scriptLineBufferSize - 1 && reader.pos < reader.size) {
        const char c = reader.text[reader.pos++];
        if (c == '\r' && reader.pos < reader.size && reader.text[reader.pos] == '\n') continue;
        line[n++] = c;
        if (c == '\n') break;
    }
    line[n] = '\0';
    return true;
}

// A line of length 0 or 1 (its line break counted) is empty for both passes.
static bool emptyLine(const char* line) { return std::strlen(line) <= 1; }

int countScriptLines(Timeline& tl, const char* text, std::size_t size)
{
    ScriptReader reader{text, size, 0};
    char line[scriptLineBufferSize];
    int eventLines = 0, objectLines = 0;
    while (readScriptLine(reader, line)) {
        if (emptyLine(line)) continue;
        if (line[0] == '+')
            ++objectLines;
        else if (line[0] != '#')
            ++eventLines;
    }
    tl.objectLineCount = objectLines;
    tl.objects.assign(size_t(objectLines) + 1, PictureObject{});
    return eventLines;
}

// ---------------------------------------------------------------------------------------------
// Keywords

const ScriptKeyword* matchScriptKeyword(const char* line)
{
    const char* at = line;
    while (*at == ' ' || *at == '\t') ++at;
    for (const ScriptKeyword& k : scriptKeywords)
        if (std::strncmp(at, k.text, std::strlen(k.text)) == 0) return &k;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Parse pass

// The scan values: one set for the whole parse. A scan that stops early leaves the rest as the
// last line that filled them left them (zero before any line did). A word read by %s is at most
// 98 characters, as a line piece holds at most 99, so the name buffers cannot overflow.
struct ScanValues {
    int index = 0;
    float start = 0.0f;
    float duration = 0.0f;
    float from = 0.0f;
    float to = 0.0f;
    int trailing = 0; // mode of +createobject, source object of +copyobject
    float posX = 0.0f, posY = 0.0f;
    char fileA[scriptLineBufferSize] = "";
    char fileB[scriptLineBufferSize] = "";
};

struct ParseState {
    Timeline& tl;
    PictureLoader loadPicture;
    ScriptNotes* notes;
    ScanValues values;
    int creation = 1;    // object filled by the next creation line; object 0 keeps its defaults
    int sceneChanges = 0; // next entry of sceneChangeTimes
    const char* line = "";
    int lineNumber = 0;   // 1-based line of the text that `line` is (a piece of)
};

static void report(ParseState& s, const char* what)
{
    char text[64 + scriptLineBufferSize];
    std::snprintf(text, sizeof text, "%s\n >> %s", what, s.line);
    if (s.notes) {
        s.notes->messages.push_back(text);
        s.notes->lines.push_back(s.lineNumber);
    } else
        showMessage(text);
}

// Scans the line into the values the lines share. A number that is not finite (nan, inf, or
// one too large for a float) is reported and the line dropped: the values stay as the line
// before left them.
template <typename... Fields>
static bool scanLine(ParseState& s, const char* format, Fields... fields)
{
    const ScanValues before = s.values;
    std::sscanf(s.line, format, fields...);
    const ScanValues& v = s.values;
    const float numbers[] = {v.start, v.duration, v.from, v.to, v.posX, v.posY};
    for (float n : numbers)
        if (!std::isfinite(n)) {
            s.values = before;
            report(s, "number that is not finite in timing script!");
            return false;
        }
    return true;
}

static bool objectInTable(const ParseState& s, int index)
{
    return index >= 0 && index < int(s.tl.objects.size());
}

static bool pictureIndexValid(ParseState& s, int index)
{
    if (objectInTable(s, index)) return true;
    report(s, "picture number out of range in timing script!");
    return false;
}

// The object the next creation line fills; null (reported) when the "+" lines counted in
// column 1 left no room for it (creation lines whose "+" is indented are not counted).
static PictureObject* nextCreatedObject(ParseState& s)
{
    if (objectInTable(s, s.creation)) return &s.tl.objects[size_t(s.creation)];
    report(s, "too many objects in timing script!");
    return nullptr;
}

static void stored(ParseState& s, bool ok)
{
    if (!ok) report(s, "too many events in timing script!");
}

// Loads one picture for the object being created and notes its name; reports tiles that fall
// past the end of the texture table (they are not loaded and not drawn).
static int loadObjectPicture(ParseState& s, const char* name)
{
    const int first = s.loadPicture(s.tl, name);
    const long tiles = long(s.tl.lastTilesX) * long(s.tl.lastTilesY);
    if (s.tl.lastTilesX > 0 && s.tl.lastTilesY > 0 && long(first) + tiles > textureSlotCount)
        report(s, "too many picture tiles in timing script!");
    if (s.notes && objectInTable(s, s.creation)) s.notes->objectPictures[size_t(s.creation)].push_back(name);
    return first;
}

static void parseEventLine(ParseState& s, const ScriptKeyword& k)
{
    ScanValues& v = s.values;
    Timeline& t = s.tl;
    switch (k.form) {
    case ScriptLineForm::sceneChange:
        if (!scanLine(s, scriptFormats.sceneChange, &v.index, &v.start)) return;
        if (!addSceneChange(t, k.kind, v.start, v.index)) {
            stored(s, false);
            return;
        }
        // The change itself always happens; only the R key's table of times is full.
        if (s.sceneChanges >= sceneChangeCapacity) {
            report(s, "too many scene changes for the R key in timing script!");
            return;
        }
        sceneChangeTimes[s.sceneChanges++] = v.start;
        sceneChangeCount = s.sceneChanges;
        return;
    case ScriptLineForm::display:
        if (!scanLine(s, scriptFormats.display, &v.index, &v.start, &v.duration)) return;
        if (pictureIndexValid(s, v.index)) stored(s, addDisplay(t, k.kind, v.index, v.start, v.start + v.duration));
        return;
    case ScriptLineForm::pictureRamp:
    case ScriptLineForm::starRamp:
        if (!scanLine(s, scriptFormats.ramp, &v.index, &v.start, &v.duration, &v.from, &v.to)) return;
        if (k.form == ScriptLineForm::starRamp && (v.index < 0 || v.index > 2)) {
            report(s, "starmove index out of range in timing script!");
            return;
        }
        if (k.form == ScriptLineForm::pictureRamp && !pictureIndexValid(s, v.index)) return;
        stored(s, addRamp(t, k.kind, v.index, v.start, v.start + v.duration, v.from, v.to));
        return;
    case ScriptLineForm::jitter:
        if (!scanLine(s, scriptFormats.jitter, &v.index, &v.start, &v.duration, &v.from, &v.to)) return;
        if (pictureIndexValid(s, v.index))
            stored(s, addRamp(t, k.kind, v.index, v.start, v.start + v.duration, v.from, v.to));
        return;
    case ScriptLineForm::globalRamp:
        if (!scanLine(s, scriptFormats.globalRamp, &v.start, &v.duration, &v.from, &v.to)) return;
        stored(s, addRamp(t, k.kind, 0, v.start, v.start + v.duration, v.from, v.to));
        return;
    default: return;
    }
}

static void parseObjectLine(ParseState& s, const ScriptKeyword& k)
{
    ScanValues& v = s.values;
    Timeline& t = s.tl;
    switch (k.form) {
    case ScriptLineForm::position:
        if (!scanLine(s, scriptFormats.position, &v.index, &v.posX, &v.posY)) return;
        if (pictureIndexValid(s, v.index)) {
            PictureObject& o = t.objects[size_t(v.index)];
            o.x = o.baseX = v.posX;
            o.y = o.baseY = v.posY;
        }
        return;
    case ScriptLineForm::create:
        // The number written on the line is read but does not choose the object.
        if (!scanLine(s, scriptFormats.create, &v.index, v.fileA, &v.trailing)) return;
        if (PictureObject* o = nextCreatedObject(s)) {
            o->mode = v.trailing;
            o->textureSlot = loadObjectPicture(s, v.fileA);
            o->tilesX = t.lastTilesX;
            o->tilesY = t.lastTilesY;
            ++s.creation;
        }
        return;
    case ScriptLineForm::createMasked:
        if (!scanLine(s, scriptFormats.createMasked, &v.index, v.fileA, v.fileB)) return;
        if (PictureObject* o = nextCreatedObject(s)) {
            o->mode = PictureMode::masked;
            o->textureSlot = loadObjectPicture(s, v.fileA);
            o->tilesX = t.lastTilesX;
            o->tilesY = t.lastTilesY;
            o->secondSlot = loadObjectPicture(s, v.fileB);
            ++s.creation;
        }
        return;
    case ScriptLineForm::copy:
        if (!scanLine(s, scriptFormats.copy, &v.index, &v.trailing)) return;
        if (!pictureIndexValid(s, v.trailing)) {
            // The line still takes its object number (the object keeps its defaults), so the
            // creation lines after it fill the objects their numbers name.
            ++s.creation;
            return;
        }
        if (PictureObject* o = nextCreatedObject(s)) {
            const PictureObject& q = t.objects[size_t(v.trailing)];
            o->textureSlot = q.textureSlot;
            o->mode = q.mode;
            o->tilesY = q.tilesY;
            o->tilesX = q.tilesX;
            // The added picture too, so that a copy of a masked object looks like the original.
            o->secondSlot = q.secondSlot;
            if (s.notes) s.notes->objectPictures[size_t(s.creation)] = s.notes->objectPictures[size_t(v.trailing)];
            ++s.creation;
        }
        return;
    default: return;
    }
}

static void parseLine(ParseState& s, const char* line)
{
    if (emptyLine(line)) return;
    s.line = line;
    const ScriptKeyword* k = matchScriptKeyword(line);
    if (!k) {
        if (line[0] != '#') report(s, "error in timing script!");
        return;
    }
    if (k->text[0] == '+')
        parseObjectLine(s, *k);
    else
        parseEventLine(s, *k);
}

void parseTimingText(Timeline& tl, const char* text, std::size_t size, PictureLoader loadPicture,
                     ScriptNotes* notes)
{
    allocateEvents(tl, countScriptLines(tl, text, size));
    if (notes) notes->objectPictures.assign(tl.objects.size(), {});
    ParseState s{tl, loadPicture ? loadPicture : skipPictureTiles, notes, {}, 1, 0, ""};
    ScriptReader reader{text, size, 0};
    char line[scriptLineBufferSize];
    sceneChangeCount = 0;
    int lineNumber = 1;
    while (readScriptLine(reader, line)) {
        s.lineNumber = lineNumber;
        parseLine(s, line);
        if (std::strchr(line, '\n')) ++lineNumber;
    }
    if (notes) notes->createdObjects = std::min(s.creation - 1, int(tl.objects.size()) - 1);
}

// What the show's picture loader remembers during one parse: the tile counts of the pictures
// decoded so far. Once the texture table is full a load needs nothing but these, so a picture
// named again is not extracted and decoded again. (The archive itself is read once per run by
// extractMember.)
struct LoadedPictures {
    std::unordered_map<std::string, std::pair<int, int>> tileCounts;
};

static LoadedPictures* loadedPictures = nullptr; // set while parseTimingScript runs

void parseTimingScript(Timeline& tl, const char* fileName)
{
    FILE* file = std::fopen(fileName, "rb");
    if (!file) {
        // The file's own name and the reason follow the show's text; the folder is usually the
        // private one members are extracted to, which is of no use to the reader.
        const char* slash = std::strrchr(fileName, '/');
        const std::string text = std::string("timing script not found: ") + (slash ? slash + 1 : fileName) + " (" +
                                 std::strerror(errno) + ")";
        showMessage(text.c_str());
        exitProcess(1);
    }
    std::string text;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    std::fclose(file);
    LoadedPictures pictures;
    loadedPictures = &pictures;
    parseTimingText(tl, text.data(), text.size(), loadPictureTiles, nullptr);
    loadedPictures = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Pictures

int cutPictureTiles(Timeline& tl, int width, int height, const unsigned char* rgb)
{
    const int first = nextTextureSlot;
    const bool usable = rgb && width > 0 && height > 0;
    const int tilesX = usable ? width / pictureTileSide : 0;
    const int tilesY = usable ? height / pictureTileSide : 0;
    tl.lastTilesX = tilesX;
    tl.lastTilesY = tilesY;
    constexpr int stride = pictureTileSide - 1; // neighbouring tiles share one row or column
    for (int col = 0; col < tilesX; ++col) {
        for (int row = 0; row < tilesY; ++row) {
            const int slot = nextTextureSlot;
            if (nextTextureSlot < INT_MAX) ++nextTextureSlot; // a script of absurdly many tiles
            if (slot < 0 || slot >= textureSlotCount) continue;
            // A tile that gets no memory keeps its slot (allocImage has said so).
            Image* tile = allocImage(pictureTileSide, pictureTileSide, 4);
            if (!tile) continue;
            for (int y = 0; y < pictureTileSide; ++y) {
                const unsigned char* src = rgb + (size_t(stride * row + y) * size_t(width) + size_t(stride * col)) * 3;
                unsigned char* dst = tile->pixels + size_t(y) * pictureTileSide * 4;
                for (int x = 0; x < pictureTileSide; ++x) {
                    dst[x * 4 + 0] = src[x * 3 + 0];
                    dst[x * 4 + 1] = src[x * 3 + 1];
                    dst[x * 4 + 2] = src[x * 3 + 2];
                    dst[x * 4 + 3] = 255;
                }
            }
            uploadTexture(slot, tile);
            freeImage(tile);
        }
    }
    return first;
}

int loadPictureTiles(Timeline& tl, const char* memberName)
{
    if (loadedPictures && nextTextureSlot >= textureSlotCount) {
        const auto known = loadedPictures->tileCounts.find(memberName);
        if (known != loadedPictures->tileCounts.end()) {
            // None of its tiles can be uploaded: only the counts and the slots they take.
            const int first = nextTextureSlot;
            tl.lastTilesX = known->second.first;
            tl.lastTilesY = known->second.second;
            const long long next = (long long)first + (long long)tl.lastTilesX * tl.lastTilesY;
            nextTextureSlot = int(std::min<long long>(next, INT_MAX));
            return first;
        }
    }
    extractMember(memberName);
    const std::string path = memberPath(memberName);
    int width = 0, height = 0;
    unsigned char* rgb = nullptr;
    // A missing or undecodable picture leaves 0 x 0: no tiles, the object draws nothing.
    const bool decoded = decodeJpegFile(path.c_str(), &width, &height, &rgb);
    const int first = cutPictureTiles(tl, width, height, rgb);
    if (loadedPictures && decoded) loadedPictures->tileCounts[memberName] = {tl.lastTilesX, tl.lastTilesY};
    std::free(rgb);
    std::remove(path.c_str());
    return first;
}

int skipPictureTiles(Timeline& tl, const char*)
{
    tl.lastTilesX = 0;
    tl.lastTilesY = 0;
    return nextTextureSlot;
}
