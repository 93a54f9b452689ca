/*
 * Below full speed the stream stays paused and tickSlowClock seeks it along from an anchor, a pair
 * of stream position and wall time. Pausing then lives in slowHeld instead of the stream, so
 * playbackPaused picks its source by speed.
 */
#include "shell/rehearsal/rehearsal_speed.h"

#include "shell/rehearsal/rehearsal_state.h"
#include "sound/soundtrack.h"

#include <cmath>
#include <cstdio>

static void anchorSlowClock()
{
    rehearsal.slowAnchorMs = streamTimeMs();
    rehearsal.slowAnchor = RehearsalClock::now();
    rehearsal.slowLastMs = rehearsal.slowAnchorMs;
}

void cycleSpeed()
{
    // Read before the speed changes, because the speed decides which pause flag counts.
    const bool paused = playbackPaused();
    rehearsal.speed = rehearsal.speed > 0.75 ? 0.5 : rehearsal.speed > 0.375 ? 0.25 : 1;
    if (rehearsal.speed < 1) {
        pauseSoundtrack(true);
        rehearsal.slowHeld = paused;
        anchorSlowClock();
    } else {
        pauseSoundtrack(paused);
    }
    std::fprintf(stderr, "rehearse: speed %s%s\n", rehearsal.speed == 1 ? "1x" : rehearsal.speed == 0.5 ? "1/2x" : "1/4x",
                 rehearsal.speed < 1 ? " (music muted)" : "");
}

void tickSlowClock()
{
    if (rehearsal.speed >= 1 || rehearsal.slowHeld) return;
    // A jump moved the position: go on from there.
    if (streamTimeMs() != rehearsal.slowLastMs) anchorSlowClock();
    const double elapsed = std::chrono::duration<double, std::milli>(RehearsalClock::now() - rehearsal.slowAnchor).count();
    // Counted from the anchor, so rounding never adds up: anchor 1000 ms, 100 ms elapsed at 0.5
    // gives 1050.
    const int ms = rehearsal.slowAnchorMs + int(std::lround(elapsed * rehearsal.speed));
    if (ms != streamTimeMs()) seekSoundtrack(ms);
    // Read back after the seek, so the next tick takes only a later move for a jump.
    rehearsal.slowLastMs = streamTimeMs();
}

void togglePause()
{
    if (rehearsal.speed < 1) {
        rehearsal.slowHeld = !rehearsal.slowHeld;
        // Anchors anew so that time spent paused is not played.
        anchorSlowClock();
    } else {
        pauseSoundtrack(!soundtrackPaused());
    }
    std::fprintf(stderr, "rehearse: %s at %.2f s\n", playbackPaused() ? "paused" : "playing", streamTimeMs() * 0.001);
}

bool playbackPaused() { return rehearsal.speed < 1 ? rehearsal.slowHeld : soundtrackPaused(); }
