#include "timing/timeline.h"

#include "state/show_state.h"

#include <cstdlib>


void allocateEvents(Timeline& tl, int n)
{
    if (n < 0) n = 0;
    tl.events.assign(size_t(n), TimelineEvent{});
    tl.eventCapacity = n;
    tl.eventCount = 0;
}

static TimelineEvent* nextEvent(Timeline& tl)
{
    if (tl.eventCount < 0 || tl.eventCount >= tl.eventCapacity ||
        tl.eventCount >= int(tl.events.size()))
        return nullptr;
    return &tl.events[size_t(tl.eventCount++)];
}

bool addSceneChange(Timeline& tl, int kind, float start, int value)
{
    TimelineEvent* e = nextEvent(tl);
    if (!e) return false;
    e->kind = kind;
    e->start = start;
    e->value = value;
    return true;
}

bool addDisplay(Timeline& tl, int kind, int picture, float start, float end)
{
    TimelineEvent* e = nextEvent(tl);
    if (!e) return false;
    e->kind = kind;
    e->picture = picture;
    e->start = start;
    e->end = end;
    return true;
}

bool addRamp(Timeline& tl, int kind, int index, float start, float end, float from, float to)
{
    TimelineEvent* e = nextEvent(tl);
    if (!e) return false;
    e->kind = kind;
    e->picture = index;
    e->value = index;
    e->start = start;
    e->end = end;
    e->from = from;
    e->to = to;
    return true;
}

static bool drivesPicture(int kind)
{
    return kind == EventKind::display || kind == EventKind::size || kind == EventKind::alpha ||
           (kind >= EventKind::rotation && kind <= EventKind::jitter);
}

static bool isRamp(int kind) { return kind >= EventKind::size && kind <= EventKind::cameraSwingX && kind != EventKind::sceneChange; }

// Step 1: inside the open interval (start < t < end, both strict) a ramp writes from + fraction
// of (to - from). Nothing is written before start, and nothing at or after end: a closed ramp
// keeps the last value written inside.
static void applyRamp(TimelineEvent& e, PictureObject* p, float t)
{
    if (!(e.start < t && t < e.end) || !isRamp(e.kind)) return;
    const float f = (t - e.start) / (e.end - e.start);
    const float d = f * (e.to - e.from);
    switch (e.kind) {
    case EventKind::size: p->size = e.from + d; break;
    case EventKind::alpha: p->alpha = e.from + d; break;
    case EventKind::rotation: p->rotation = e.from + d; break;
    case EventKind::blur:
        p->blurOn = true;
        p->blurStep = d; // the delta alone: blur fades in from a step of 0
        break;
    case EventKind::moveX: p->x = p->baseX - d; break;
    case EventKind::moveY: p->y = p->baseY + d; break;
    case EventKind::starMove:
        if (e.value >= 0 && e.value < 3) starMove[e.value] = e.from + d;
        break;
    case EventKind::dotSize: dotSize = e.from + d; break;
    default: break; // jitter (step 2) and cameraschwingx drive nothing here
    }
}

// Step 2: a jitter event jumps from the first pass on, before its start too, whenever t has
// passed nextTime (t > nextTime). A divisor of 0 would throw the picture to infinity: no jump.
static void applyJitter(TimelineEvent& e, PictureObject* p, float t)
{
    if (e.kind != EventKind::jitter || !(t > e.nextTime) || e.to == 0.0f) return;
    const int r1 = nextShowRandom(showRandom) % 2;
    const int r2 = nextShowRandom(showRandom) % 2;
    p->x = p->baseX + float(r1) / e.to;
    p->y = p->baseY + float(r2) / e.to;
    e.nextTime = t + e.from;
}

void runTimelinePass(Timeline& tl, float t, PictureDrawer draw)
{
    const int count = tl.eventCount < int(tl.events.size()) ? tl.eventCount
                                                                         : int(tl.events.size());
    for (tl.cursor = 0; tl.cursor < count; ++tl.cursor) {
        TimelineEvent& e = tl.events[size_t(tl.cursor)];
        if (e.done) continue;
        PictureObject* p = nullptr;
        if (drivesPicture(e.kind)) {
            // The parser drops lines naming a picture outside the table; a record that still
            // names one is skipped rather than written through.
            if (e.picture < 0 || e.picture >= int(tl.objects.size())) continue;
            p = &tl.objects[size_t(e.picture)];
        }
        applyRamp(e, p, t);
        applyJitter(e, p, t);
        // Step 3: a scene change fires at t >= start, exactly at start too.
        if (e.kind == EventKind::sceneChange && t >= e.start) {
            sceneNumber = e.value;
            e.done = true;
        }
        // Step 4: the picture shows while start < t < end (both strict).
        if (e.kind == EventKind::display && e.start < t && t < e.end && draw) draw(*p);
        // Step 5: closed once t is past both start and end; a blur switches off as it closes.
        if (t > e.start && t > e.end) {
            e.done = true;
            if (e.kind == EventKind::blur) p->blurOn = false;
        }
    }
}

int sceneAtStart(const Timeline& tl)
{
    int number = 0;
    for (const TimelineEvent& e : storedEvents(tl))
        if (e.kind == EventKind::sceneChange && !e.done && e.start <= 0.0f) number = e.value;
    return number;
}

void drawPictureOverlay(Timeline& tl) { runTimelinePass(tl, demoTime, drawPicture); }
