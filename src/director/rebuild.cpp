#include "director/rebuild.h"

#include "director/checkpoints.h"
#include "director/director.h"
#include "director/running_order.h"
#include "sound/soundtrack.h"
#include "state/show_state.h"
#include "timing/timeline.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <vector>

StopRequested stopRequested = nullptr;

long long frameAtSeconds(double seconds, double fps)
{
    if (!(fps > 0) || !(seconds > 0)) return 0;
    return std::llround(seconds * fps);
}

// Whether the frame drawn for a scene number covers the whole picture before drawing on it.
static bool clearsWholeFrame(int number)
{
    const Recipe* r = findRecipe(number);
    return r && r->function && !r->drawsOverLastFrame;
}

// The scene number each of frames from .. to draws, the state standing at frame `from`: from the
// timeline's scene changes still open, as the timeline pass fires them: each once, at the first
// frame whose time is at or past its start, in file order within a frame. Only scene changes
// move the scene number, and only while the overlay pass runs.
static std::vector<int> sceneNumbersOfFrames(long long from, long long to, double fps)
{
    std::vector<int> numbers(size_t(std::max(to - from + 1, 0LL)), 0);
    const std::span<const TimelineEvent> events = storedEvents(timeline);
    std::vector<bool> fired(events.size(), false);
    int current = sceneNumber;
    for (long long k = from; k <= to; ++k) {
        numbers[size_t(k - from)] = current;
        if (!overlayEnabled) continue;
        const float t = float(offlineFrameMs(k, fps)) * 0.001f;
        for (size_t e = 0; e < events.size(); ++e) {
            const TimelineEvent& ev = events[e];
            if (ev.kind != EventKind::sceneChange || fired[e] || ev.done || t < ev.start) continue;
            fired[e] = true;
            current = ev.value;
        }
    }
    return numbers;
}


// Draws one frame at ms of the music without the clock: what drawFrame does with the clock at ms.
static void replayFrame(int ms)
{
    setReplayTimeMs(ms);
    glDisable(GL_LIGHTING);
    demoTime = float(ms) * 0.001f; // as updateDemoTime turns the position into demoTime
    drawShowFrame();
}

// Frames that leave nothing in the picture a later frame shows leave only GL state and the
// recipes' own: they are played without sending geometry (every state call still runs) and
// with the rasteriser discarding, so that the clears reach no pixel either (GL 3.0 and later).
// Where a context lacks it, the clears go to a corner of the same aspect instead.
static void drawUnseen(bool on, const GLint view[4])
{
    drawingUnseen = on;
    if (on) {
        const int w = std::max(1, view[2] / 8), h = std::max(1, view[3] / 8);
        glViewport(view[0], view[1], w, h);
        glScissor(view[0], view[1], w, h); // keeps the clears to the corner too
        glEnable(GL_SCISSOR_TEST);          // (the recipes leave the test off)
        glEnable(GL_RASTERIZER_DISCARD);
    } else {
        glViewport(view[0], view[1], view[2], view[3]);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_RASTERIZER_DISCARD);
    }
    // An older context refuses the unknown capability with an error; nothing else is pending here.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// Keeps the checkpoint of frame k (the state standing at it) when one is due there and missing.
static void keepDueCheckpoint(long long k, bool pictureValid)
{
    if (k <= 0 || k % checkpointInterval != 0) return;
    const bool over = !clearsWholeFrame(sceneNumber);
    if (over && !pictureValid) return;
    const ShowCheckpoint* kept = checkpointAtOrBefore(k);
    if (!kept || kept->frame != k) keepCheckpoint(k, over);
}

bool playFrames(long long from, long long to, double fps, PresentFrame present, bool keepPicture)
{
    if (to <= from) return true;
    // Full size from the latest pair of whole-frame clears before `to`, unless frame `to` clears
    // it all itself: what a later frame shows of earlier ones was drawn at full size, whichever
    // buffer the presenting left it in. Before the pair, the checkpoint's picture stands in.
    const std::vector<int> numbers = sceneNumbersOfFrames(from, to, fps);
    auto clears = [&](long long k) { return clearsWholeFrame(numbers[size_t(k - from)]); };
    long long fullFrom = clears(to) || !keepPicture ? to : from;
    if (fullFrom == from)
        for (long long k = to - 1; k >= from + 1; --k)
            if (clears(k) && clears(k - 1)) {
                fullFrom = k - 1;
                break;
            }

    GLint view[4];
    glGetIntegerv(GL_VIEWPORT, view);
    bool unseen = from < fullFrom;
    if (unseen) drawUnseen(true, view);
    bool stopped = false;
    for (long long k = from; k < to; ++k) {
        // Unseen frames take a fraction of a millisecond: asking every 16th is soon enough.
        if (stopRequested && (!unseen || (k - from) % 16 == 0) && stopRequested()) {
            stopped = true;
            break;
        }
        if (unseen && k >= fullFrom) {
            drawUnseen(false, view);
            unseen = false;
        }
        // A checkpoint where one is due, with the picture where the frame draws over it (kept
        // only when the frame before was drawn at full size).
        if (k > from && k % checkpointInterval == 0) {
            if (unseen) drawUnseen(false, view);
            keepDueCheckpoint(k, keepPicture && k - 1 >= fullFrom);
            if (unseen) drawUnseen(true, view);
        }
        replayFrame(offlineFrameMs(k, fps));
        if (!unseen && present) present();
    }
    if (unseen) drawUnseen(false, view);
    setReplayTimeMs(-1);
    return !stopped;
}

bool drawsOverFrameBefore(int number) { return !clearsWholeFrame(number); }

long long frameAtOrBefore(int ms, double fps)
{
    if (!(fps > 0) || ms <= 0) return 0;
    long long k = (long long)std::floor(double(ms) * fps / 1000.0);
    while (offlineFrameMs(k + 1, fps) <= ms) ++k;
    while (k > 0 && offlineFrameMs(k, fps) > ms) --k;
    return k;
}

bool playUpTo(long long from, long long k, double fps, bool keepPicture)
{
    if (k < from) return true;
    if (!playFrames(from, k, fps, nullptr, keepPicture)) return false;
    keepDueCheckpoint(k, keepPicture);
    replayFrame(offlineFrameMs(k, fps));
    setReplayTimeMs(-1);
    return true;
}

long long rebuildShowAt(double seconds, double fps, PresentFrame present)
{
    if (!(fps > 0)) return 0;
    if (checkpointFps() != fps) beginCheckpoints(fps);
    const long long n = frameAtSeconds(seconds, fps);
    const ShowCheckpoint* from = checkpointAtOrBefore(n);
    const long long start = from ? from->frame : 0;
    if (from) putCheckpoint(*from);
    if (!playFrames(start, n, fps, present)) return -1;
    return n - start;
}

double showLength()
{
    double length = audioStreamLengthMs(soundtrackStream) * 0.001;
    for (const TimelineEvent& e : storedEvents(timelineAtStart))
        if (std::isfinite(e.start) && std::isfinite(e.end)) length = std::max(length, double(std::max(e.start, e.end)));
    return std::max(length, 1.0);
}
