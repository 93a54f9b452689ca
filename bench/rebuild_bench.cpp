// Cost of rebuilding the show's state at a time (what a capture from --from and a seek in the
// rehearsal pay), on the show's baked data at 1024x768: the replay as the show does it (the
// frames no later frame shows are not rasterised), against drawing the same frames at full size,
// measured in the same run.
// Usage: rebuild_bench [SECONDS [FPS [DATA_DIR]]]   (default: 10 s of full-size drawing as the
// baseline, 30 fps, build/data)
#include "director/director.h"
#include "director/load_assets.h"
#include "director/checkpoints.h"
#include "director/rebuild.h"
#include "platform/message.h"
#include "platform/offscreen.h"
#include "shell/show_window.h"
#include "sound/soundtrack.h"
#include "state/show_state.h"

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

static double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The same frames drawn the plain way: full size, every one.
static void replayFullSize(double seconds, double fps)
{
    rewindShowState();
    rewindScenes();
    const long long n = std::llround(seconds * fps);
    for (long long k = 0; k < n; ++k) {
        const int ms = offlineFrameMs(k, fps);
        setReplayTimeMs(ms);
        glDisable(GL_LIGHTING);
        demoTime = float(ms) * 0.001f;
        drawShowFrame();
    }
    setReplayTimeMs(-1);
    glFinish();
}

// Seconds one rebuild at t takes, with the frame there drawn (what a jump shows).
static double timeRebuild(double t, double fps)
{
    const double start = now();
    const long long n = frameAtSeconds(t, fps);
    rebuildShowAt(t, fps, nullptr);
    playUpTo(n, n, fps);
    glFinish();
    return now() - start;
}

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const double fps = argc > 2 ? std::atof(argv[2]) : 30.0;
    const std::filesystem::path data = argc > 3 ? argv[3] : "build/data";
    if (!std::filesystem::exists(data / "demo.dat")) {
        std::printf("rebuild: no %s; bake the show's data first (make data)\n", (data / "demo.dat").c_str());
        return 0;
    }
    setBatchMode(true);
    constexpr int width = 1024, height = 768;
    if (!openOffscreenContext(width, height)) {
        std::printf("rebuild: no off-screen GL context\n");
        return 1;
    }
    screenWidth = width;
    screenHeight = height;
    resizeView(width, height);
    initGlState();
    std::filesystem::current_path(data);
    std::freopen("/dev/null", "w", stdout); // the extraction lines; results go to stderr
    loadAssets(nullptr);
    const double length = 235.0; // the show's scenes; the music closes at 238 s

    // The baseline: the same frames drawn one after another at full size, as playing does.
    double start = now();
    replayFullSize(seconds, fps);
    const double full = now() - start;
    const double fullFrame = full / (seconds * fps);
    std::fprintf(stderr, "rebuild: playing %.0f s at full size at %dx%d: %.2f s (%.2f ms a frame)\n", seconds, width,
                 height, full, 1000 * fullFrame);

    // Cold: nothing kept but frame 0, as a capture from --from starts.
    for (double t : {20.0, 120.0, 230.0}) {
        forgetCheckpoints();
        const double cold = timeRebuild(t, fps);
        std::fprintf(stderr, "rebuild: cold at %.0f s: %.3f s (%.1f frames of full-size playing)\n", t, cold,
                     cold / fullFrame);
    }

    // Seeks with the checkpoints a rehearsal keeps once it has played the show: the opening
    // (which draws over the frame before) at full size, the rest replayed.
    forgetCheckpoints();
    const double opening = timeRebuild(23.9, fps);
    std::fprintf(stderr, "rebuild: the opening played at full size in %.1f s\n", opening);
    timeRebuild(length, fps);
    std::srand(7);
    double worst = 0, worstAt = 0, sum = 0, worstLater = 0;
    for (int i = 0; i < 20; ++i) {
        const double t = length * double(std::rand()) / RAND_MAX;
        const double s = timeRebuild(t, fps);
        sum += s;
        if (s > worst) worst = s, worstAt = t;
        if (t >= 24 && s > worstLater) worstLater = s;
    }
    std::fprintf(stderr,
                 "rebuild: seek, 20 random times: worst %.1f ms (at %.1f s), mean %.1f ms; worst after the opening "
                 "%.1f ms; %zu checkpoints, %.0f MB; ratio worst/full-size frame %.1f\n",
                 1000 * worst, worstAt, 1000 * sum / 20, 1000 * worstLater, checkpointCount(),
                 double(checkpointBytes()) / 1e6, worst / fullFrame);

    // Reloads: an edit forgets the checkpoints from its moment on; the show is rebuilt where it
    // plays (near the end).
    for (double edit : {200.0, 10.0}) {
        forgetCheckpointsAfter(firstFrameAtOrAfter(edit));
        const double s = timeRebuild(230, fps);
        std::fprintf(stderr, "rebuild: after an edit at %.0f s, at 230 s: %.1f ms\n", edit, 1000 * s);
        timeRebuild(length, fps); // keeps the checkpoints again
    }
    return 0;
}
