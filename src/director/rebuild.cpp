#include "director/rebuild.h"

#include "director/director.h"
#include "director/load_assets.h"
#include "director/running_order.h"
#include "sound/soundtrack.h"
#include "state/show_state.h"
#include "timing/timeline.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Whether the frame drawn for a scene number covers the whole picture before drawing on it.
static bool clearsWholeFrame(int number)
{
    const Recipe* r = findRecipe(number);
    return r && r->function && !r->drawsOverLastFrame;
}

// The scene number each of frames 0 .. n-1 draws, from the timeline's scene changes as the
// timeline pass fires them: each once, at the first frame whose time is at or past its start, in
// file order within a frame. Only scene changes move the scene number, and only while the
// overlay pass runs.
static std::vector<int> sceneNumbersOfFrames(long long n, double fps)
{
    std::vector<int> numbers(size_t(n), 0);
    const std::span<const TimelineEvent> events = storedEvents(timeline);
    std::vector<bool> fired(events.size(), false);
    int current = sceneNumber;
    for (long long k = 0; k < n; ++k) {
        numbers[size_t(k)] = current;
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

// Frames before the full-size ones leave nothing in the picture that a later frame shows, only
// GL state and the recipes' own, so they need not be rasterised at all: with the rasteriser
// discarding (GL 3.0 and later) every call still runs and sets its state, but no primitive or
// clear reaches a pixel. Where a context lacks it, they are drawn into a corner of the same aspect
// instead, which is cheaper than full size.
static void drawUnseen(bool on, const GLint view[4])
{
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

long long rebuildShowAt(double seconds, double fps, PresentFrame present)
{
    rewindShowState();
    rewindScenes();
    // Frame 0 already draws the scene the script opens with, not the loading screen behind it.
    if (overlayEnabled) sceneNumber = sceneAtStart(timeline);
    if (!(fps > 0) || !(seconds > 0)) return 0;
    const long long n = std::llround(seconds * fps);

    // Full size from the latest pair of whole-frame clears before n: what any later frame shows
    // of earlier ones was drawn at full size, whichever buffer the presenting left it in.
    const std::vector<int> numbers = sceneNumbersOfFrames(n, fps);
    long long fullFrom = 0;
    for (long long k = n - 1; k >= 1; --k)
        if (clearsWholeFrame(numbers[size_t(k)]) && clearsWholeFrame(numbers[size_t(k - 1)])) {
            fullFrom = k - 1;
            break;
        }

    GLint view[4];
    glGetIntegerv(GL_VIEWPORT, view);
    drawUnseen(true, view);
    bool small = true;
    for (long long k = 0; k < n; ++k) {
        if (small && k >= fullFrom) {
            drawUnseen(false, view);
            small = false;
        }
        replayFrame(offlineFrameMs(k, fps));
        if (!small && present) present();
    }
    setReplayTimeMs(-1);
    if (small) drawUnseen(false, view);
    return n;
}
