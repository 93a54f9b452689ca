/*
 * Records the running show at chosen frames and puts it back later, so a frame can be reached by
 * replaying only from the nearest record. Records sit in a map ordered by frame number, all on one
 * frame rate; beginning a store empties it, rewinds the show and records frame 0. Later records
 * share face data with the record before them. Restoring puts back values and scene motion first,
 * then the picture, then the GL state, because drawing the picture disturbs that state.
 */
#include "director/checkpoints.h"

#include "director/load_assets.h"
#include "director/running_order.h"

#include "sound/soundtrack.h"
#include "state/show_state.h"
#include "timing/timeline.h"

#include <GL/gl.h>

#include <climits>
#include <cmath>

#include <iterator>
#include <map>

static double gridFps = 0;
static std::map<long long, ShowCheckpoint> store;

static ShowCheckpoint takeCheckpoint(long long frame, bool withPixels)
{
    ShowCheckpoint c;
    c.frame = frame;
    c.values = takePlayedValues();
    for (const SceneFile& file : sceneFiles) c.scenes.push_back(takeSceneMotion(showScene(file), loadedScene(file)));
    c.gl = recordGlState();
    if (withPixels) {
        GLint view[4];
        glGetIntegerv(GL_VIEWPORT, view);
        c.width = view[2];
        c.height = view[3];
        c.pixels.resize(size_t(c.width) * size_t(c.height) * 3);
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        // Rows must be packed without padding to fit the buffer: at width 5 a row is 15 bytes, but
        // an alignment of 4 would write 16 and run past the end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(view[0], view[1], c.width, c.height, GL_RGB, GL_UNSIGNED_BYTE, c.pixels.data());
        glPopClientAttrib();
    }
    return c;
}

// The show before its first frame. Frame 0 already draws the scene the script opens with, not
// the loading screen behind it.
static void rewindToStart()
{
    rewindShowState();
    rewindScenes();
    if (overlayEnabled) sceneNumber = sceneAtStart(timeline);
}

void beginCheckpoints(double fps)
{
    store.clear();
    gridFps = fps;
    rewindToStart();
    store[0] = takeCheckpoint(0, true);
}

double checkpointFps() { return gridFps; }

void keepCheckpoint(long long frame, bool withPixels)
{
    if (gridFps <= 0 || frame < 0) return;
    ShowCheckpoint c = takeCheckpoint(frame, withPixels);
    // The neighbour is the closest earlier frame, never the one being replaced: with 0, 10 and 20
    // kept, keeping 20 again shares with 10.
    auto earlier = store.lower_bound(frame);
    if (earlier != store.begin()) {
        --earlier;
        for (size_t i = 0; i < c.scenes.size() && i < earlier->second.scenes.size(); ++i)
            shareFaces(c.scenes[i], earlier->second.scenes[i]);
    }
    store[frame] = std::move(c);
}

const ShowCheckpoint* checkpointAtOrBefore(long long frame)
{
    // Steps back from the first later frame: with 0, 10 and 20 kept, 15 finds 20 and returns 10. A
    // negative frame finds nothing.
    auto it = store.upper_bound(frame);
    if (it == store.begin()) return nullptr;
    return &std::prev(it)->second;
}

// The picture goes back into the colour buffer untouched by texturing, blending, fog or tests;
// the GL state is set back after it.
static void putPixels(const ShowCheckpoint& c)
{
    GLint view[4];
    glGetIntegerv(GL_VIEWPORT, view);
    // A picture taken at another viewport size is skipped; the rest of the checkpoint still
    // applies.
    if (c.pixels.empty() || c.width != view[2] || c.height != view[3]) return;
    for (GLenum cap : {GL_TEXTURE_2D, GL_BLEND, GL_DEPTH_TEST, GL_FOG, GL_LIGHTING, GL_ALPHA_TEST, GL_SCISSOR_TEST})
        glDisable(cap);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelZoom(1, 1);
    // With both matrices at identity, (-1, -1) is the viewport's lower left corner, where the
    // bottom row belongs.
    glRasterPos2f(-1, -1);
    glDrawPixels(c.width, c.height, GL_RGB, GL_UNSIGNED_BYTE, c.pixels.data());
    glPopClientAttrib();
}

void putCheckpoint(const ShowCheckpoint& c)
{
    if (c.frame == 0) {
        // Frame 0 starts from the loaded show as it is now (a reload may have changed it).
        rewindToStart();
    } else {
        putPlayedValues(c.values);
        size_t i = 0;
        for (const SceneFile& file : sceneFiles) {
            // Motions pair with scene files by position, so the running order must match the one
            // recorded; files past the recorded list keep their present motion.
            if (i < c.scenes.size()) putSceneMotion(showScene(file), loadedScene(file), c.scenes[i]);
            ++i;
        }
    }
    putPixels(c);
    applyGlState(c.gl);
}

void forgetCheckpointsAfter(long long frame)
{
    store.erase(store.upper_bound(std::max(frame, 0LL)), store.end());
}

void forgetPictureCheckpoints()
{
    for (auto it = store.begin(); it != store.end();)
        it = it->first > 0 && !it->second.pixels.empty() ? store.erase(it) : std::next(it);
}

void editCheckpoints(const std::function<void(ShowCheckpoint&)>& edit)
{
    // Frame 0 is passed over because putCheckpoint rebuilds it by rewinding and ignores its stored
    // values.
    for (auto& [frame, c] : store)
        if (frame > 0) edit(c);
}

long long firstFrameAtOrAfter(double seconds)
{
    // The negated test also sends NaN to frame 0.
    if (gridFps <= 0 || !(seconds > 0)) return 0;
    if (!std::isfinite(seconds) || seconds * gridFps > 1e12) return LLONG_MAX;
    // Starts one frame below the estimate, then climbs by offlineFrameMs, so rounding in the
    // product cannot skip a frame: 2.5 s at 10 fps starts at 24.
    long long k = std::max(0LL, (long long)std::floor(seconds * gridFps) - 1);
    while (offlineFrameMs(k, gridFps) < seconds * 1000.0) ++k;
    return k;
}

void forgetCheckpoints()
{
    store.clear();
    gridFps = 0;
}

size_t checkpointCount() { return store.size(); }

size_t checkpointBytes()
{
    size_t bytes = 0;
    for (const auto& [frame, c] : store) {
        bytes += sizeof c + c.pixels.size();
        bytes += c.values.timeline.events.size() * sizeof(TimelineEvent) +
                 c.values.timeline.objects.size() * sizeof(PictureObject) + c.values.starField.stars.size() * sizeof(Star);
        for (const SceneMotion& m : c.scenes) {
            bytes += sizeof m + m.poses.size() * sizeof(ObjectPose) + m.additiveFlipped.size() * sizeof(int);
            // Shared faces are split among their holders: a list held by four checkpoints adds a
            // quarter of its size for each.
            for (const MovedFaces& f : m.faces) bytes += f.faces->size() * sizeof(Face) / size_t(f.faces.use_count());
        }
    }
    return bytes;
}
