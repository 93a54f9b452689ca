// Timing script: the text file that times the show by data rather than by code.
//
// Line-oriented: "#" in column 1 is a comment, "+" in column 1 an object line (declares or places
// a picture object), anything else an event line (scene changes, picture display, ramps of size,
// opacity, rotation, blur and position, jitter, starmove, dotsize). Lines are read the way a
// 100-byte line buffer reads them: at most 99 characters per read, a longer line in pieces that
// count as lines of their own; "\r\n" reads as "\n". Keywords are matched after leading blanks
// and tabs; each recognised line is scanned with its scanf format into one set of values shared
// by the whole parse, so a line that stops early keeps the values of earlier lines.
//
// Two passes over the same text: countScriptLines sizes the event and object tables, the parse
// pass fills them, loads each object's picture through a PictureLoader (loadPictureTiles in the
// show: JPEG from the archive cut into 256-pixel tiles in texture slots from nextTextureSlot)
// and writes every scene-change time to sceneChangeTimes in file order. Lines that cannot be
// used (unknown keyword, a picture or starmove index outside its table, more creation lines
// than the table has room for) are reported as "... in timing script!\n >> <line>" and dropped;
// parsing goes on. A +copyobject line whose source is outside the table still takes its object
// number, leaving that object at its defaults. Also reported, but kept: tiles past slot 150
// (counted, not loaded) and scene changes past the 30th (they happen; the R key does not stop
// at them).
//
// Writes: the Timeline given, sceneChangeTimes, nextTextureSlot and TextureTable (through the
// loader). Main thread, start-up only; loadPictureTiles needs the GL context.
#pragma once

#include "state/show_state.h"
#include "timing/timeline.h"

#include <cstddef>
#include <string>
#include <vector>

constexpr int scriptLineBufferSize = 100; // one read takes at most 99 characters
constexpr int pictureTileSide = 256;      // tiles start 255 pixels apart, sharing an edge

// The scanf formats each kind of line is read with, for the parser and for checks that explain
// what it made of a line.
struct ScriptFormats {
    const char* sceneChange = "%*s %i : %f";                 // changescene N : T
    const char* display = "%*s %i : %f : %f";                // picdisplay P : S : D
    const char* ramp = "%*s %i : %f : %f / %f - %f";         // picsize ... starmove K : S : D / F - T
    const char* jitter = "%*s %i : %f : %f / %f : %f";       // picwackel P : S : D / I : V
    const char* globalRamp = "%*s %f : %f / %f - %f";        // dotsize, cameraschwingx S : D / F - T
    const char* position = "%*s %i : %f / %f ";              // +picpos P : X / Y
    const char* create = "%*s %i : %99s - %i";               // +createobject N : file - M
    const char* createMasked = "%*s %i : %99s / %99s";       // +createmaskedobject N : mask / picture
    const char* copy = "%*s %i : %i";                        // +copyobject N : Q
};
inline constexpr ScriptFormats scriptFormats{};

// The kinds of line, by the fields they carry.
enum class ScriptLineForm {
    sceneChange,  // N : T
    display,      // P : S : D
    pictureRamp,  // P : S : D / F - T
    jitter,       // P : S : D / I : V
    starRamp,     // K : S : D / F - T
    globalRamp,   // S : D / F - T
    position,     // +  P : X / Y
    create,       // +  N : file - M
    createMasked, // +  N : fileA / fileB
    copy,         // +  N : Q
};

// A keyword: the form of its line, the event it makes (0 for object lines), the format its
// line is read with and what each field means, for the parser and for the check.
struct ScriptKeyword {
    const char* text;
    ScriptLineForm form;
    int kind;
    const char* format;
    const char* fields[5];
};

// Tried in this order; a keyword matches as a prefix of the text after the leading blanks.
inline constexpr ScriptKeyword scriptKeywords[] = {
    {"changescene", ScriptLineForm::sceneChange, EventKind::sceneChange, scriptFormats.sceneChange,
     {"scene number", "start time"}},
    {"picdisplay", ScriptLineForm::display, EventKind::display, scriptFormats.display,
     {"picture number", "start time", "duration"}},
    {"picsize", ScriptLineForm::pictureRamp, EventKind::size, scriptFormats.ramp,
     {"picture number", "start time", "duration", "start size", "end size"}},
    {"picalpha", ScriptLineForm::pictureRamp, EventKind::alpha, scriptFormats.ramp,
     {"picture number", "start time", "duration", "start opacity", "end opacity"}},
    {"picrota", ScriptLineForm::pictureRamp, EventKind::rotation, scriptFormats.ramp,
     {"picture number", "start time", "duration", "start angle", "end angle"}},
    {"picblur", ScriptLineForm::pictureRamp, EventKind::blur, scriptFormats.ramp,
     {"picture number", "start time", "duration", "start blur", "end blur"}},
    {"picmovex", ScriptLineForm::pictureRamp, EventKind::moveX, scriptFormats.ramp,
     {"picture number", "start time", "duration", "start x", "end x"}},
    {"picmovey", ScriptLineForm::pictureRamp, EventKind::moveY, scriptFormats.ramp,
     {"picture number", "start time", "duration", "start y", "end y"}},
    {"picwackel", ScriptLineForm::jitter, EventKind::jitter, scriptFormats.jitter,
     {"picture number", "start time", "duration", "interval", "divisor"}},
    {"starmove", ScriptLineForm::starRamp, EventKind::starMove, scriptFormats.ramp,
     {"star set", "start time", "duration", "start speed", "end speed"}},
    {"dotsize", ScriptLineForm::globalRamp, EventKind::dotSize, scriptFormats.globalRamp,
     {"start time", "duration", "start size", "end size"}},
    {"cameraschwingx", ScriptLineForm::globalRamp, EventKind::cameraSwingX, scriptFormats.globalRamp,
     {"start time", "duration", "start value", "end value"}},
    {"+picpos", ScriptLineForm::position, 0, scriptFormats.position, {"picture number", "x", "y"}},
    {"+createobject", ScriptLineForm::create, 0, scriptFormats.create, {"object number", "picture file", "mode"}},
    {"+createmaskedobject", ScriptLineForm::createMasked, 0, scriptFormats.createMasked,
     {"object number", "mask file", "picture file"}},
    {"+copyobject", ScriptLineForm::copy, 0, scriptFormats.copy, {"object number", "source object"}},
};

// The keyword a line starts with after its blanks and tabs; nullptr for none.
const ScriptKeyword* matchScriptKeyword(const char* line);

// Loads one picture for an object: returns the slot of its first tile and leaves its tile
// counts in tl.lastTilesX / lastTilesY.
using PictureLoader = int (*)(Timeline& tl, const char* memberName);

// What a parse did, for callers that show it themselves (the tool, the fuzzer). When given to
// parseTimingText, messages are collected here instead of shown in message boxes.
struct ScriptNotes {
    std::vector<std::string> messages;
    std::vector<int> lines; // the 1-based script line of each message
    std::vector<std::vector<std::string>> objectPictures; // member names, by object number
    int createdObjects = 0; // objects the creation lines filled (1 to createdObjects)
};

// Reads and parses the file with loadPictureTiles. Shows "timing script not found: NAME (REASON)"
// (the file's name without its folder) and ends the process with exit code 1
// when the file cannot be opened.
void parseTimingScript(Timeline& tl, const char* fileName);

// Both passes over a script held in memory. notes may be null (messages go to showMessage).
void parseTimingText(Timeline& tl, const char* text, std::size_t size, PictureLoader loadPicture,
                     ScriptNotes* notes);

// Counting pass: returns the number of event lines, sets objectLineCount and allocates
// objectLineCount + 1 default objects.
int countScriptLines(Timeline& tl, const char* text, std::size_t size);

// The show's loader: extracts the member, decodes it and cuts it into tiles (cutPictureTiles),
// then deletes the extracted file. A missing or undecodable picture gets no tiles. During
// parseTimingScript, a picture named again once the texture table is full (slot 150 passed)
// takes its slots from the counts of its first load, without being read again.
int loadPictureTiles(Timeline& tl, const char* memberName);

// Cuts an RGB picture (3 bytes per pixel, bottom row first) into width/256 x height/256 tiles,
// column-major from nextTextureSlot, advancing it by one per tile. Tile (col, row) pixel (x, y)
// is picture pixel (255 col + x, 255 row + y). Tiles whose slot lies past the texture table are
// counted but not uploaded. Returns the first slot.
int cutPictureTiles(Timeline& tl, int width, int height, const unsigned char* rgb);

// A loader for checking scripts without GL or archive: no tiles (counts 0), returns
// nextTextureSlot unchanged.
int skipPictureTiles(Timeline& tl, const char* memberName);
