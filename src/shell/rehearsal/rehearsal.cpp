#include "shell/rehearsal/rehearsal.h"

#include "director/checkpoints.h"
#include "director/rebuild.h"
#include "platform/panel.h"
#include "platform/window.h"
#include "shell/rehearsal/rehearsal_grid.h"
#include "shell/rehearsal/rehearsal_keys.h"
#include "shell/rehearsal/rehearsal_layout.h"
#include "shell/rehearsal/rehearsal_messages.h"
#include "shell/rehearsal/rehearsal_panel.h"
#include "shell/rehearsal/rehearsal_reload.h"
#include "shell/rehearsal/rehearsal_seek.h"
#include "shell/rehearsal/rehearsal_speed.h"
#include "shell/rehearsal/rehearsal_state.h"
#include "shell/rehearsal/rehearsal_waveform.h"
#include "shell/show.h"
#include "shell/show_window.h"
#include "sound/soundtrack.h"

#include <GL/gl.h>

#include <cstdio>

namespace {

// A gap of more frames than this between the state and the music (the window was hidden, the
// machine busy) is closed by a rebuild from the nearest checkpoint rather than frame by frame.
constexpr long long longestCatchUp = 2 * checkpointInterval;
// Behind the music by more frames than this where the recipe draws over the frame before, the
// missed frames are played unseen: the picture is then not exactly a capture's (a jump brings
// that back), but the rehearsal stays with the music.
constexpr long long longestDrawnCatchUp = 2;

bool stopWanted() { return platformStopPending(true); }

// Takes every waiting event: keys move the jump target, the show's keys act. False when the
// rehearsal is to end.
bool takeEvents(KeyLatches& latches)
{
    PlatformEvent event;
    while (platformPollEvent(&event)) {
        if (event.kind == EventResized) {
            // The picture keeps its size at the top left; the panel takes what is left.
            placePicture();
            continue;
        }
        if (!handleWindowEvent(event)) return false;
        if (event.kind != EventKeyDown) continue;
        if (rehearsal.gotoOpen) { // typing: every key is the go-to box's
            handleRehearsalKey(event.key, latches);
            continue;
        }
        if (keys[27]) return false;
        if (handleRehearsalKey(event.key, latches)) continue;
        const bool overlayWas = overlayEnabled;
        handleShowKeys(latches);
        // Without the overlay no scene changes: what is played from here on differs.
        if (overlayEnabled != overlayWas) forgetCheckpointsAfter(rehearsal.nextFrame);
    }
    return true;
}

// Brings the state to frame k and draws it; false when a request to end came in meanwhile.
bool drawGridFrame(long long k)
{
    const bool over = drawsOverFrameBefore(sceneNumber);
    if (rehearsal.nextFrame < 0 || k < rehearsal.nextFrame ||
        (k - rehearsal.nextFrame > longestCatchUp && !over)) {
        if (rebuildShowAt(double(k) / rehearsalFps, rehearsalFps, nullptr) < 0) return false;
        rehearsal.nextFrame = k;
        rehearsal.heldValid = false;
        rehearsal.pictureExact = true;
        restartFrameCount(); // the rebuild's time is not a frame's
    } else if (rehearsal.heldValid) {
        drawHeldFrame(); // the show's last picture, without the panel drawn over it
    }
    if (over && k - rehearsal.nextFrame > longestDrawnCatchUp) rehearsal.pictureExact = false;
    if (!playUpTo(rehearsal.nextFrame, k, rehearsalFps, rehearsal.pictureExact)) return false;
    rehearsal.nextFrame = k + 1;
    if (!drawsOverFrameBefore(sceneNumber)) rehearsal.pictureExact = true;
    // Where the next frame draws over this one, or the music stands still, its picture is kept.
    rehearsal.heldValid = false;
    if (soundtrackPaused() || drawsOverFrameBefore(sceneNumber)) holdFrame();
    return true;
}

// Draws what the window shows now: the frame at the music's position, or the held frame of a
// pause. False when there is nothing new to show (playing, the next frame not yet due); sets
// *stop when a request to end came in.
bool drawShow(bool* stop)
{
    const long long k = frameAtOrBefore(streamTimeMs(), rehearsalFps);
    if (soundtrackPaused() && rehearsal.heldValid && k + 1 == rehearsal.nextFrame) {
        drawHeldFrame();
        return true;
    }
    if (!soundtrackPaused() && k < rehearsal.nextFrame) return false;
    if (!drawGridFrame(k)) {
        *stop = stopWanted();
        return false;
    }
    if (rehearsal.reportPending) {
        std::fprintf(stderr, "rehearse: %.2f s scene %d\n", double(demoTime), sceneNumber);
        rehearsal.reportPending = false;
    }
    countDrawnFrame();
    return true;
}

// When playing crosses the loop's end, back to its start (with the music). A jump past the end
// is not a crossing: the person went there.
void keepLoop()
{
    static double before = -1;
    const double now = musicTime();
    const bool crossed = before >= 0 && before < rehearsal.loopB && now >= rehearsal.loopB && now - before < 0.5;
    before = now;
    if (!rehearsal.loopOn || playbackPaused() || rehearsal.seekTarget >= 0 || !crossed) return;
    std::fprintf(stderr, "rehearse: loop back to %.2f s\n", rehearsal.loopA);
    askSeek(rehearsal.loopA);
    before = -1;
}

} // namespace

void prepareRehearsal()
{
    printStartMessages();
    checkWholeFolder(); // every problem of the folder, before the show fails on one of them
}

int runRehearsal(int* frameCount)
{
    catchRehearsalMessages();
    stopRequested = stopWanted;
    watchFolder();
    rehearsal.lastPoll = rehearsal.fpsStart = RehearsalClock::now();
    rehearsal.nextFrame = -1; // the first frame rebuilds from frame 0's checkpoint
    forgetCheckpoints();
    layOutWindow();
    platformPanelStart();
    startWaveform();
    updateGrid();
    KeyLatches latches;
    for (;;) {
        if (!takeEvents(latches)) break;
        tickSlowClock();
        keepLoop();
        if (!makeWaitingSeek() && stopWanted()) break;
        if (std::chrono::duration<double, std::milli>(RehearsalClock::now() - rehearsal.lastPoll).count() >=
            pollIntervalMs) {
            const bool reloaded = reloadChangedFiles();
            rehearsal.lastPoll = RehearsalClock::now();
            if (reloaded) updateGrid();
            // The music is held while the state catches up with the edit, so the edit shows at
            // the moment it was made.
            if (reloaded && !rebuildHere() && stopWanted()) break;
        }
        listCaughtMessages(); // what the show said while drawing
        if (!windowActive) {
            platformSleepMs(10);
            continue;
        }
        bool stop = false;
        const bool drew = drawShow(&stop);
        if (stop) break;
        if (!drew) {
            platformSleepMs(1);
            continue;
        }
        if (rehearsal.panelShown) drawPanel();
        platformSwapBuffers();
        ++*frameCount;
        if (!rehearsal.gotoOpen) handleShowKeys(latches);
        if (playbackPaused()) platformSleepMs(15);
    }
    stopWaveform();
    platformPanelStop();
    stopRequested = nullptr;
    releaseRehearsalMessages();
    return 0;
}
