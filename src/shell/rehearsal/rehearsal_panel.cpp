/*
 * Gathers the rehearsal's state into one view of the panel, has the platform draw it, and applies
 * the mouse input that comes back as a jump or a loop. The longer lists are cached and rebuilt
 * when panelVersion changes; they hold raw pointers into strings kept beside them or in
 * rehearsal.messages, so a change to those strings must raise the version before the next draw.
 * The held frame is a copy of the viewport's pixels, taken by holdFrame and put back by
 * drawHeldFrame. The frame counters feed the rate shown among the status lines.
 */
#include "shell/rehearsal/rehearsal_panel.h"

#include "director/rebuild.h"
#include "director/running_order.h"
#include "platform/panel.h"
#include "shell/rehearsal/rehearsal_grid.h"
#include "shell/rehearsal/rehearsal_keys.h"
#include "shell/rehearsal/rehearsal_speed.h"
#include "shell/rehearsal/rehearsal_waveform.h"
#include "state/show_files.h"
#include "shell/rehearsal/rehearsal_seek.h"
#include "shell/rehearsal/rehearsal_state.h"
#include "sound/soundtrack.h"
#include "state/show_state.h"
#include "timing/picture_overlay.h"
#include "timing/timeline.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

void formatClock(char* out, int size, double seconds)
{
    // Written as a negated test so that NaN, which fails every comparison, also reads as 0.
    if (!(seconds > 0)) seconds = 0;
    // Rounding once, before the split, lets the carry reach the minutes: 59.999 s becomes 6000
    // hundredths and reads 01:00.00, not 00:60.00. Minutes run on past 59, so an hour reads
    // 60:00.00.
    const long long centis = std::llround(seconds * 100);
    std::snprintf(out, size_t(size), "%02lld:%02lld.%02lld", centis / 6000, centis / 100 % 60, centis % 100);
}

void holdFrame()
{
    GLint view[4];
    glGetIntegerv(GL_VIEWPORT, view);
    // At least one pixel each way, so the buffer is never empty.
    rehearsal.heldWidth = std::max(view[2], 1);
    rehearsal.heldHeight = std::max(view[3], 1);
    rehearsal.heldPixels.resize(size_t(rehearsal.heldWidth) * size_t(rehearsal.heldHeight) * 3);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // The buffer has no padding between rows. With GL's default alignment of 4, a row 1023 pixels
    // wide would take 3072 bytes instead of 3069, and the read would run past the end. The client
    // attributes pushed above give the caller its own setting back.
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
    // Saves the state changed below, including the matrix mode and the enabled capabilities, so
    // that the show's next frame finds its own settings.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // The attribute stack does not hold the matrices themselves, so each is pushed on its own
    // stack and popped before the attributes are.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Pixels drawn with glDrawPixels pass through these stages like any other fragments; left on,
    // they could tint, blend or reject the held picture.
    for (GLenum cap : {GL_TEXTURE_2D, GL_BLEND, GL_DEPTH_TEST, GL_FOG, GL_LIGHTING, GL_ALPHA_TEST, GL_CULL_FACE})
        glDisable(cap);
    // Matches the unpadded rows that holdFrame stored.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelZoom(1, 1);
    // With both matrices at identity this is the viewport's lower left corner, where holdFrame
    // began reading. The raster position is transformed and clipped like a vertex, and an invalid
    // one would draw nothing.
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

namespace {

// The panel's lists, built again only when what they show changed (rehearsal.panelVersion),
// with the strings they point at.
struct PanelLists {
    // The panelVersion these lists were built from; buildLists returns early while the two are
    // equal.
    unsigned version = 0;
    // These own the characters that the lists below point at. A vector that grows may move its
    // strings, so pointers are taken only after it is filled.
    std::vector<std::string> titles, tips, labels, markerTips;
    std::vector<PanelBlock> blocks;
    std::vector<PanelBar> bars;
    std::vector<const char*> labelTexts;
    std::vector<PanelMessage> messages;
    std::vector<PanelMarker> markers;
};
PanelLists text;

std::string pictureOf(int object)
{
    const std::vector<std::string>& pictures = rehearsal.script.objectPictures;
    if (object >= 0 && object < int(pictures.size())) return pictures[size_t(object)];
    return "";
}

// Scene blocks from the script's scene changes, in time order, up to the show's length.
std::vector<PanelBlock> sceneBlocks(double length)
{
    std::vector<std::pair<float, int>> changes;
    for (const TimelineEvent& e : storedEvents(timelineAtStart))
        if (e.kind == EventKind::sceneChange) changes.push_back({e.start, e.value});
    // Stable, so changes at the same time keep their stored order and the last of them gets the
    // block: with scene 3 and scene 5 both at 10 s and the next change at 20 s, scene 3 would run
    // from 10 to 10 and is dropped, while scene 5 gets 10 to 20.
    std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PanelBlock> blocks;
    text.titles.clear();
    text.titles.reserve(changes.size());
    for (size_t i = 0; i < changes.size(); ++i) {
        PanelBlock block;
        block.start = changes[i].first;
        block.end = i + 1 < changes.size() ? changes[i + 1].first : float(length);
        block.number = changes[i].second;
        const Recipe* recipe = findRecipe(block.number);
        // A title is stored for dropped changes too, so that titles and changes share one index.
        text.titles.push_back(recipe && recipe->title ? recipe->title : "(no such scene)");
        if (block.end > block.start) blocks.push_back(block);
    }
    // Walks both lists in step: a change without a block fails the match and is passed over, while
    // j waits for the change its block came from.
    for (size_t i = 0, j = 0; i < changes.size(); ++i)
        if (j < blocks.size() && blocks[j].start == changes[i].first && blocks[j].number == changes[i].second)
            blocks[j++].title = text.titles[i].c_str();
    return blocks;
}

// The picture objects whose display is open now and whose tiles lie under the mouse.
std::string objectsUnderMouse(double now)
{
    // A negative mouse position gives no names; the size tests guard the divisions below.
    if (rehearsal.pictureMouseX < 0 || rehearsal.pictureWidth <= 0 || rehearsal.pictureHeight <= 0) return "";
    const double halfHeight = overlayHalfHeight;
    const double aspect = double(rehearsal.pictureWidth) / rehearsal.pictureHeight;
    // Maps window pixels to overlay units, with 0 at the centre: in a 1024x768 picture x = 512
    // gives 0 and x = 0 gives -4/3 of the half height. Mouse rows count downwards and overlay
    // units upwards, so y is flipped.
    const double ex = (rehearsal.pictureMouseX / rehearsal.pictureWidth * 2 - 1) * halfHeight * aspect;
    const double ey = (1 - rehearsal.pictureMouseY / rehearsal.pictureHeight * 2) * halfHeight;
    std::string names;
    std::vector<bool> listed(timeline.objects.size());
    for (const TimelineEvent& ev : storedEvents(timelineAtStart)) {
        // The end is exclusive: of two displays that meet at 5 s, only the later one is open at 5
        // s.
        if (ev.kind != EventKind::display || !(ev.start <= now && now < ev.end)) continue;
        // An object with several displays open at once is named once, by the first whose test
        // passes.
        if (ev.picture < 0 || size_t(ev.picture) >= timeline.objects.size() || listed[size_t(ev.picture)]) continue;
        const PictureExtent e = pictureExtent(timeline.objects[size_t(ev.picture)]);
        if (ex < e.left || ex > e.right || ey < e.bottom || ey > e.top) continue;
        listed[size_t(ev.picture)] = true;
        char line[200];
        const int at = displayLine(rehearsal.script, ev.picture, ev.start);
        std::snprintf(line, sizeof line, "object %d: %s (timing.txt:%d)", ev.picture, pictureOf(ev.picture).c_str(), at);
        if (!names.empty()) names += '\n';
        names += line;
    }
    return names;
}

// Builds the panel's lists again when what they show changed.
void buildLists(double length)
{
    if (text.version == rehearsal.panelVersion) return;
    text.version = rehearsal.panelVersion;
    text.blocks = sceneBlocks(length);
    std::vector<PanelBar>& bars = text.bars;
    bars.clear();
    int rows = 0;
    text.tips.clear();
    for (const TimelineEvent& ev : storedEvents(timelineAtStart)) {
        if (ev.kind != EventKind::display) continue;
        // One more than the highest object number, so numbers without a display in between keep
        // their row.
        rows = std::max(rows, ev.picture + 1);
        char tip[256];
        std::snprintf(tip, sizeof tip, "object %d: %s\n%.2f s to %.2f s, timing.txt:%d", ev.picture, pictureOf(ev.picture).c_str(),
                      double(ev.start), double(ev.end), displayLine(rehearsal.script, ev.picture, ev.start));
        text.tips.push_back(tip);
    }
    // A second pass over the same events, since the tips had to be complete before their pointers
    // were taken. Both loops must select the same events in the same order for tipIndex to fit.
    size_t tipIndex = 0;
    for (const TimelineEvent& ev : storedEvents(timelineAtStart))
        if (ev.kind == EventKind::display) bars.push_back(PanelBar{ev.picture, ev.start, ev.end, text.tips[tipIndex++].c_str()});
    // Limits the labels: objects from number 256 on get none.
    rows = std::min(rows, 256);
    text.labels.clear();
    for (int i = 0; i < rows; ++i) text.labels.push_back(std::to_string(i) + " " + pictureOf(i));
    text.labelTexts.clear();
    for (const std::string& l : text.labels) text.labelTexts.push_back(l.c_str());

    std::vector<PanelMessage>& messages = text.messages;
    std::vector<PanelMarker>& markers = text.markers;
    messages.clear();
    markers.clear();
    for (const Problem& m : rehearsal.messages) {
        // Points straight into rehearsal.messages rather than at a copy.
        messages.push_back(PanelMessage{m.text.c_str(), float(m.seconds)});
        // A problem with no show time has negative seconds: it is listed but gets no marker.
        if (m.seconds >= 0) markers.push_back(PanelMarker{float(m.seconds), true, m.text.c_str()});
    }
    text.markerTips.clear();
    text.markerTips.reserve(rehearsal.bookmarks.size());
    // Bookmark markers are built only here, so adding or removing a bookmark must raise
    // panelVersion to show.
    for (double b : rehearsal.bookmarks) {
        char tip[64];
        std::snprintf(tip, sizeof tip, "bookmark %.2f s (M at the playhead removes it)", b);
        text.markerTips.push_back(tip);
    }
    for (size_t i = 0; i < rehearsal.bookmarks.size(); ++i)
        markers.push_back(PanelMarker{float(rehearsal.bookmarks[i]), false, text.markerTips[i].c_str()});
}

} // namespace

void drawPanel()
{
    const double length = showLength();
    const double now = musicTime();
    char clock[48], time[128], scene[128], frame[96], extra[160];
    formatClock(clock, sizeof clock, now);
    std::snprintf(time, sizeof time, "%s  %s", clock, barAndBeat(now).c_str());
    const Recipe* recipe = findRecipe(sceneNumber);
    std::snprintf(scene, sizeof scene, "scene %d: %s", sceneNumber, recipe && recipe->title ? recipe->title : "-");
    // Any speed other than 1 and 0.5 reads as 1/4x.
    const char* speed = rehearsal.speed == 1 ? "" : rehearsal.speed == 0.5 ? "  1/2x (music muted)" : "  1/4x (music muted)";
    // A pause hides the rate. A rate of 0, as restartFrameCount leaves it, reads as measuring,
    // which also keeps 0 out of the division: 50 fps gives 20.0 ms.
    if (playbackPaused())
        std::snprintf(frame, sizeof frame, "paused%s", speed);
    else if (rehearsal.fps > 0)
        std::snprintf(frame, sizeof frame, "%.1f fps (%.1f ms)%s", rehearsal.fps, 1000 / rehearsal.fps, speed);
    else
        std::snprintf(frame, sizeof frame, "fps: measuring%s", speed);
    std::string more;
    if (rehearsal.loopOn) {
        char loop[64];
        std::snprintf(loop, sizeof loop, "loop %.2f-%.2f s  ", rehearsal.loopA, rehearsal.loopB);
        more += loop;
    }
    if (!overlayEnabled) more += "overlay off (C)  ";
    char size[32];
    std::snprintf(size, sizeof size, "%dx%d", screenWidth, screenHeight);
    more += size;
    // The status line disappears once it is 4 seconds old, though its text stays stored.
    if (!rehearsal.status.empty() &&
        std::chrono::duration<double>(RehearsalClock::now() - rehearsal.statusAt).count() < 4)
        more += "   " + rehearsal.status;
    std::snprintf(extra, sizeof extra, "%s", more.c_str());
    const char* lines[] = {time, scene, frame, extra};

    buildLists(length);
    // Needs a name of its own: view.pictureTip points into it while the platform draws.
    const std::string underMouse = objectsUnderMouse(now);
    const std::span<const float> peaks = waveformPeaks();

    PanelView view;
    view.pictureWidth = rehearsal.pictureWidth;
    view.pictureHeight = rehearsal.pictureHeight;
    view.lines = lines;
    view.lineCount = 4;
    view.firstRow = 3;
    view.keys = rehearsalKeys;
    view.blocks = text.blocks.data();
    view.blockCount = int(text.blocks.size());
    view.bars = text.bars.data();
    view.barCount = int(text.bars.size());
    view.rowLabels = text.labelTexts.data();
    view.rowCount = int(text.labelTexts.size());
    view.markers = text.markers.data();
    view.markerCount = int(text.markers.size());
    view.messages = text.messages.data();
    view.messageCount = int(text.messages.size());
    view.length = float(length);
    view.playhead = float(now);
    view.beatSeconds = float(rehearsal.beatSeconds);
    view.beatsPerBar = rehearsal.beatsPerBar;
    view.peaks = peaks.data();
    view.peakCount = int(peaks.size());
    view.peaksPerSecond = float(waveformPeaksPerSecond);
    view.loopA = float(rehearsal.loopA);
    view.loopB = float(rehearsal.loopB);
    view.loopOn = rehearsal.loopOn;
    view.pictureTip = underMouse.c_str();
    view.gotoOpen = rehearsal.gotoOpen;
    view.gotoText = rehearsal.gotoText.c_str();
    const PanelInput input = platformDrawPanel(view);

    // Kept for the next draw, as the tip for this one was made before the platform reported the
    // mouse.
    rehearsal.pictureMouseX = input.pictureMouseX;
    rehearsal.pictureMouseY = input.pictureMouseY;
    // 0 is a real target, the start of the show; a negative value means no jump.
    if (input.seekTo >= 0) askSeek(input.seekTo);
    // A region needs some width, so one that starts and ends at the same time leaves the loop as
    // it was.
    if (input.regionTo > input.regionFrom && input.regionFrom >= 0) {
        rehearsal.loopA = input.regionFrom;
        rehearsal.loopB = input.regionTo;
        rehearsal.loopOn = true;
        char said[80];
        std::snprintf(said, sizeof said, "loop %.2f s to %.2f s", rehearsal.loopA, rehearsal.loopB);
        say(said);
    }
}

void countDrawnFrame()
{
    const RehearsalClock::time_point now = RehearsalClock::now();
    rehearsal.frameMs = std::chrono::duration<double, std::milli>(now - rehearsal.lastDrawn).count();
    rehearsal.lastDrawn = now;
    ++rehearsal.fpsFrames;
    const double seconds = std::chrono::duration<double>(now - rehearsal.fpsStart).count();
    // Averages over at least one second, and the last figure stands until the next is ready: 61
    // frames in 1.02 s give 59.8 fps.
    if (seconds >= 1) {
        rehearsal.fps = rehearsal.fpsFrames / seconds;
        rehearsal.fpsFrames = 0;
        rehearsal.fpsStart = now;
    }
}

void restartFrameCount()
{
    // Moving lastDrawn as well keeps the time before the restart out of the next frameMs.
    rehearsal.fpsStart = rehearsal.lastDrawn = RehearsalClock::now();
    rehearsal.fpsFrames = 0;
    rehearsal.fps = 0;
}
