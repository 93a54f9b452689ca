// [SECTION] start-up: dialog, window, loading bar, sound, assets, soundtrack
// [SECTION] frame loops: the interactive one and the capture one
// [SECTION] exit: statistics, teardown (every way out runs tearDownShow through exitProcess)
#include "shell/demo.h"

#include "assets/archive.h"
#include "director/load_assets.h"
#include "director/director.h"
#include "director/rebuild.h"
#include "platform/exit.h"
#include "platform/message.h"
#include "platform/window.h"
#include "shell/capture.h"
#include "shell/data_dir.h"
#include "shell/options.h"
#include "shell/rehearsal/rehearsal_layout.h"
#include "shell/rehearsal/rehearsal_state.h"
#include "shell/rehearsal/rehearsal.h"
#include "shell/show.h"
#include "shell/show_window.h"
#include "shell/supersample.h"
#include "sound/soundtrack.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

// The interactive frame loop. Returns the exit code: 0 for the close box and for Escape.
static int runFrameLoop(int quitAfterFrames, int* frameCount)
{
    KeyLatches latches;
    for (;;) {
        PlatformEvent event;
        if (platformPollEvent(&event)) {
            if (!handleShowEvent(event, latches)) return 0;
            continue;
        }
        if (windowActive && !drawFrame()) return 0;
        if (keys[27]) return 0;
        platformSleepMs(1);
        platformSwapBuffers();
        ++*frameCount;
        handleShowKeys(latches);
        if (quitAfterFrames > 0 && *frameCount >= quitAfterFrames) return 0;
    }
}

// The capture loop: the offline clock steps exactly one frame per pass, every frame is read
// back before the swap. Keys are ignored. A quit request (the close box, SIGINT, SIGTERM) or a
// frame that cannot be written gives the capture up: ffmpeg is stopped, the unfinished video
// removed, and the exit code is 1.
static int runCaptureLoop(const ShowOptions& options, int* frameCount)
{
    const int frames = captureFrameCount(options);
    for (int i = 0; i < frames; ++i) {
        PlatformEvent event;
        bool quit = false;
        while (platformPollEvent(&event)) quit = quit || event.kind == EventQuit;
        if (quit) {
            std::fprintf(stderr, "\ncapture: interrupted after %d of %d frames\n", i, frames);
            abortCapture();
            return 1;
        }
        drawFrame();
        if (!captureFrame()) {
            std::fprintf(stderr, "\ncapture: cannot write frame %d to %s\n", i, options.capture.c_str());
            abortCapture();
            return 1;
        }
        platformSwapBuffers();
        advanceOfflineClock();
        ++*frameCount;
        if (i % 10 == 9 || i + 1 == frames)
            std::fprintf(stderr, "\rcapture: frame %d/%d (%.1f s)", i + 1, frames, options.from + (i + 1) / options.fps);
    }
    std::fprintf(stderr, "\n");
    if (closeCapture()) return 0;
    std::fprintf(stderr, "capture: cannot finish %s\n", options.capture.c_str());
    return 1;
}

static bool captureStopWanted() { return platformStopPending(false); }

// A capture: the stretch checked against the show's length, the output opened, the frames
// before --from played unseen (so the first one captured is the frame a capture from 0 draws
// there), then the capture loop. Returns the exit code.
static int startCapture(ShowOptions options, int* frameCount)
{
    const double length = showLength();
    if (!options.toGiven) options.to = std::min(options.to, length);
    if (options.from >= length || options.to > length + 0.5 / options.fps) {
        std::fprintf(stderr, "capture: the show is %.2f s long: --from %g --to %g lies past its end\n", length,
                     options.from, options.to);
        return 2;
    }
    if (captureFrameCount(options) < 1) {
        std::fprintf(stderr, "capture: --from %g leaves no frame before the end of the show (%.2f s)\n", options.from,
                     length);
        return 2;
    }
    std::error_code error;
    std::string soundtrack = std::filesystem::absolute(soundtrackFileName, error).string();
    if (!openCapture(options.capture, screenWidth / supersampleFactor(), screenHeight / supersampleFactor(),
                     options.fps, options.from, options.to - options.from, soundtrack)) {
        std::fprintf(stderr, "capture: cannot open %s: %s\n", options.capture.c_str(), captureOpenProblem().c_str());
        return 1;
    }
    const auto replayStart = std::chrono::steady_clock::now();
    stopRequested = captureStopWanted;
    const long long replayed = rebuildShowAt(options.from, options.fps, platformSwapBuffers);
    stopRequested = nullptr;
    if (replayed < 0) {
        std::fprintf(stderr, "capture: interrupted while playing the frames before %.3f s\n", options.from);
        abortCapture();
        return 1;
    }
    if (replayed > 0)
        std::fprintf(stderr, "capture: played the %lld frames before %.3f s unseen in %.2f s\n", replayed, options.from,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - replayStart).count());
    return runCaptureLoop(options, frameCount);
}

// Undoes what the shell set up, on every way out of the process: ffmpeg, the window (and with it
// the desktop's display mode and the mouse cursor) and the summaries of boxes left out.
// exitProcess runs it, then the SDL layer closes the sound and shuts SDL down.
static void tearDownShow()
{
    abortCapture();
    destroyWindow();
    flushMessageSummaries();
}

static int startShow(const ShowOptions& options)
{
    const bool capturing = !options.capture.empty();
    const bool rehearsing = !options.rehearse.empty();
    bool dialogWanted = !options.batch && !capturing && !rehearsing && options.width == 0;
    if (options.width > 0) {
        screenWidth = options.width;
        screenHeight = options.height;
    }
    if (capturing) platformUseOffscreenVideo();
    if (capturing) setSupersample(options.supersample); // drawn at N times the size, scaled down
    screenWidth *= supersampleFactor();
    screenHeight *= supersampleFactor();
    if (!platformInitVideo()) {
        // No display at all: every box becomes a line on standard error.
        setBatchMode(true);
        dialogWanted = false;
    }
    if (dialogWanted && runStartDialog() == 0) exitProcess(0);
    if (rehearsing && options.width == 0) {
        int desktopWidth = 0, desktopHeight = 0;
        platformDesktopSize(&desktopWidth, &desktopHeight);
        chooseRehearsalSize(desktopWidth, desktopHeight, &screenWidth, &screenHeight);
    }

    if (rehearsing) prepareRehearsal();
    const bool wantFullscreen = !options.windowed && !capturing;
    if (!createWindow("rovoza2", screenWidth, screenHeight, colourBits, wantFullscreen)) return 0;
    drawLoadingBar();

    if (capturing) useOfflineClock(options.fps, int(std::lround(options.from * 1000)));
    if (!startSound()) {
        char text[256];
        std::snprintf(text, sizeof text, "%s", soundErrorText(soundLastError()));
        showMessage(text);
        exitProcess(1);
    }
    drawLoadingBar();
    loadAssets(drawLoadingBar);
    flushMessageSummaries(); // what the asset stage reported too often, before the music starts
    if (!startSoundtrack()) return 1;
    drawLoadingBar();
    platformSleepMs(200);

    int frameCount = 0;
    int exitCode;
    if (capturing) {
        exitCode = startCapture(options, &frameCount);
    } else if (!options.rehearse.empty()) {
        exitCode = runRehearsal(&frameCount);
    } else {
        exitCode = runFrameLoop(options.quitAfterFrames, &frameCount);
    }

    demoEndTime = float(streamTimeMs()) * 0.001f;
    destroyWindow();
    flushMessageSummaries();
    char statistics[256];
    formatStatistics(statistics, sizeof statistics, buildStamp(), frameCount, demoEndTime);
    if (showStatistics) showMessage(statistics);
    shutdownSound();
    return exitCode;
}

// Returns the exit code; main hands it to exitProcess, which tears down whatever is left.
int runDemo(int argc, char** argv)
{
    ShowOptions options;
    std::string error;
    if (!parseShowOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "rovoza: %s\n%s", error.c_str(), showUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(showUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("rovoza %s (built %s)\n", ROVOZA_VERSION, buildStamp());
        return 0;
    }
    if (!options.capture.empty()) {
        // The output is named relative to where the user started us, not to the data directory.
        std::error_code fsError;
        options.capture = std::filesystem::absolute(options.capture, fsError).string();
        options.batch = true;
    }
    if (!options.rehearse.empty()) {
        // A window of its own size beside the editor; members lying as files in the folder are
        // read before demo.dat, and the music is never closed, so that every moment stays in reach.
        options.dataDir = options.rehearse;
        options.windowed = true;
        rehearsal.bpmGiven = options.bpm;
        rehearsal.folder = options.rehearse;
        memberSourceDirectory.assign(1, '.'); // the working directory, which is the folder now
        keepSoundtrackOpen(true);
    }
    if (options.batch) setBatchMode(true);
    memberLogQuiet = (options.batch || !options.rehearse.empty()) && !options.verbose;
    // A box repeated for every bad script line or every frame would hold the show up for good.
    setMessageRepeatLimit(true);
    setMessageBoxShower(platformShowMessageBox);
    setExitCleanup(tearDownShow);
    // The star field and the jitter draw from showRandom: a capture is repeatable, the live show
    // differs from run to run.
    if (options.seedGiven)
        showSeed = options.seed;
    else if (!options.capture.empty())
        showSeed = captureSeed;
    seedShowRandom(showRandom, showSeed);
    std::string dataNotFound;
    if (options.rehearse.empty() &&
        !findDataDir(dataDirCandidates(options.dataDir, std::getenv("ROVOZA_DATA"), runningProgramDir()),
                     &options.dataDir, &dataNotFound))
        std::fprintf(stderr, "rovoza: %s (--data DIR or ROVOZA_DATA=DIR names the place)\n", dataNotFound.c_str());
    if (!options.dataDir.empty() && chdir(options.dataDir.c_str()) != 0) {
        std::fprintf(stderr, "rovoza: cannot enter the data directory %s\n", options.dataDir.c_str());
        return 1;
    }
    std::atexit(removeMemberDirectory);
    return startShow(options);
}
