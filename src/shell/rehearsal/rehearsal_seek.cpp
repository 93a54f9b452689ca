#include "shell/rehearsal/rehearsal_seek.h"

#include "director/rebuild.h"
#include "shell/rehearsal/rehearsal_state.h"
#include "sound/soundtrack.h"
#include "state/show_state.h"
#include "timing/timeline.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A scene jump lands this far after the change, so that the frame shown is already drawn by the
// new scene's recipe (the change itself happens in the overlay pass of the frame at its time).
constexpr double sceneJumpLead = 0.04;

// The last moment the music can be moved to.
double lastMoment()
{
    const double music = audioStreamLengthMs(soundtrackStream) * 0.001 - 0.01;
    return std::max(std::min(music, showLength()), 0.0);
}

// Rebuilds at `seconds` with the music held, and moves the music to the frame landed on. R's
// place in the list of scene changes is kept.
bool rebuildAt(double seconds)
{
    const bool wasPaused = soundtrackPaused();
    pauseSoundtrack(true);
    const int keepIndex = nextSceneIndex;
    const long long frame = frameAtSeconds(seconds, rehearsalFps);
    const bool done = rebuildShowAt(double(frame) / rehearsalFps, rehearsalFps, nullptr) >= 0;
    nextSceneIndex = keepIndex;
    rehearsal.heldValid = false;
    rehearsal.reportPending = true;
    if (!done) {
        // Given up half-way: the state stands nowhere in particular; the next look rebuilds.
        rehearsal.nextFrame = -1;
        if (!wasPaused) pauseSoundtrack(false);
        return false;
    }
    rehearsal.nextFrame = frame;
    seekSoundtrack(offlineFrameMs(frame, rehearsalFps));
    if (!wasPaused) pauseSoundtrack(false);
    return true;
}

} // namespace

void askSeek(double seconds) { rehearsal.seekTarget = std::clamp(seconds, 0.0, lastMoment()); }

double seekBase() { return rehearsal.seekTarget >= 0 ? rehearsal.seekTarget : musicTime(); }

bool askSceneChange(bool forward)
{
    const double from = seekBase();
    std::vector<float> changes;
    for (const TimelineEvent& e : storedEvents(timelineAtStart))
        if (e.kind == EventKind::sceneChange) changes.push_back(e.start);
    std::sort(changes.begin(), changes.end());
    double target = -1;
    if (forward) {
        for (float t : changes)
            if (t > from + 0.001) {
                target = t + sceneJumpLead;
                break;
            }
    } else {
        target = 0;
        for (float t : changes)
            if (t + sceneJumpLead < from - 0.5) target = t > 0 ? t + sceneJumpLead : 0;
    }
    if (target < 0 || target > lastMoment()) {
        std::fprintf(stderr, "rehearse: no scene change %s %.2f s\n", forward ? "after" : "before", from);
        return false;
    }
    askSeek(target);
    return true;
}

bool makeWaitingSeek()
{
    if (rehearsal.seekTarget < 0) return true;
    const double target = rehearsal.seekTarget;
    rehearsal.seekTarget = -1;
    return rebuildAt(target);
}

bool rebuildHere() { return rebuildAt(musicTime()); }
