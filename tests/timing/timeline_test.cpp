/*
 * Builds small timelines by hand, plays them at chosen times and checks what their events did to
 * the pictures, the global show values and the list of drawn pictures. makeTimeline sets up the
 * objects and the room for events, the adders then append events in the order of their calls, and
 * pass plays one moment. Events keep state between passes, so the order of the times in a test
 * matters. Scene number, star moves and dot size are globals, which some tests reset.
 */
#include "timing/timeline.h"

#include "state/show_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Holds the pictures of the latest pass in drawing order. The pointers lead into the timeline's
// objects, so they are good only while that vector lives and is not resized.
std::vector<const PictureObject*> drawn;
void recordDraw(PictureObject& p) { drawn.push_back(&p); }

// A timeline with `objects` default pictures and room for `events` events.
void makeTimeline(Timeline& tl, int objects, int events)
{
    // Entry 0 belongs to no object line, so the table has one entry more than there are lines.
    tl.objects.assign(size_t(objects), PictureObject{});
    tl.objectLineCount = objects - 1;
    allocateEvents(tl, events);
}

void pass(Timeline& tl, float t)
{
    drawn.clear();
    runTimelinePass(tl, t, recordDraw);
}

} // namespace

TEST(Timeline, AddersFillTheNextRecordAndStopAtCapacity)
{
    Timeline tl;
    allocateEvents(tl, 3);
    EXPECT_TRUE(addSceneChange(tl, 4, 12.0f, 7));
    EXPECT_TRUE(addDisplay(tl, 1, 2, 1.0f, 5.0f));
    EXPECT_TRUE(addRamp(tl, 10, 1, 2.0f, 3.0f, 0.2f, 1.0f));
    // The room is used up: the adder reports false and must leave the three records as they are.
    EXPECT_FALSE(addRamp(tl, 2, 0, 0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(tl.eventCount, 3);
    EXPECT_EQ(tl.events[0].value, 7);
    EXPECT_EQ(tl.events[1].picture, 2);
    EXPECT_EQ(tl.events[1].end, 5.0f);
    // A ramp stores its one index twice, as value and as picture.
    EXPECT_EQ(tl.events[2].value, 1);
    EXPECT_EQ(tl.events[2].picture, 1);
    EXPECT_EQ(tl.events[2].to, 1.0f);
    EXPECT_EQ(tl.events[2].nextTime, 0.0f);
}

TEST(Timeline, RampWritesOnlyStrictlyInsideAndKeepsItsLastValue)
{
    // picsize from 0.3 to 0.5 over 10 to 12 s; the picture starts at a size the ramp never writes.
    struct Step {
        float t;
        float size;
        bool done;
    };
    // A write needs start < t < end, while closing needs t > end. At 11 s the size is 0.3 + 0.2 *
    // 0.5 = 0.4; 12 s itself writes nothing, so 0.4 stays and the 0.5 is never reached. A run that
    // jumps from 9 to 13 s closes the event without one write.
    const std::vector<std::vector<Step>> runs = {
        {{10.0f, 9.0f, false}, {11.0f, 0.4f, false}, {12.0f, 0.4f, false}, {12.01f, 0.4f, true}},
        {{11.5f, 0.45f, false}, {13.0f, 0.45f, true}, {11.0f, 0.45f, true}}, // closed: never reopens
        {{9.0f, 9.0f, false}, {13.0f, 9.0f, true}},                          // skipped over entirely
    };
    for (const std::vector<Step>& run : runs) {
        Timeline tl;
        makeTimeline(tl, 1, 1);
        tl.objects[0].size = 9.0f;
        addRamp(tl, EventKind::size, 0, 10.0f, 12.0f, 0.3f, 0.5f);
        for (const Step& s : run) {
            SCOPED_TRACE(s.t);
            pass(tl, s.t);
            EXPECT_NEAR(tl.objects[0].size, s.size, 1e-6f);
            EXPECT_EQ(tl.events[0].done, s.done);
        }
    }
}

TEST(Timeline, EachKindDrivesItsValue)
{
    struct Case {
        int kind;
        float from, to;
        float PictureObject::*field; // null: checked below
        float expected;              // at the middle of the interval
    } cases[] = {
        {EventKind::size, 0.3f, 0.5f, &PictureObject::size, 0.4f},
        {EventKind::alpha, 1.0f, 0.0f, &PictureObject::alpha, 0.5f},
        {EventKind::rotation, 0.0f, 90.0f, &PictureObject::rotation, 45.0f},
        {EventKind::moveX, 0.0f, 1.0f, &PictureObject::x, 0.2f - 0.5f}, // left of baseX 0.2
        {EventKind::moveY, 0.0f, 1.0f, &PictureObject::y, -0.1f + 0.5f}, // up from baseY -0.1
        {EventKind::moveY, 3.0f, 4.0f, &PictureObject::y, -0.1f + 0.5f}, // only the delta counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Timeline tl;
        makeTimeline(tl, 2, 1);
        // Bases other than 0 show that a move adds to the base position instead of replacing it.
        tl.objects[1].baseX = tl.objects[1].x = 0.2f;
        tl.objects[1].baseY = tl.objects[1].y = -0.1f;
        addRamp(tl, c.kind, 1, 2.0f, 4.0f, c.from, c.to);
        pass(tl, 3.0f);
        EXPECT_NEAR(tl.objects[1].*c.field, c.expected, 1e-6f);
        EXPECT_EQ(tl.objects[0].size, 0.3f); // object 0 untouched
    }
}

TEST(Timeline, BlurTurnsOnWithAGrowingStepAndOffWhenItCloses)
{
    Timeline tl;
    makeTimeline(tl, 1, 1);
    addRamp(tl, EventKind::blur, 0, 0.0f, 2.0f, 0.0f, 0.1f);
    pass(tl, 0.5f);
    EXPECT_TRUE(tl.objects[0].blurOn);
    EXPECT_NEAR(tl.objects[0].blurStep, 0.025f, 1e-6f);
    pass(tl, 1.5f);
    EXPECT_NEAR(tl.objects[0].blurStep, 0.075f, 1e-6f);
    pass(tl, 2.5f);
    // Closing switches the blur off, whereas a size ramp leaves its last value behind.
    EXPECT_FALSE(tl.objects[0].blurOn);
    EXPECT_TRUE(tl.events[0].done);
}

TEST(Timeline, JitterJumpsFromTheFirstPassOnEveryIntervalUntilItCloses)
{
    seedShowRandom(showRandom, 7);
    Timeline tl;
    makeTimeline(tl, 1, 1);
    tl.objects[0].baseX = 0.5f;
    tl.objects[0].baseY = -0.5f;
    // For a jitter the last two numbers are the interval, 0.1 s, and a divisor: a coordinate lands
    // on its base or on base + 1 / 50 = 0.02, which is what onGrid accepts.
    addRamp(tl, EventKind::jitter, 0, 5.0f, 6.0f, 0.1f, 50.0f);
    auto onGrid = [&](float v, float base) { return std::fabs(v - base) < 1e-6f || std::fabs(v - base - 0.02f) < 1e-6f; };
    pass(tl, 0.5f); // before its start
    EXPECT_TRUE(onGrid(tl.objects[0].x, 0.5f));
    EXPECT_TRUE(onGrid(tl.objects[0].y, -0.5f));
    EXPECT_FLOAT_EQ(tl.events[0].nextTime, 0.6f);
    pass(tl, 0.6f); // not yet past nextTime
    EXPECT_FLOAT_EQ(tl.events[0].nextTime, 0.6f);
    // The next jump is counted from the time of the pass, 0.65 + 0.1, and not from the missed 0.6.
    pass(tl, 0.65f);
    EXPECT_FLOAT_EQ(tl.events[0].nextTime, 0.75f);
    bool sawBoth[2] = {};
    // Steps of 0.11 s are longer than the interval, so every pass in this loop jumps: 48 draws in
    // which both positions should turn up.
    for (float t = 0.8f; t < 6.0f; t += 0.11f) {
        pass(tl, t);
        EXPECT_TRUE(onGrid(tl.objects[0].x, 0.5f));
        sawBoth[std::fabs(tl.objects[0].x - 0.5f) > 0.01f] = true;
    }
    EXPECT_TRUE(sawBoth[0] && sawBoth[1]);
    pass(tl, 6.1f);
    EXPECT_TRUE(tl.events[0].done);
    const float parked = tl.objects[0].x;
    pass(tl, 7.0f);
    EXPECT_EQ(tl.objects[0].x, parked);
}

TEST(Timeline, JitterWithDivisorZeroDoesNotMove)
{
    Timeline tl;
    makeTimeline(tl, 1, 1);
    tl.objects[0].baseX = tl.objects[0].x = 0.25f;
    // Divisor 0 has to be handled apart, since a float 1 / 0 is infinite and would throw the
    // picture out of view.
    addRamp(tl, EventKind::jitter, 0, 0.0f, 10.0f, 0.1f, 0.0f);
    for (float t : {0.5f, 1.0f, 5.0f}) {
        pass(tl, t);
        EXPECT_EQ(tl.objects[0].x, 0.25f);
        EXPECT_EQ(tl.objects[0].y, 0.0f);
    }
}

TEST(Timeline, GlobalValuesFollowTheirEvents)
{
    const float savedStarMove[3] = {starMove[0], starMove[1], starMove[2]};
    Timeline tl;
    makeTimeline(tl, 1, 3);
    addRamp(tl, EventKind::starMove, 1, 0.0f, 2.0f, 0.2f, 1.0f);
    addRamp(tl, EventKind::dotSize, 0, 0.0f, 2.0f, 0.0f, 0.1f);
    addRamp(tl, EventKind::cameraSwingX, 0, 0.0f, 2.0f, 5.0f, 6.0f);
    pass(tl, 1.0f);
    EXPECT_FLOAT_EQ(starMove[0], savedStarMove[0]);
    EXPECT_FLOAT_EQ(starMove[1], 0.6f);
    EXPECT_FLOAT_EQ(starMove[2], savedStarMove[2]);
    EXPECT_FLOAT_EQ(dotSize, 0.05f);
    pass(tl, 2.5f);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(tl.events[size_t(i)].done);
    EXPECT_EQ(tl.objects[0].x, 0.0f); // cameraschwingx drives nothing
    resetShowState();
}

TEST(Timeline, SceneAtStartIsTheLastChangeAtZeroInFileOrder)
{
    Timeline tl;
    makeTimeline(tl, 1, 4);
    EXPECT_EQ(sceneAtStart(tl), 0); // a script without scene changes
    // Two changes at 0 s and one later: the later line at 0 wins with 9, and 24 s is ignored.
    // Events already done do not count, so the question has to be asked before the first pass.
    addSceneChange(tl, EventKind::sceneChange, 0.0f, 7);
    addSceneChange(tl, EventKind::sceneChange, 24.0f, 1);
    addSceneChange(tl, EventKind::sceneChange, 0.0f, 9);
    EXPECT_EQ(sceneAtStart(tl), 9);
    tl.events[2].done = true; // already fired
    EXPECT_EQ(sceneAtStart(tl), 7);
}

TEST(Timeline, SceneChangesFireAtTheirStartInFileOrder)
{
    resetShowState();
    Timeline tl;
    makeTimeline(tl, 1, 3);
    addSceneChange(tl, EventKind::sceneChange, 12.0f, 7);
    addSceneChange(tl, EventKind::sceneChange, 20.0f, 1);
    addSceneChange(tl, EventKind::sceneChange, 30.0f, 5);
    pass(tl, 11.99f);
    EXPECT_EQ(sceneNumber, 0);
    pass(tl, 12.0f); // t >= start
    EXPECT_EQ(sceneNumber, 7);
    EXPECT_TRUE(tl.events[0].done);
    // 99 is a number that no event here sets, so a second firing would show.
    sceneNumber = 99;
    pass(tl, 13.0f); // closed: does not fire again
    EXPECT_EQ(sceneNumber, 99);
    pass(tl, 35.0f); // a jump past two changes: both fire, the later one decides
    EXPECT_EQ(sceneNumber, 5);
    EXPECT_TRUE(tl.events[1].done && tl.events[2].done);
    resetShowState();
}

TEST(Timeline, PicturesDrawWhileOpenInTheOrderOfTheirLines)
{
    Timeline tl;
    makeTimeline(tl, 3, 4);
    // Picture 2 has the earlier display line and is therefore drawn first, despite its higher
    // index.
    addDisplay(tl, 1, 2, 1.0f, 3.0f);
    addRamp(tl, EventKind::size, 1, 0.0f, 10.0f, 0.0f, 1.0f);
    addRamp(tl, EventKind::size, 1, 0.0f, 10.0f, 2.0f, 3.0f); // later line wins
    addDisplay(tl, 1, 1, 0.0f, 3.0f);
    pass(tl, 0.0f);
    EXPECT_TRUE(drawn.empty()); // start < t is strict
    pass(tl, 2.0f);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], &tl.objects[2]);
    EXPECT_EQ(drawn[1], &tl.objects[1]);
    // Both ramps write at 2 s, first 0.2 and then 2 + 0.2 = 2.2. They stand before this picture's
    // display line, so it is drawn with the new size.
    EXPECT_FLOAT_EQ(tl.objects[1].size, 2.2f);
    pass(tl, 3.0f);
    EXPECT_TRUE(drawn.empty()); // t < end is strict
    // At t == end the picture is no longer drawn, but the event closes only once t is greater.
    EXPECT_FALSE(tl.events[0].done);
}

TEST(Timeline, EventsNamingAPictureOutsideTheTableAreSkipped)
{
    Timeline tl;
    makeTimeline(tl, 1, 3);
    // Indices above the table, below 0 and beyond the three star moves: each would touch foreign
    // memory if the pass used it unchecked.
    addDisplay(tl, 1, 5, 0.0f, 10.0f);
    addRamp(tl, EventKind::jitter, -1, 0.0f, 10.0f, 0.1f, 5.0f);
    addRamp(tl, EventKind::starMove, 7, 0.0f, 10.0f, 0.0f, 1.0f);
    pass(tl, 5.0f);
    EXPECT_TRUE(drawn.empty());
}
