/*
 * Feeds timing scripts to the parser and checks the events, objects, messages and texture slots
 * that come out, then cuts real pictures into tiles and reads them back from GL. Most parser tests
 * go through parse, whose fakeLoader hands out tile counts and slots without decoding anything;
 * the tile and archive tests need a GL context instead. The parser writes to globals such as
 * nextTextureSlot and the scene change times, so these are set before a parse. Tests that change
 * the message hook, the working directory or the table of fake pictures put them back.
 */
#include "support/message_guard.h"
#include "timing/timing_script.h"

#include "assets/archive.h"
#include "assets/textures.h"
#include "platform/message.h"
#include "rar/rar.h"
#include "support/gl_test.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// A loader that decodes nothing: pictures named in `pictureTiles` get those tile counts and
// take slots like the real one; every other name gets none.
std::map<std::string, std::pair<int, int>> pictureTiles;
// Names in the order in which the parser asked for them, repeats included, which shows whether a
// line loads a picture or reuses one.
std::vector<std::string> loadedNames;

// Keeps the loader's contract with the parser: tile counts go into the timeline, the slot counter
// moves on by their product, and the first slot is returned. A 2 x 1 picture at 66 returns 66 and
// leaves 68; an unknown name returns the current slot and takes none.
int fakeLoader(Timeline& tl, const char* name)
{
    loadedNames.push_back(name);
    const int first = nextTextureSlot;
    auto it = pictureTiles.find(name);
    tl.lastTilesX = it == pictureTiles.end() ? 0 : it->second.first;
    tl.lastTilesY = it == pictureTiles.end() ? 0 : it->second.second;
    nextTextureSlot += tl.lastTilesX * tl.lastTilesY;
    return first;
}

struct Parsed {
    Timeline tl;
    ScriptNotes notes;
};

void parse(Parsed& p, const std::string& text)
{
    loadedNames.clear();
    // Slot counter and scene change times outlive a test, so they are reset here; -1 is a time
    // that no script in these tests writes. Because notes are passed along, messages are collected
    // there and open no box.
    nextTextureSlot = 66;
    for (float& t : sceneChangeTimes) t = -1.0f;
    parseTimingText(p.tl, text.data(), text.size(), fakeLoader, &p.notes);
}

// What an event should hold after parsing. Script lines give start and duration, but the event
// stores the end: "picdisplay 0 : 1 : 9" becomes 1 and 10.
struct EventRow {
    int kind;
    float start, end;
    int value, picture;
    float from, to;
};

void expectEvents(const Timeline& tl, const std::vector<EventRow>& rows)
{
    // The counts must agree before the loop, which indexes the events by row.
    ASSERT_EQ(tl.eventCount, int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const TimelineEvent& e = tl.events[i];
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(e.kind, rows[i].kind);
        EXPECT_FLOAT_EQ(e.start, rows[i].start);
        EXPECT_FLOAT_EQ(e.end, rows[i].end);
        EXPECT_EQ(e.value, rows[i].value);
        EXPECT_EQ(e.picture, rows[i].picture);
        EXPECT_FLOAT_EQ(e.from, rows[i].from);
        EXPECT_FLOAT_EQ(e.to, rows[i].to);
        EXPECT_FALSE(e.done);
    }
}

// The object table has entry 0 plus one entry for each line with a '+' in its very first column,
// whether or not that line creates an object or is even valid. An indented '+' is not counted.
struct ScriptCase {
    const char* name;
    std::string text;
    std::vector<EventRow> events;
    int objects;                       // size of the object table
    std::vector<std::string> messages; // exact texts, in order
};

} // namespace

TEST(TimingScript, LinesScanAndStoreAsTheyAreWritten)
{
    // 29 characters of command and 70 blanks make 99, the longest piece the parser reads at once.
    // The first piece is thus a complete picsize line, and the x's with the line break form the
    // second.
    const std::string longLine = "picsize 0 : 1 : 2 / 0.3 - 0.5" + std::string(70, ' ') + std::string(50, 'x') + "\n";
    ASSERT_EQ(longLine.size(), 150u);
    // A line overwrites just the values it manages to read; the rest stay from the line before.
    // After "picsize 0 : 1 : 2 / 0.3 - 0.5" the line "picsize 0 : 4 : 1 / 0.7" runs from 4 to 5 s
    // and from 0.7 to the old 0.5. "08" is read as octal 0 and stops at the 8, so start, duration
    // and both values are the old ones. A line dropped for a number that is not finite leaves
    // nothing behind: "picsize 0 : 4" ends at 5 with the duration 1 of the last good line.
    const ScriptCase cases[] = {
        {"comments and empty lines only", "# intro\n\n#picsize 0 : 1 : 2 / 3 - 4\n\n", {}, 1, {}},
        {"every kind in one script",
         "changescene 5 : 120\npicdisplay 0 : 1 : 9\npicsize 0 : 1 : 2 / 0.3 - 0.5\npicalpha 0 : 2 : 2 / 1 - 0\n"
         "picrota 0 : 3 : 2 / 0 - 90\npicblur 0 : 4 : 2 / 0 - 0.1\npicmovex 0 : 5 : 2 / 0 - 1\n"
         "picmovey 0 : 6 : 2 / 0 - 1\npicwackel 0 : 7 : 2 / 0.1 : 50\nstarmove 2 : 8 : 2 / 0.3 - 1\n"
         "dotsize 9 : 2 / 0 - 0.05\ncameraschwingx 10 : 2 / 1 - 2\n",
         {{4, 120, 0, 5, 0, 0, 0},
          {1, 1, 10, 0, 0, 0, 0},
          {2, 1, 3, 0, 0, 0.3f, 0.5f},
          {3, 2, 4, 0, 0, 1, 0},
          {5, 3, 5, 0, 0, 0, 90},
          {6, 4, 6, 0, 0, 0, 0.1f},
          {7, 5, 7, 0, 0, 0, 1},
          {8, 6, 8, 0, 0, 0, 1},
          {9, 7, 9, 0, 0, 0.1f, 50},
          {10, 8, 10, 2, 2, 0.3f, 1},
          {11, 9, 11, 0, 0, 0, 0.05f},
          {12, 10, 12, 0, 0, 1, 2}},
         1,
         {}},
        {"indented lines match from their own first non-blank",
         "   picsize 0 : 1 : 2 / 0.3 - 0.5\npicalpha 0 : 3 : 1 / 1 - 0\n\t \tpicrota 0 : 4 : 1 / 0 - 45\n",
         {{2, 1, 3, 0, 0, 0.3f, 0.5f}, {3, 3, 4, 0, 0, 1, 0}, {5, 4, 5, 0, 0, 0, 45}},
         1,
         {}},
        {"a short picsize keeps the last to-value",
         "picsize 0 : 1 : 2 / 0.3 - 0.5\npicsize 0 : 4 : 1 / 0.7\n",
         {{2, 1, 3, 0, 0, 0.3f, 0.5f}, {2, 4, 5, 0, 0, 0.7f, 0.5f}},
         1,
         {}},
        {"picmovey short and full",
         "picmovey 0 : 1 : 1 / 0 - 1\npicmovey 0 : 2 : 1 / 5\npicmovey 0 : 3 : 1 / 6 - 9\n",
         {{8, 1, 2, 0, 0, 0, 1}, {8, 2, 3, 0, 0, 5, 1}, {8, 3, 4, 0, 0, 6, 9}},
         1,
         {}},
        {"08 reads as octal 0 and stops; the rest comes from the line before",
         "+picpos 1 : 0 / 0\npicsize 1 : 1 : 2 / 0.3 - 0.5\npicsize 08 : 5 : 5 / 9 - 9\npicalpha 0x1 : 2 : 2 / 1 - 0\n",
         {{2, 1, 3, 1, 1, 0.3f, 0.5f}, {2, 1, 3, 0, 0, 0.3f, 0.5f}, {3, 2, 4, 1, 1, 1, 0}},
         2,
         {}},
        {"dotsize shares the values with picture lines",
         "picsize 0 : 1 : 2 / 0.3 - 0.5\ndotsize 4 : 1 / 0.1\n",
         {{2, 1, 3, 0, 0, 0.3f, 0.5f}, {11, 4, 5, 0, 0, 0.1f, 0.5f}},
         1,
         {}},
        {"a 150-character line is two pieces; the second is an error",
         longLine,
         {{2, 1, 3, 0, 0, 0.3f, 0.5f}},
         1,
         {"error in timing script!\n >> " + longLine.substr(99)}},
        {"the last line without a line break", "# end\nchangescene 3 : 5", {{4, 5, 0, 3, 0, 0, 0}}, 1, {}},
        {"CRLF line ends read like LF", "changescene 1 : 2\r\n\r\n# note\r\n", {{4, 2, 0, 1, 0, 0, 0}}, 1, {}},
        {"blank-only lines and indented comments are errors; unknown words too",
         "   \n  # note\nfoo 1 : 2\n+ picpos 0 : 1 / 1\n",
         {},
         2,
         {"error in timing script!\n >>    \n", "error in timing script!\n >>   # note\n",
          "error in timing script!\n >> foo 1 : 2\n", "error in timing script!\n >> + picpos 0 : 1 / 1\n"}},
        {"picture index outside the object table",
         "+picpos 1 : 0 / 0\npicdisplay 4 : 1 : 2\npicsize -1 : 1 : 2 / 0 - 1\npicwackel 7 : 0 : 1 / 0.1 : 5\n"
         "+picpos 9 : 1 / 1\n+copyobject 1 : 4\n",
         {},
         4,
         {"picture number out of range in timing script!\n >> picdisplay 4 : 1 : 2\n",
          "picture number out of range in timing script!\n >> picsize -1 : 1 : 2 / 0 - 1\n",
          "picture number out of range in timing script!\n >> picwackel 7 : 0 : 1 / 0.1 : 5\n",
          "picture number out of range in timing script!\n >> +picpos 9 : 1 / 1\n",
          "picture number out of range in timing script!\n >> +copyobject 1 : 4\n"}},
        {"starmove index outside 0..2",
         "starmove 3 : 1 : 2 / 0 - 1\nstarmove -1 : 1 : 2 / 0 - 1\nstarmove 0 : 1 : 2 / 0 - 1\n",
         {{10, 1, 3, 0, 0, 0, 1}},
         1,
         {"starmove index out of range in timing script!\n >> starmove 3 : 1 : 2 / 0 - 1\n",
          "starmove index out of range in timing script!\n >> starmove -1 : 1 : 2 / 0 - 1\n"}},
        {"numbers that are not finite drop their line; the values carry over from the line before",
         "changescene 5 : 3\nchangescene 5 : nan\npicdisplay 0 : inf : -inf\n+picpos 0 : 1e39 / 0\n"
         "picdisplay 0 : 2 : 1\npicsize 0 : 4\n",
         {{4, 3, 0, 5, 0, 0, 0}, {1, 2, 3, 0, 0, 0, 0}, {2, 4, 5, 0, 0, 0, 0}},
         2,
         {"number that is not finite in timing script!\n >> changescene 5 : nan\n",
          "number that is not finite in timing script!\n >> picdisplay 0 : inf : -inf\n",
          "number that is not finite in timing script!\n >> +picpos 0 : 1e39 / 0\n"}},
        {"indented creation lines beyond the counted table",
         "+picpos 0 : 0 / 0\n  +createobject 1 : a.jpg - 0\n  +createobject 2 : b.jpg - 0\n",
         {},
         2,
         {"too many objects in timing script!\n >>   +createobject 2 : b.jpg - 0\n"}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p;
        parse(p, c.text);
        expectEvents(p.tl, c.events);
        EXPECT_EQ(int(p.tl.objects.size()), c.objects);
        EXPECT_EQ(p.tl.objectLineCount, c.objects - 1);
        EXPECT_EQ(p.notes.messages, c.messages);
        // Room is set aside before the lines are read, and a line with an error may leave its
        // place unused, so the count can stay below the capacity but must not pass it.
        EXPECT_LE(p.tl.eventCount, p.tl.eventCapacity);
        // Line numbers and messages are parallel lists with one entry each.
        EXPECT_EQ(p.notes.lines.size(), p.notes.messages.size());
    }
}

// Each message carries the line of the script it is about, counted across long lines and
// "\r\n" endings.
TEST(TimingScript, MessagesCarryTheirLineNumbers)
{
    Parsed p;
    parse(p, "# a comment\r\nchangescene 1 : 0\n\n" + std::string(150, 'x') + "\npicdisplyy 0 : 1 : 2\nchangescene 2 : inf\n");
    EXPECT_EQ(p.notes.lines, (std::vector<int>{4, 4, 5, 6}));
}

TEST(TimingScript, SceneChangesFillSceneChangeTimesInFileOrderUpTo30)
{
    Parsed p;
    std::string text = "changescene 7 : 100\nchangescene 2 : 50\n";
    // 29 more changes, number i at 3 * i seconds, make 31 in all. Index 29 therefore holds change
    // 29 at 87 s, and change 30 at 90 s is the one that finds no room.
    for (int i = 2; i < 31; ++i) text += "changescene " + std::to_string(i) + " : " + std::to_string(i * 3) + "\n";
    parse(p, text);
    EXPECT_EQ(sceneChangeTimes[0], 100.0f);
    EXPECT_EQ(sceneChangeTimes[1], 50.0f); // not sorted
    EXPECT_EQ(sceneChangeTimes[29], 87.0f);
    EXPECT_EQ(sceneChangeCount, 30) << "the R key seeks only through recorded changes";
    EXPECT_EQ(p.tl.events[0].kind, EventKind::sceneChange);
    EXPECT_EQ(p.tl.events[0].value, 7);
    EXPECT_EQ(p.tl.events[0].start, 100.0f);
    // The 31st change still happens; it only has no R-key time.
    ASSERT_EQ(p.tl.eventCount, 31);
    EXPECT_EQ(p.tl.events[30].kind, EventKind::sceneChange);
    EXPECT_EQ(p.tl.events[30].value, 30);
    EXPECT_EQ(p.tl.events[30].start, 90.0f);
    ASSERT_EQ(p.notes.messages.size(), 1u);
    EXPECT_EQ(p.notes.messages[0], "too many scene changes for the R key in timing script!\n >> changescene 30 : 90\n");
    sceneNumber = 0;
    // At 95 s every change but the one at 100 s is due. They fire in file order, so the last line
    // decides and leaves 30.
    runTimelinePass(p.tl, 95.0f, nullptr);
    EXPECT_EQ(sceneNumber, 30);
}

TEST(TimingScript, ACopyOfAnObjectOutsideTheTableStillTakesItsNumber)
{
    pictureTiles = {{"a.jpg", {1, 1}}, {"b.jpg", {2, 1}}};
    Parsed p;
    // a.jpg takes slot 66, so b.jpg starts at 67. The failed copy still uses up object 2; if it
    // did not, b.jpg would land in object 2 and the +picpos line would move an empty object 3.
    parse(p, "+createobject 1 : a.jpg - 0\n+copyobject 2 : 9\n+createobject 3 : b.jpg - 2\n+picpos 3 : 0.5 / 0\n");
    ASSERT_EQ(p.notes.messages.size(), 1u);
    EXPECT_EQ(p.notes.messages[0], "picture number out of range in timing script!\n >> +copyobject 2 : 9\n");
    EXPECT_EQ(p.tl.objects[2].textureSlot, PictureObject{}.textureSlot); // left at its defaults
    EXPECT_EQ(p.tl.objects[2].mode, PictureObject{}.mode);
    EXPECT_EQ(p.tl.objects[3].textureSlot, 67); // b.jpg: the object its line numbers
    EXPECT_EQ(p.tl.objects[3].mode, PictureMode::add);
    EXPECT_FLOAT_EQ(p.tl.objects[3].x, 0.5f);
    // The table of fake pictures is shared by the tests, so entries left here would give later
    // scripts tiles they do not expect.
    pictureTiles.clear();
}

TEST(TimingScript, CreationLinesFillObjectsInOrderWhateverTheirNumber)
{
    pictureTiles = {{"wide.jpg", {2, 1}}, {"square.jpg", {1, 1}}, {"mask.jpg", {2, 1}}, {"light.jpg", {2, 1}}};
    Parsed p;
    // Objects are filled from 1 upwards in line order, so the "5" of the first line plays no part.
    // Slots follow the loads: wide.jpg 66 and 67, mask.jpg 68 and 69, light.jpg 70 and 71,
    // square.jpg 72, and square.jpg once more 73. The copy loads nothing and shares the slots of
    // object 2.
    parse(p, "+createobject 5 : wide.jpg - 2\n"
             "+createmaskedobject 2 : mask.jpg / light.jpg\n"
             "+copyobject 3 : 2\n"
             "+createobject 4 : square.jpg - 7\n"
             "+picpos 1 : -0.5 / 0.25\n"
             "+createobject 6 :\n"); // no name, no mode: both from the lines before
    // The streamed text is evaluated only when the assertion fails, so messages[0] is not touched
    // while the list is empty.
    ASSERT_TRUE(p.notes.messages.empty()) << p.notes.messages[0];
    ASSERT_EQ(p.tl.objects.size(), 7u);
    const PictureObject& first = p.tl.objects[1];
    EXPECT_EQ(first.mode, PictureMode::add);
    EXPECT_EQ(first.textureSlot, 66);
    EXPECT_EQ(first.tilesX, 2);
    EXPECT_EQ(first.tilesY, 1);
    EXPECT_FLOAT_EQ(first.x, -0.5f);
    // +picpos sets the current position and the base together; moves and jitter start from the
    // base, so one without the other would make the picture jump.
    EXPECT_FLOAT_EQ(first.baseX, -0.5f);
    EXPECT_FLOAT_EQ(first.y, 0.25f);
    EXPECT_FLOAT_EQ(first.baseY, 0.25f);
    const PictureObject& masked = p.tl.objects[2];
    EXPECT_EQ(masked.mode, PictureMode::masked);
    EXPECT_EQ(masked.textureSlot, 68); // mask first, then the added picture
    EXPECT_EQ(masked.secondSlot, 70);
    const PictureObject& copy = p.tl.objects[3];
    EXPECT_EQ(copy.mode, PictureMode::masked);
    EXPECT_EQ(copy.textureSlot, 68);
    EXPECT_EQ(copy.secondSlot, 70);
    EXPECT_EQ(copy.tilesX, 2);
    EXPECT_FLOAT_EQ(copy.x, 0.0f); // position and the rest keep their defaults
    EXPECT_EQ(p.tl.objects[4].mode, 7);
    EXPECT_EQ(p.tl.objects[4].textureSlot, 72);
    EXPECT_EQ(p.tl.objects[5].textureSlot, 73); // square.jpg again: a second load
    EXPECT_EQ(p.tl.objects[5].mode, 7);
    EXPECT_EQ(nextTextureSlot, 74);
    EXPECT_EQ(p.tl.objects[0].textureSlot, 39); // object 0 is never created
    EXPECT_EQ(p.tl.objects[6].textureSlot, 39); // the +picpos line's entry stays unused
    EXPECT_EQ(loadedNames, (std::vector<std::string>{"wide.jpg", "mask.jpg", "light.jpg", "square.jpg", "square.jpg"}));
    // A copy also takes over the picture names of its source, the mask first and then the added
    // picture.
    EXPECT_EQ(p.notes.objectPictures[3], (std::vector<std::string>{"mask.jpg", "light.jpg"}));
    pictureTiles.clear();
}

TEST(TimingScript, TilesPastSlot150AreReported)
{
    pictureTiles = {{"big.jpg", {8, 4}}};
    Parsed p;
    std::string text;
    for (int i = 0; i < 3; ++i) text += "+createobject " + std::to_string(i + 1) + " : big.jpg - 0\n";
    // The pictures take slots 66 to 97, 98 to 129 and 130 to 161; only the last range goes beyond
    // 150.
    parse(p, text); // 3 x 32 tiles from slot 66: the third picture runs past 150
    ASSERT_EQ(p.notes.messages.size(), 1u);
    EXPECT_EQ(p.notes.messages[0], "too many picture tiles in timing script!\n >> +createobject 3 : big.jpg - 0\n");
    pictureTiles.clear();
}

TEST(TimingScript, MessagesGoToMessageBoxesWithoutNotes)
{
    // The hook is a plain function pointer, so its lambda cannot capture a local. A static vector
    // works, but it outlives the test body and has to be cleared first.
    static std::vector<std::string> boxes;
    boxes.clear();
    setMessageHook([](const char* caption, const char* text, MessageButtons) {
        boxes.push_back(std::string(caption) + "|" + text);
        return true;
    });
    Timeline tl;
    const std::string text = "picdisplay 0 : 1 : 2\nwhat\n";
    parseTimingText(tl, text.data(), text.size(), skipPictureTiles, nullptr);
    // The runner's hook goes back before the first assertion, because a failing ASSERT leaves the
    // test at once.
    restoreTestMessageHook();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "qv2ooo|error in timing script!\n >> what\n");
    // Both lines got room for an event, but the unknown word filled none.
    EXPECT_EQ(tl.eventCapacity, 2);
    EXPECT_EQ(tl.eventCount, 1);
}

TEST(TimingScript, MissingFileEndsTheProcessWithCode1)
{
    Timeline tl;
    // The statement runs in a child process, so neither its exit nor the removed hook reaches this
    // one. The pattern is matched against the child's stderr, and batch mode, switched on in main,
    // keeps the box from waiting for a key.
    EXPECT_EXIT(
        {
            setMessageHook(nullptr); // the box's line is what the test reads
            parseTimingScript(tl, "/nonexistent/timing.txt");
        },
        testing::ExitedWithCode(1), "qv2ooo: timing script not found:");
}

// ---------------------------------------------------------------------------------------------
// Tiles

namespace {

// Every pixel tells where it came from: red and green the low bits of x and y, blue the high bits.
std::vector<unsigned char> codedPicture(int width, int height)
{
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = (unsigned char)(x & 255);
            p[1] = (unsigned char)(y & 255);
            // The x part takes the upper four bits and the y part the lower four, so positions
            // stay distinct up to 4095 in each direction. Pixel (300, 520) becomes 44, 8 and 1 *
            // 16 + 2 = 18.
            p[2] = (unsigned char)((x >> 8) * 16 + (y >> 8));
        }
    return rgb;
}

std::vector<unsigned char> slotPixels(int slot)
{
    // The buffer fits a 256 x 256 texture exactly and glGetTexImage does not check its size, so
    // the slot must hold a texture of that size. The context it was uploaded in must be current.
    std::vector<unsigned char> rgb(256 * 256 * 3);
    glBindTexture(GL_TEXTURE_2D, TextureTable[slot]);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// Tile pixel (x, y) must hold picture pixel (px, py).
void expectTilePixel(const std::vector<unsigned char>& tile, int x, int y, int px, int py)
{
    const unsigned char* p = &tile[(size_t(y) * 256 + x) * 3];
    EXPECT_EQ(p[0], px & 255) << "tile pixel " << x << "," << y;
    EXPECT_EQ(p[1], py & 255) << "tile pixel " << x << "," << y;
    EXPECT_EQ(p[2], (px >> 8) * 16 + (py >> 8)) << "tile pixel " << x << "," << y;
}

} // namespace

TEST(TimingScript, PicturesAreCutInto256PixelTilesStarting255Apart)
{
    ASSERT_TRUE(useTestContext(64, 64));
    struct Case {
        // The tile count is the size divided by 256, rounded down, although tiles start 255 apart.
        // 767 pixels would hold a third tile from 510 to 765, but 767 / 256 gives 2. A picture 200
        // wide has no column: it keeps its two rows in the count and takes 0 slots.
        int width, height, tilesX, tilesY;
    } cases[] = {{512, 256, 2, 1}, {300, 300, 1, 1}, {200, 600, 0, 2}, {767, 520, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Timeline tl;
        nextTextureSlot = 66;
        std::vector<unsigned char> picture = codedPicture(c.width, c.height);
        EXPECT_EQ(cutPictureTiles(tl, c.width, c.height, picture.data()), 66);
        EXPECT_EQ(tl.lastTilesX, c.tilesX);
        EXPECT_EQ(tl.lastTilesY, c.tilesY);
        EXPECT_EQ(nextTextureSlot, 66 + c.tilesX * c.tilesY);
        for (int col = 0; col < c.tilesX; ++col)
            for (int row = 0; row < c.tilesY; ++row) {
                // Slots run down a column before they go right: with 2 x 2 tiles, column 1 row 0
                // is in slot 66 + 2 = 68.
                std::vector<unsigned char> tile = slotPixels(66 + col * c.tilesY + row); // column-major
                for (int corner = 0; corner < 4; ++corner) {
                    // Bit 0 of corner picks the right edge and bit 1 the far row, which gives all
                    // four corners. Neighbours share a line of pixels: column 255 of tile 0 and
                    // column 0 of tile 1 both hold picture column 255.
                    const int x = corner & 1 ? 255 : 0, y = corner & 2 ? 255 : 0;
                    expectTilePixel(tile, x, y, 255 * col + x, 255 * row + y);
                }
                // A point with different x and y, off the middle, would reveal a tile that is
                // mirrored or has its axes swapped.
                expectTilePixel(tile, 17, 200, 255 * col + 17, 255 * row + 200);
            }
    }
}

TEST(TimingScript, TilesPastTheTableAreCountedButNotUploaded)
{
    ASSERT_TRUE(useTestContext(64, 64));
    Timeline tl;
    std::vector<unsigned char> picture = codedPicture(768, 256);
    nextTextureSlot = 150;
    const GLuint before = TextureTable[150];
    // 768 pixels make three tiles for slots 150 to 152, but the table ends at 150. The counter
    // still goes to 153, so the caller can tell from it that the picture did not fit.
    EXPECT_EQ(cutPictureTiles(tl, 768, 256, picture.data()), 150);
    EXPECT_EQ(nextTextureSlot, 153);
    EXPECT_NE(TextureTable[150], before);
    expectTilePixel(slotPixels(150), 3, 4, 3, 4);
}

TEST(TimingScript, TheShowsLoaderTakesEveryPictureFromTheDataArchive)
{
    ASSERT_TRUE(useTestContext(64, 64));
    std::vector<unsigned char> grey(512 * 256 * 3, 180);
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    // With a null pointer and size 0 the library allocates the output itself, which is why tjFree
    // has to release it. The bytes are copied into a string before that. Pitch 0 means rows
    // without padding.
    tjCompress2(encoder, grey.data(), 512, 0, 256, TJPF_RGB, &jpeg, &jpegSize, TJSAMP_444, 90, 0);
    const std::string wide(reinterpret_cast<char*>(jpeg), jpegSize);
    tjFree(jpeg);
    tjDestroy(encoder);
    const std::string other = "not a picture";
    // The members hold plain pointers into `other` and `wide`, so both strings must stay alive and
    // unchanged until the archive is written.
    std::vector<RarWriteMember> members = {
        {"other.jpg", reinterpret_cast<const unsigned char*>(other.data()), other.size(), 0, 0x20},
        {"wide.jpg", reinterpret_cast<const unsigned char*>(wide.data()), wide.size(), 0, 0x20}};
    std::vector<unsigned char> archive;
    ASSERT_TRUE(rarWriteArchive(archive, members, "mapletrunk42"));
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "timing-archive";
    fs::create_directories(dir);
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the parser opens it.
    std::ofstream(dir / "demo.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
    std::ofstream(dir / "timing.txt") << "+createobject 1 : wide.jpg - 0\n+createobject 2 : gone.jpg - 0\n"
                                         "+createobject 3 : wide.jpg - 1\n+createobject 4 : other.jpg - 0\n";
    const fs::path previous = fs::current_path();
    // The script is opened by a relative name, so the test moves into its directory. It moves back
    // before the checks, as a failing ASSERT would otherwise leave later tests in the wrong place.
    fs::current_path(dir);
    static std::vector<std::string> boxes;
    boxes.clear();
    setMessageHook([](const char*, const char* text, MessageButtons) {
        boxes.push_back(text);
        return true;
    });
    removeMemberDirectory(); // a fresh one, whatever earlier tests in this process left
    // Must equal the password the archive was written with, or no member could be extracted.
    archivePassword = "mapletrunk42";
    nextTextureSlot = 66;
    Timeline tl;
    parseTimingScript(tl, "timing.txt");
    restoreTestMessageHook();
    const fs::path extracted = fs::path(memberPath("wide.jpg")).parent_path();
    fs::current_path(previous);

    // One box for the missing member and none for other.jpg: a file that is there but does not
    // decode is passed over silently and gets no tiles.
    EXPECT_EQ(boxes, std::vector<std::string>{"rar error!\n'gone.jpg': no such member\n"});
    ASSERT_EQ(tl.objects.size(), 5u);
    EXPECT_EQ(tl.objects[1].textureSlot, 66);
    EXPECT_EQ(tl.objects[1].tilesX, 2);
    EXPECT_EQ(tl.objects[1].tilesY, 1);
    EXPECT_EQ(tl.objects[2].textureSlot, 68); // nothing to cut: no tiles, no slots
    EXPECT_EQ(tl.objects[2].tilesX, 0);
    EXPECT_EQ(tl.objects[3].textureSlot, 68); // the same member read a second time
    EXPECT_EQ(tl.objects[3].tilesX, 2);
    EXPECT_EQ(tl.objects[4].tilesX, 0); // extracted, but not a JPEG
    // Two loads of the 2-tile picture use 66 to 69; the two that failed use nothing.
    EXPECT_EQ(nextTextureSlot, 70);
    for (int slot = 66; slot < 70; ++slot) EXPECT_NE(TextureTable[slot], 0u) << slot;
    EXPECT_TRUE(fs::is_empty(extracted)) << "every extracted picture is deleted again";

    // Once the table is full, a picture named again takes its slots without being read again.
    std::ofstream(dir / "timing.txt") << "+createobject 1 : wide.jpg - 0\n+createobject 2 : wide.jpg - 0\n"
                                         "+createobject 3 : wide.jpg - 0\n";
    fs::current_path(dir);
    // The first picture takes 149 and 150, the last two places. The others get 151 and 153 as
    // first slots, past the table, with tile counts remembered from the first load, and the
    // counter ends at 149 + 3 * 2 = 155.
    nextTextureSlot = 149;
    Timeline full;
    boxes.clear();
    setMessageHook([](const char*, const char* text, MessageButtons) {
        boxes.push_back(text);
        return true;
    });
    // Each extraction prints a line, so the captured text tells how often the archive was read:
    // one line for three pictures.
    testing::internal::CaptureStdout();
    parseTimingScript(full, "timing.txt");
    const std::string out = testing::internal::GetCapturedStdout();
    restoreTestMessageHook();
    fs::current_path(previous);
    EXPECT_EQ(boxes.size(), 2u); // "too many picture tiles" for the second and third
    EXPECT_EQ(out, "  o writing " + std::to_string(wide.size()) + " bytes to 'wide.jpg'...OK.\n\n");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(full.objects[size_t(i)].textureSlot, 149 + 2 * (i - 1)) << i;
        EXPECT_EQ(full.objects[size_t(i)].tilesX, 2) << i;
        EXPECT_EQ(full.objects[size_t(i)].tilesY, 1) << i;
    }
    EXPECT_EQ(nextTextureSlot, 155);
    fs::remove_all(dir);
}

TEST(TimingScript, AMissingPictureGetsNoTiles)
{
    ASSERT_TRUE(useTestContext(64, 64));
    // The load reports its failure in a box, which the runner's hook would count as a test
    // failure; this one swallows it.
    setMessageHook([](const char*, const char*, MessageButtons) { return true; }); // "rar error!"
    Timeline tl;
    nextTextureSlot = 80;
    // A failed load still returns the current slot, so zero tile counts are what marks the picture
    // as empty.
    EXPECT_EQ(loadPictureTiles(tl, "missing.jpg"), 80);
    restoreTestMessageHook();
    EXPECT_EQ(tl.lastTilesX, 0);
    EXPECT_EQ(tl.lastTilesY, 0);
    EXPECT_EQ(nextTextureSlot, 80);
}
