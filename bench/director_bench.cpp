// Frame time of every scene number at 1024 x 768, off-screen, with Mesa's software renderer.
//
// Each scene number with a recipe is drawn for 240 frames from the time it opens in the show, on
// the offline clock (the soundtrack seeked there, then stepping 1/60 s per frame); every frame ends with glFinish, so
// the time is the whole rendering of the frame. The baseline, measured in the same run, is a
// bare frame: clear and finish. Printed per scene number: median and 99th percentile in ms,
// and the median as a ratio of the bare frame's.
//
// Data: the show's baked data when BUILD/data/demo.dat exists (or the directory in ROVOZA_DATA),
// loaded by the asset stage as start-up does; otherwise the director's fixture scenes with
// plain stand-in pictures (the figures then say little about the real show).
#include "assets/load_assets.h"
#include "assets/textures.h"
#include "director/director.h"
#include "director/layers.h"
#include "director/wobble.h"
#include "platform/offscreen.h"
#include "scene/ase_reader.h"
#include "scene/camera.h"
#include "scene/mesh_draw.h"
#include "shell/window.h"
#include "sound/soundtrack.h"
#include "timing/star_field.h"
#include "timing/timeline.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int width = 1024, height = 768, frames = 240;
const int recipeNumbers[] = {1, 2, 5, 6, 7, 8, 9, 10, 11, 15, 17, 18};

struct Figures {
    double medianMs, p99Ms;
};

template <typename Draw> Figures measure(Draw draw)
{
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        draw(i);
        glFinish();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

void makeFlat(int slot, unsigned char r, unsigned char g, unsigned char b)
{
    Image* image = allocImage(64, 64, 4);
    for (int i = 0; i < 64 * 64; ++i) {
        image->pixels[i * 4 + 0] = r;
        image->pixels[i * 4 + 1] = g;
        image->pixels[i * 4 + 2] = b;
        image->pixels[i * 4 + 3] = 255;
    }
    uploadTexture(slot, image);
    freeImage(image);
}

// The show's data when present: true after the asset stage loaded it.
bool loadShowData()
{
    std::filesystem::path dir = std::getenv("ROVOZA_DATA") ? std::getenv("ROVOZA_DATA")
                                                           : std::string(ROVOZA_BIN_DIR) + "/../data";
    if (!std::filesystem::exists(dir / "demo.dat")) return false;
    std::filesystem::current_path(dir);
    loadAssets();
    return true;
}

// Silent MPEG-1 layer III frames (32 kbit/s, 44100 Hz, mono), 1152 samples each: a soundtrack
// for the offline clock when the show's own is missing.
void writeSilentSoundtrack(int seconds)
{
    std::vector<unsigned char> bytes;
    const int count = seconds * 44100 / 1152 + 1;
    for (int i = 0; i < count; ++i) {
        const unsigned char header[4] = {0xFF, 0xFB, 0x10, 0xC0};
        bytes.insert(bytes.end(), header, header + 4);
        bytes.insert(bytes.end(), 144 * 32000 / 44100 - 4, 0);
    }
    if (std::FILE* f = std::fopen("vell-misty_orchards.mp3", "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

void loadFixtures()
{
    const std::filesystem::path dir = std::filesystem::path(__FILE__).parent_path() / "../tests/data/director";
    for (const SceneFile& file : sceneFiles) {
        loadAseScene(*file.scene, (dir / file.fileName).string().c_str());
        if (file.displayLists) buildDisplayLists(*file.scene);
        if (file.writesPlanes) {
            file.scene->nearPlane = file.nearPlane;
            file.scene->farPlane = file.farPlane;
        }
    }
    for (int slot = 34; slot < 64; ++slot) makeFlat(slot, 200, 180, 160);
}

// When the scene number first opens in the timeline; a time of the fixture show otherwise.
float sceneStart(int number, bool real)
{
    if (real)
        for (int i = 0; i < timeline.eventCount && i < int(timeline.events.size()); ++i) {
            const TimelineEvent& e = timeline.events[size_t(i)];
            if (e.kind == EventKind::sceneChange && e.value == number) return e.start;
        }
    return 10.0f + 12.0f * float(number);
}

} // namespace

int main()
{
    if (!openOffscreenContext(width, height)) {
        std::fprintf(stderr, "director_bench: no off-screen GL context\n");
        return 1;
    }
    screenWidth = width;
    screenHeight = height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, double(width) / height, 0.1, 35);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);

    const bool real = loadShowData();
    std::filesystem::path scratch;
    if (!real) {
        loadFixtures();
        scratch = std::filesystem::temp_directory_path() / "rovoza-director-bench";
        std::filesystem::create_directories(scratch);
        std::filesystem::current_path(scratch);
        writeSilentSoundtrack(240);
    }
    useOfflineClock(60, 0);
    if (!startSound() || !startSoundtrack()) {
        std::fprintf(stderr, "director_bench: the soundtrack does not play\n");
        return 1;
    }
    std::printf("data: %s; %d x %d, %d frames per scene, clock 1/60 s per frame\n",
                real ? "the show's (demo.dat)" : "fixture scenes (no baked data found)", width, height, frames);

    const Figures bare = measure([](int) { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); });
    std::printf("%-12s %10s %10s %14s\n", "scene", "median ms", "p99 ms", "median / bare");
    std::printf("%-12s %10.2f %10.2f %14.2f\n", "bare frame", bare.medianMs, bare.p99Ms, 1.0);
    for (int n : recipeNumbers) {
        seekSoundtrack(int(sceneStart(n, real) * 1000));
        const Figures f = measure([&](int) {
            glDisable(GL_LIGHTING);
            updateDemoTime();
            sceneNumber = n;
            runRecipe(n);
            advanceOfflineClock();
        });
        std::printf("scene %-6d %10.2f %10.2f %14.2f%s\n", n, f.medianMs, f.p99Ms, f.medianMs / bare.medianMs,
                    f.medianMs > 16.7 || f.p99Ms > 25 ? "  over 16.7 / 25 ms" : "");
    }
    // Parts of the heavier recipes alone, to say where their time goes.
    std::printf("parts:\n");
    const Figures layer = measure([](int) { drawScreenLayer(63, 1); });
    std::printf("%-22s %10.2f %10.2f\n", "  screen layer (mode 1)", layer.medianMs, layer.p99Ms);
    const Figures masked = measure([](int) { drawMaskedLayer(61, 62); });
    std::printf("%-22s %10.2f %10.2f\n", "  masked layer", masked.medianMs, masked.p99Ms);
    const Figures wobble = measure([](int) { drawWobbleLathe(); });
    std::printf("%-22s %10.2f %10.2f\n", "  wobble lathe", wobble.medianMs, wobble.p99Ms);
    seekSoundtrack(int(sceneStart(5, real) * 1000));
    const Figures stars = measure([](int) {
        updateDemoTime();
        glClear(GL_DEPTH_BUFFER_BIT); // as the tunnel recipe does before its stars
        glLoadIdentity();
        drawStarField(starField, true);
        advanceOfflineClock();
    });
    std::printf("%-22s %10.2f %10.2f\n", "  star field", stars.medianMs, stars.p99Ms);
    seekSoundtrack(int(sceneStart(5, real) * 1000));
    const Figures tunnel = measure([](int) {
        updateDemoTime();
        drawScene(tunnelScene);
        advanceOfflineClock();
    });
    std::printf("%-22s %10.2f %10.2f\n", "  tunnel scene lists", tunnel.medianMs, tunnel.p99Ms);
    seekSoundtrack(int(sceneStart(5, real) * 1000));
    const Figures viewed = measure([](int) {
        updateDemoTime();
        drawScene(tunnelScene); // leaves the camera's view on the modelview, as in the recipe
        glClear(GL_DEPTH_BUFFER_BIT);
        drawStarField(starField, true);
        advanceOfflineClock();
    });
    std::printf("%-22s %10.2f %10.2f\n", "  lists + stars in view", viewed.medianMs, viewed.p99Ms);
    closeSoundtrack();
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
    return 0;
}
