// Frame time of every scene number against its fill floor, off-screen, with Mesa's software
// renderer, at 1024 x 768 and at 640 x 480 (the start dialog's default).
//
// Each scene number with a recipe is drawn for 240 frames from the time it opens in the show, on
// the offline clock (the soundtrack seeked there, then stepping 1/60 s per frame); every frame
// ends with glFinish, so the time is the whole rendering of the frame. An occlusion query around
// each frame counts the fragments it produces. The baseline, measured in the same run and at the
// same size, is the cost of one fragment of a full-screen textured, blended quad; a scene's floor
// is its median fragment count times that cost, the least a renderer that fills at that rate
// could take for the frame. Printed per scene number: median and 99th percentile in ms, the
// fragments, the floor and the ratio median / floor, and the median of the same frames with every
// blended quad drawn whole (no trimming to the pictures' visible rectangles). A bare frame
// (clear and finish) is printed alongside.
//
// Data: the show's baked data when BUILD/data/demo.dat exists (or the directory in ROVOZA_DATA),
// loaded by the asset stage as start-up does; otherwise the director's fixture scenes with
// plain stand-in pictures (the figures then say little about the real show).
#include "director/load_assets.h"
#include "assets/texture_bounds.h"
#include "assets/textures.h"
#include "director/director.h"
#include "director/layers.h"
#include "director/running_order.h"
#include "director/wobble.h"
#include "platform/offscreen.h"
#include "scene/ase_reader.h"
#include "scene/camera.h"
#include "scene/mesh_draw.h"
#include "shell/show_window.h"
#include "sound/soundtrack.h"
#include "timing/star_field.h"
#include "timing/timeline.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int frames = 240; // per scene; the first argument sets another count

struct Figures {
    double medianMs, p99Ms;
    double fragments; // median per frame
};

// Occlusion queries, fetched through SDL (GL 1.5 entry points are not part of the GL 1.1 ABI).
PFNGLGENQUERIESPROC genQueries;
PFNGLBEGINQUERYPROC beginQuery;
PFNGLENDQUERYPROC endQuery;
PFNGLGETQUERYOBJECTUIVPROC getQueryObject;
GLuint fragmentQuery = 0;

bool loadQueries()
{
    genQueries = reinterpret_cast<PFNGLGENQUERIESPROC>(SDL_GL_GetProcAddress("glGenQueries"));
    beginQuery = reinterpret_cast<PFNGLBEGINQUERYPROC>(SDL_GL_GetProcAddress("glBeginQuery"));
    endQuery = reinterpret_cast<PFNGLENDQUERYPROC>(SDL_GL_GetProcAddress("glEndQuery"));
    getQueryObject = reinterpret_cast<PFNGLGETQUERYOBJECTUIVPROC>(SDL_GL_GetProcAddress("glGetQueryObjectuiv"));
    if (!genQueries || !beginQuery || !endQuery || !getQueryObject) return false;
    genQueries(1, &fragmentQuery);
    return fragmentQuery != 0;
}

template <typename T> T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename Draw> Figures measure(Draw draw, int count = frames)
{
    std::vector<double> ms, fragments;
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        beginQuery(GL_SAMPLES_PASSED, fragmentQuery);
        draw(i);
        endQuery(GL_SAMPLES_PASSED);
        glFinish();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        GLuint passed = 0;
        getQueryObject(fragmentQuery, GL_QUERY_RESULT, &passed);
        fragments.push_back(double(passed));
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], median(fragments)};
}

// One full-screen quad, textured and blended, drawn whole: the unit of fill cost.
void drawFillQuad(int slot)
{
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 0.5f);
    glBindTexture(GL_TEXTURE_2D, slotTexture(slot));
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glColor4f(1, 1, 1, 1);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// The start state of the show's GL at a size: viewport, the 45-degree projection, texturing
// and depth test on; the tunnel installs its own projection again on its first frame.
void beginSize(int width, int height)
{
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
    tunnelProjectionSet = false;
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
    if (!std::filesystem::exists(dir / archiveFileName)) return false;
    std::filesystem::current_path(dir);
    loadAssets(nullptr);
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
    if (std::FILE* f = std::fopen(soundtrackFileName, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

void loadFixtures()
{
    loadShowScenesFrom(ROVOZA_SOURCE_DIR "/tests/data/director");
    for (int slot = firstFixedSlot; slot < 64; ++slot) makeFlat(slot, 200, 180, 160);
}

// When the scene number first opens in the timeline; a time of the fixture show otherwise.
float sceneStart(int number, bool real)
{
    if (real)
        for (const TimelineEvent& e : storedEvents(timeline))
            if (e.kind == EventKind::sceneChange && e.value == number) return e.start;
    return 10.0f + 12.0f * float(number);
}

void measureSize(int width, int height, bool real)
{
    openOffscreenContext(width, height);
    beginSize(width, height);
    const Figures bare = measure([](int) { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); });
    const Figures fill = measure([](int) { drawFillQuad(63); }, frames / 2);
    const double msPerFragment = fill.medianMs / std::max(1.0, fill.fragments);
    std::printf("\n%d x %d: bare frame %.2f ms; full-screen textured blended quad %.2f ms for %.0f fragments, "
                "%.2f ns a fragment\n",
                width, height, bare.medianMs, fill.medianMs, fill.fragments, msPerFragment * 1e6);
    std::printf("%-10s %10s %10s %12s %10s %14s %10s\n", "scene", "median ms", "p99 ms", "fragments", "floor ms",
                "median / floor", "whole ms");
    for (const Recipe& recipe : recipes) {
        const int n = recipe.number;
        auto scene = [&](bool trim) {
            trimBlendedQuads = trim;
            seekSoundtrack(int(sceneStart(n, real) * 1000));
            return measure([&](int) {
                glDisable(GL_LIGHTING);
                updateDemoTime();
                sceneNumber = n;
                runRecipe(n);
                advanceOfflineClock();
            });
        };
        // The same frames with every blended quad drawn whole, for comparison.
        const Figures whole = scene(false);
        const Figures f = scene(true);
        const double floorMs = f.fragments * msPerFragment;
        const double ratio = f.medianMs / std::max(floorMs, 1e-9);
        const bool met = f.medianMs <= 16.7 || (width > 640 && ratio <= 1.25);
        std::printf("scene %-4d %10.2f %10.2f %11.2fM %10.2f %14.2f %10.2f%s\n", n, f.medianMs, f.p99Ms,
                    f.fragments / 1e6, floorMs, ratio, whole.medianMs, met ? "" : "  over target");
    }
    // Parts of the heavier recipes alone, to say where their time goes.
    std::printf("parts:\n");
    auto part = [](const char* name, const Figures& f) {
        std::printf("  %-22s %10.2f %10.2f %11.2fM\n", name, f.medianMs, f.p99Ms, f.fragments / 1e6);
    };
    part("screen layer (mode 1)", measure([](int) { drawScreenLayer(63, 1); }));
    part("masked layer", measure([](int) { drawMaskedLayer(61, 62); }));
    part("wobble lathe", measure([](int) { drawWobbleLathe(); }));
    part("  its geometry alone", measure([](int i) { buildWobbleLathe(float(i) * 0.016f); }));
    seekSoundtrack(int(sceneStart(5, real) * 1000));
    part("star field", measure([](int) {
        updateDemoTime();
        glClear(GL_DEPTH_BUFFER_BIT); // as the tunnel recipe does before its stars
        glLoadIdentity();
        drawStarFieldAt(starField, true, float(streamTimeMs()) * 0.001f);
        advanceOfflineClock();
    }));
    seekSoundtrack(int(sceneStart(5, real) * 1000));
    part("tunnel scene lists", measure([](int) {
        updateDemoTime();
        drawScene(showScene("tunnel.bla"));
        advanceOfflineClock();
    }));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) frames = std::clamp(std::atoi(argv[1]), 10, 10000);
    if (!openOffscreenContext(1024, 768) || !loadQueries()) {
        std::fprintf(stderr, "director_bench: no off-screen GL context with occlusion queries\n");
        return 1;
    }
    beginSize(1024, 768);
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
    std::printf("data: %s%s%s; %d frames per scene, clock 1/60 s per frame\n",
                real ? "the show's (" : "fixture scenes (no baked data found)", real ? archiveFileName : "",
                real ? ")" : "", frames);
    std::printf("targets: median <= 16.7 ms at 640 x 480; at 1024 x 768 median <= 16.7 ms or <= 1.25 x floor\n");
    measureSize(1024, 768, real);
    measureSize(640, 480, real);
    closeSoundtrack();
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
    return 0;
}
