// An edited script against the playing one: from when on they play differently, and a state of
// the old one carried over to the new one equals the new one played to the same time.
#include "assets/textures.h"
#include "state/show_state.h"
#include "timing/timeline.h"
#include "timing/timeline_edit.h"
#include "timing/timing_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The slot counter is a global, so it goes back to 66 before each parse and two scripts start from
// equal ground. Without notes a parse error becomes a message box, which the test runner's hook
// turns into a failure.
Timeline parsed(const std::string& text)
{
    Timeline tl;
    nextTextureSlot = 66;
    parseTimingText(tl, text.data(), text.size(), skipPictureTiles, nullptr);
    return tl;
}

const std::string base = "changescene 7 : 0\nchangescene 1 : 24\n+createobject 1 : a.jpg - 0\n"
                         "+createobject 2 : b.jpg - 1\n+picpos 1 : 0.1 / 0.2\n+picpos 2 : -0.3 / 0\n"
                         "picdisplay 1 : 2 : 10\npicsize 1 : 3 : 4 / 0.3 - 0.5\npicdisplay 2 : 200 : 5\n";

// Replaces the first match. The text must contain `from`: otherwise find returns npos and replace
// throws std::out_of_range.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

} // namespace

TEST(TimelineEdit, FirstDifferenceIsTheEarliestMomentAnEditReaches)
{
    // +picpos has no time of its own, so moving picture 2 counts from its picdisplay at 200 s. A
    // change moved from 24 to 30 s already differs at 24, when the old script switches and the new
    // one does not. A jitter moves its picture before its start, hence 0 and not 190.
    struct Case {
        const char* name;
        std::string edited;
        double first;
    } cases[] = {
        {"the same script", base, INFINITY},
        {"a title at 200 s moved", replaced(base, "+picpos 2 : -0.3 / 0", "+picpos 2 : 0.3 / 0"), 200},
        {"a title at 200 s made longer", replaced(base, "picdisplay 2 : 200 : 5", "picdisplay 2 : 200 : 9"), 200},
        {"a scene change moved later", replaced(base, "changescene 1 : 24", "changescene 1 : 30"), 24},
        {"a line added at the end", base + "dotsize 50 : 2 / 0 - 0.1\n", 50},
        {"a line inserted before the others", "starmove 0 : 150 : 2 / 0 - 1\n" + base, 150},
        {"a jitter anywhere", base + "picwackel 2 : 190 : 5 / 0.1 : 20\n", 0},
        {"a ramp of the first title", replaced(base, "0.3 - 0.5", "0.3 - 0.6"), 3},
    };
    const Timeline before = parsed(base);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstDifference(before, parsed(c.edited)), c.first);
    }
}

TEST(TimelineEdit, CarriedOverStateEqualsTheEditedScriptPlayedAlike)
{
    const Timeline before = parsed(base);
    // The line put in front shifts every later event by one index, so state cannot be carried over
    // by position alone. Its 180 s come before the 200 s of the moved picture.
    const Timeline edited = parsed("dotsize 180 : 2 / 0 - 1\n" +
                                   replaced(base, "+picpos 2 : -0.3 / 0", "+picpos 2 : 0.3 / 0"));
    ASSERT_EQ(firstDifference(before, edited), 180);
    // Playing writes into a timeline, and carryOver also needs the unplayed original, so copies
    // are played.
    Timeline playedBefore = before, playedEdited = edited;
    // The last frame is at 5099 / 30 = 169.97 s: past both scene changes and the size ramp, but
    // short of the first difference at 180 s.
    for (int frame = 0; frame < 30 * 170; ++frame) {
        runTimelinePass(playedBefore, float(frame) / 30, nullptr);
        runTimelinePass(playedEdited, float(frame) / 30, nullptr);
    }
    const Timeline carried = carryOver(playedBefore, before, edited);
    ASSERT_EQ(carried.events.size(), playedEdited.events.size());
    for (size_t i = 0; i < carried.events.size(); ++i) {
        EXPECT_EQ(carried.events[i].done, playedEdited.events[i].done) << "event " << i;
        EXPECT_EQ(carried.events[i].nextTime, playedEdited.events[i].nextTime) << "event " << i;
    }
    ASSERT_EQ(carried.objects.size(), playedEdited.objects.size());
    for (size_t o = 0; o < carried.objects.size(); ++o) {
        EXPECT_EQ(carried.objects[o].x, playedEdited.objects[o].x) << "object " << o;
        EXPECT_EQ(carried.objects[o].size, playedEdited.objects[o].size) << "object " << o;
    }
}
