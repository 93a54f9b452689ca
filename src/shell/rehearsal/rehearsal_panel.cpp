#include "shell/rehearsal/rehearsal_panel.h"

#include "director/rebuild.h"
#include "platform/window.h"
#include "shell/rehearsal/rehearsal_seek.h"
#include "shell/rehearsal/rehearsal_state.h"
#include "sound/soundtrack.h"
#include "state/show_state.h"
#include "timing/timeline.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

void formatClock(char* out, int size, double seconds)
{
    if (!(seconds > 0)) seconds = 0;
    const long long centis = std::llround(seconds * 100);
    std::snprintf(out, size_t(size), "%02lld:%02lld.%02lld", centis / 6000, centis / 100 % 60, centis % 100);
}

void holdFrame()
{
    GLint view[4];
    glGetIntegerv(GL_VIEWPORT, view);
    rehearsal.heldWidth = std::max(view[2], 1);
    rehearsal.heldHeight = std::max(view[3], 1);
    rehearsal.heldPixels.resize(size_t(rehearsal.heldWidth) * size_t(rehearsal.heldHeight) * 3);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(view[0], view[1], rehearsal.heldWidth, rehearsal.heldHeight, GL_RGB, GL_UNSIGNED_BYTE,
                 rehearsal.heldPixels.data());
    glPopClientAttrib();
    rehearsal.heldValid = true;
}

void drawHeldFrame()
{
    GLint view[4];
    glGetIntegerv(GL_VIEWPORT, view);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    for (GLenum cap : {GL_TEXTURE_2D, GL_BLEND, GL_DEPTH_TEST, GL_FOG, GL_LIGHTING, GL_ALPHA_TEST, GL_CULL_FACE})
        glDisable(cap);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelZoom(1, 1);
    glRasterPos2f(-1, -1);
    glDrawPixels(std::min(rehearsal.heldWidth, int(view[2])), std::min(rehearsal.heldHeight, int(view[3])), GL_RGB,
                 GL_UNSIGNED_BYTE, rehearsal.heldPixels.data());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopClientAttrib();
    glPopAttrib();
}

// Scene blocks from the script's scene changes, in time order, up to the show's length.
static std::vector<PanelBlock> sceneBlocks(double length)
{
    std::vector<std::pair<float, int>> changes;
    for (const TimelineEvent& e : storedEvents(timelineAtStart))
        if (e.kind == EventKind::sceneChange) changes.push_back({e.start, e.value});
    std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PanelBlock> blocks;
    for (size_t i = 0; i < changes.size(); ++i) {
        PanelBlock block;
        block.start = changes[i].first;
        block.end = i + 1 < changes.size() ? changes[i + 1].first : float(length);
        block.number = changes[i].second;
        if (block.end > block.start) blocks.push_back(block);
    }
    return blocks;
}

void drawPanel()
{
    const double length = showLength();
    const double now = musicTime();
    char time[128], frame[64], scene[64], state[64], clock[48];
    formatClock(clock, sizeof clock, now);
    std::snprintf(time, sizeof time, "%s%s", clock, soundtrackPaused() ? "  paused" : "");
    std::snprintf(scene, sizeof scene, "scene %d", sceneNumber);
    if (soundtrackPaused())
        std::snprintf(frame, sizeof frame, "paused");
    else
        std::snprintf(frame, sizeof frame, "%.1f fps  %.1f ms per frame", rehearsal.fps, rehearsal.frameMs);
    std::snprintf(state, sizeof state, "overlay %s", overlayEnabled ? "on" : "off (C)");
    const char* lines[] = {time, scene, frame, state};

    const std::vector<PanelBlock> blocks = sceneBlocks(length);
    std::vector<PanelBar> bars;
    int rows = 0;
    for (const TimelineEvent& ev : storedEvents(timelineAtStart)) {
        if (ev.kind != EventKind::display) continue;
        bars.push_back(PanelBar{ev.picture, ev.start, ev.end});
        rows = std::max(rows, ev.picture + 1);
    }
    std::vector<const char*> messages;
    for (const Problem& m : rehearsal.messages) messages.push_back(m.text.c_str());

    PanelView view;
    view.lines = lines;
    view.lineCount = 4;
    view.blocks = blocks.data();
    view.blockCount = int(blocks.size());
    view.bars = bars.data();
    view.barCount = int(bars.size());
    view.rowCount = rows;
    view.length = float(length);
    view.playhead = float(now);
    view.messages = messages.data();
    view.messageCount = int(messages.size());
    const float clicked = platformDrawPanel(view);
    if (clicked >= 0) askSeek(clicked);
}

void countDrawnFrame()
{
    static RehearsalClock::time_point last = RehearsalClock::now();
    const RehearsalClock::time_point now = RehearsalClock::now();
    rehearsal.frameMs = std::chrono::duration<double, std::milli>(now - last).count();
    last = now;
    ++rehearsal.fpsFrames;
    const double seconds = std::chrono::duration<double>(now - rehearsal.fpsStart).count();
    if (seconds >= 1) {
        rehearsal.fps = rehearsal.fpsFrames / seconds;
        rehearsal.fpsFrames = 0;
        rehearsal.fpsStart = now;
    }
}
