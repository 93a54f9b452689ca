/*
 * Compares two versions of a timeline and moves playback progress from one to the other. Both
 * entry points first match events by the run they share at the front and at the back, so only the
 * middle counts as changed; picture objects are matched by index. firstDifference turns the
 * changes into the earliest time at which they can show, and carryOver copies the played state of
 * whatever matched into a copy of the edited timeline.
 */
#include "timing/timeline_edit.h"

#include "timing/timeline.h"

#include <algorithm>
#include <limits>

static bool sameEvent(const TimelineEvent& a, const TimelineEvent& b)
{
    // done and nextTime are left out because the pass changes them while playing; they are
    // progress, not script content.
    return a.kind == b.kind && a.start == b.start && a.end == b.end && a.value == b.value && a.picture == b.picture &&
           a.from == b.from && a.to == b.to;
}

static bool sameObject(const PictureObject& a, const PictureObject& b)
{
    return a.textureSlot == b.textureSlot && a.mode == b.mode && a.x == b.x && a.y == b.y && a.baseX == b.baseX &&
           a.baseY == b.baseY && a.alpha == b.alpha && a.size == b.size && a.rotation == b.rotation &&
           a.secondSlot == b.secondSlot && a.blurStep == b.blurStep && a.tilesX == b.tilesX && a.tilesY == b.tilesY &&
           a.blurOn == b.blurOn;
}

// The events both files share: equal from the start on (prefix), and equal from the end back
// (suffix), not overlapping. Everything between is what the edit changed.
struct SharedEvents {
    size_t prefix = 0, suffix = 0;
};

static SharedEvents sharedEvents(const Timeline& a, const Timeline& b)
{
    const std::span<const TimelineEvent> ea = storedEvents(a), eb = storedEvents(b);
    SharedEvents shared;
    while (shared.prefix < ea.size() && shared.prefix < eb.size() && sameEvent(ea[shared.prefix], eb[shared.prefix]))
        ++shared.prefix;
    // Caps the suffix so that no event is matched twice. With A A before and A A A edited, prefix
    // is 2 and room 0, so the third A counts as the change.
    const size_t room = std::min(ea.size(), eb.size()) - shared.prefix;
    while (shared.suffix < room && sameEvent(ea[ea.size() - 1 - shared.suffix], eb[eb.size() - 1 - shared.suffix]))
        ++shared.suffix;
    return shared;
}

// When an event can first change what plays: a jitter from the first frame, any other at its start.
static double firstEffect(const TimelineEvent& e) { return e.kind == EventKind::jitter ? 0.0 : double(e.start); }

// Scene changes leave picture at 0 and addRamp stores any index there, so without this test a
// starmove with index 2 would pass for a user of object 2.
static bool drivesPicture(int kind) { return kind != EventKind::sceneChange && kind != EventKind::starMove && kind != EventKind::dotSize && kind != EventKind::cameraSwingX; }

double firstDifference(const Timeline& before, const Timeline& edited)
{
    // Stays infinite when nothing differs, or when a changed object has no event driving it.
    double first = std::numeric_limits<double>::infinity();
    const SharedEvents shared = sharedEvents(before, edited);
    for (const Timeline* tl : {&before, &edited}) {
        const std::span<const TimelineEvent> events = storedEvents(*tl);
        for (size_t i = shared.prefix; i + shared.suffix < events.size(); ++i)
            first = std::min(first, firstEffect(events[i]));
    }
    const size_t objects = std::max(before.objects.size(), edited.objects.size());
    for (size_t o = 0; o < objects; ++o) {
        // An object present in only one table counts as changed.
        if (o < before.objects.size() && o < edited.objects.size() && sameObject(before.objects[o], edited.objects[o]))
            continue;
        for (const Timeline* tl : {&before, &edited})
            for (const TimelineEvent& e : storedEvents(*tl))
                if (drivesPicture(e.kind) && e.picture == int(o)) first = std::min(first, firstEffect(e));
    }
    return std::max(first, 0.0);
}

Timeline carryOver(const Timeline& played, const Timeline& before, const Timeline& edited)
{
    Timeline out = edited;
    const SharedEvents shared = sharedEvents(before, edited);
    const size_t nb = storedEvents(before).size(), ne = storedEvents(edited).size();
    auto carry = [&](size_t from, size_t to) {
        if (from >= played.events.size() || to >= out.events.size()) return;
        // Without done, a past scene change would fire again, as it fires at any t from its start
        // on.
        out.events[to].done = played.events[from].done;
        out.events[to].nextTime = played.events[from].nextTime;
    };
    for (size_t i = 0; i < shared.prefix; ++i) carry(i, i);
    // Counts back from each end, since an edit shifts indexes: with 4 events before and 5 edited,
    // m = 1 pairs 3 with 4.
    for (size_t m = 1; m <= shared.suffix; ++m) carry(nb - m, ne - m);
    const size_t objects = std::min({before.objects.size(), edited.objects.size(), played.objects.size()});
    // Closed ramps write nothing more, so their final values survive only in the played object,
    // which is taken whole.
    for (size_t o = 0; o < objects; ++o)
        if (sameObject(before.objects[o], edited.objects[o])) out.objects[o] = played.objects[o];
    return out;
}
