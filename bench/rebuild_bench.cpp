// Cost of rebuilding the show's state at a time (what a capture from --from and a seek in the
// rehearsal pay), on the show's baked data at 1024x768: the replay as the show does it (the
// frames no later frame shows are not rasterised), against drawing the same frames at full size,
// measured in the same run.
// Usage: rebuild_bench [SECONDS [FPS [DATA_DIR]]]   (default: 60 s at 30 fps, build/data; the
// full-size drawing takes a minute or more on a software renderer)
#include "director/director.h"
#include "director/load_assets.h"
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

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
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

    double start = now();
    const long long frames = rebuildShowAt(seconds, fps, nullptr);
    glFinish();
    const double replay = now() - start;
    start = now();
    replayFullSize(seconds, fps);
    const double full = now() - start;
    std::fprintf(stderr,
                 "rebuild: %.0f s at %.0f fps (%lld frames) at %dx%d: %.2f s (%.2f ms a frame); full size %.2f s; "
                 "ratio %.2fx\n",
                 seconds, fps, frames, width, height, replay, 1000.0 * replay / double(frames ? frames : 1), full,
                 replay / full);
    return 0;
}
