// [SECTION] state and small helpers
// [SECTION] jumps: every one rebuilds the show's state at its target
// [SECTION] live reload: the folder's files, polled twice a second
// [SECTION] the panel and the held frame of a pause
// [SECTION] the frame loop
#include "shell/rehearsal.h"

#include "assets/archive.h"
#include "assets/textures.h"
#include "director/director.h"
#include "director/load_assets.h"
#include "director/rebuild.h"
#include "director/running_order.h"
#include "platform/message.h"
#include "platform/window.h"
#include "scene/ase_reader.h"
#include "scene/mesh_draw.h"
#include "shell/show.h"
#include "shell/show_window.h"
#include "sound/soundtrack.h"
#include "state/show_files.h"
#include "timing/timeline.h"
#include "timing/timing_script.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Jumps replay the frames before their target at this rate (the rate captures default to).
constexpr double rebuildFps = 30;
constexpr int pollIntervalMs = 500;
// A scene jump lands this far after the change, so that the frame shown is already drawn by the
// new scene's recipe (the change itself happens in the overlay pass of the frame at its time).
constexpr double sceneJumpLead = 0.04;

using Clock = std::chrono::steady_clock;

struct Rehearsal {
    bool panelShown = true;
    bool reportPending = true; // print the time and scene after the next frame drawn
    // A pause holds the last frame drawn: later passes draw these pixels instead of a new frame,
    // so nothing moves on (the recipes' per-frame state included).
    std::vector<unsigned char> heldPixels;
    int heldWidth = 0, heldHeight = 0;
    bool heldValid = false;
    // Problems of the last reload, as shown in the panel.
    std::vector<std::string> messages;
    // The folder's files as last polled: name -> (modification time in ns, size).
    std::map<std::string, std::pair<long long, long long>> files;
    Clock::time_point lastPoll;
    // Frames per second, measured over the last whole second.
    Clock::time_point fpsStart;
    int fpsFrames = 0;
    double fps = 0, frameMs = 0;
    Clock::time_point lastFrame;
};

Rehearsal rehearsal;

// Messages shown while reloading are collected here instead of being put on the screen.
std::vector<std::string> caughtMessages;

bool catchMessage(const char*, const char* text, MessageButtons)
{
    caughtMessages.push_back(text ? text : "");
    return true;
}

double showLength()
{
    double length = audioStreamLengthMs(soundtrackStream) * 0.001;
    for (const TimelineEvent& e : storedEvents(timelineAtStart))
        length = std::max(length, double(std::max(e.start, e.end)));
    return std::max(length, 1.0);
}

double currentTime() { return streamTimeMs() * 0.001; }

// One line per message: line breaks and tabs as blanks, runs of blanks as one.
std::string oneLine(const std::string& text)
{
    std::string line;
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        if (c == ' ' && (line.empty() || line.back() == ' ')) continue;
        line += c;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

void addProblem(const std::string& text)
{
    rehearsal.messages.push_back(text);
    std::fprintf(stderr, "rehearse: %s\n", text.c_str());
}

} // namespace

void formatClock(char* out, int size, double seconds)
{
    if (!(seconds > 0)) seconds = 0;
    const long long centis = std::llround(seconds * 100);
    std::snprintf(out, size_t(size), "%02lld:%02lld.%02lld", centis / 6000, centis / 100 % 60, centis % 100);
}

int findScriptLine(const char* text, const char* line)
{
    std::string wanted = line ? line : "";
    while (!wanted.empty() && (wanted.back() == '\n' || wanted.back() == '\r')) wanted.pop_back();
    int number = 1;
    for (const char* p = text; p && *p; ++number) {
        const char* end = std::strchr(p, '\n');
        std::string got(p, end ? size_t(end - p) : std::strlen(p));
        if (!got.empty() && got.back() == '\r') got.pop_back();
        if (got == wanted) return number;
        if (!end) break;
        p = end + 1;
    }
    return 0;
}

namespace {

// [SECTION] jumps

// Rebuilds the state at `seconds`; the next frame drawn (and reported) is the one there. R's
// place in the list of scene changes is kept.
void rebuildHere(double seconds)
{
    const int keepIndex = nextSceneIndex;
    rebuildShowAt(seconds, rebuildFps, platformSwapBuffers);
    nextSceneIndex = keepIndex;
    rehearsal.heldValid = false;
    rehearsal.reportPending = true;
}

// Rebuilds the state at `seconds` (music stopped meanwhile, so that it goes on from there) and
// moves the music to it.
void seekTo(double seconds)
{
    const double last = audioStreamLengthMs(soundtrackStream) * 0.001 - 0.01;
    seconds = std::clamp(seconds, 0.0, std::max(last, 0.0));
    const bool wasPaused = soundtrackPaused();
    pauseSoundtrack(true);
    rebuildHere(seconds);
    seekSoundtrack(int(std::lround(seconds * 1000)));
    if (!wasPaused) pauseSoundtrack(false);
}

// The loaded script's scene changes (time, scene number), in time order; changes at the same
// time in file order.
std::vector<std::pair<float, int>> sceneChanges()
{
    std::vector<std::pair<float, int>> changes;
    for (const TimelineEvent& e : storedEvents(timelineAtStart))
        if (e.kind == EventKind::sceneChange) changes.push_back({e.start, e.value});
    std::stable_sort(changes.begin(), changes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return changes;
}

void jumpToSceneChange(bool forward)
{
    const double now = currentTime();
    const std::vector<std::pair<float, int>> changes = sceneChanges();
    double target = -1;
    if (forward) {
        for (const auto& [t, number] : changes)
            if (t > now + 0.001) {
                target = t;
                break;
            }
    } else {
        // Within half a second after a change, the one before it.
        for (const auto& [t, number] : changes)
            if (t + sceneJumpLead < now - 0.5) target = t;
        if (target < 0) target = 0;
    }
    if (target < 0) return;
    seekTo(target > 0 ? target + sceneJumpLead : 0);
}

// Applies a key of the rehearsal; false when the key is not one of its own.
bool handleRehearsalKey(int key, KeyLatches& latches)
{
    const bool shift = keys[0x10];
    switch (key) {
    case 0x20: // Space
        pauseSoundtrack(!soundtrackPaused());
        rehearsal.heldValid = false;
        std::fprintf(stderr, "rehearse: %s at %.2f s\n", soundtrackPaused() ? "paused" : "playing", currentTime());
        return true;
    case 0x25: seekTo(currentTime() - (shift ? 10 : 1)); return true; // Left
    case 0x27: seekTo(currentTime() + (shift ? 10 : 1)); return true; // Right
    case 0x21: jumpToSceneChange(false); return true;                  // Page Up
    case 0x22: jumpToSceneChange(true); return true;                   // Page Down
    case 0x24: seekTo(0); return true;                                 // Home
    case 0x09: rehearsal.panelShown = !rehearsal.panelShown; return true; // Tab
    case 'R':
        // The next scene change in the order of the presses, as in the show, with the state
        // rebuilt there so that a press that goes backwards shows the right scene too.
        if (!latches.r) {
            const int ms = takeNextSceneSeek();
            if (ms >= 0) seekTo(ms * 0.001);
            latches.r = true;
        }
        return true;
    default: return false;
    }
}

// [SECTION] live reload

// Extracts a member (from the folder, or demo.dat) and returns where it went; "" with a problem
// listed when it cannot be had.
std::string fetchMember(const char* name)
{
    extractMember(name);
    const std::string path = memberPath(name);
    struct stat st = {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        addProblem(std::string(name) + ": cannot be read");
        return {};
    }
    return path;
}

// A member extracted by fetchMember, as text (bounded as every member is).
bool readText(const std::string& path, std::string& text)
{
    std::vector<unsigned char> bytes;
    if (!readRegularFile(path.c_str(), memberSizeLimit, bytes)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

void listCaught(const char* fileName, const std::string& text)
{
    for (const std::string& message : caughtMessages) {
        const size_t quote = message.find("\n >> ");
        const int line = quote == std::string::npos ? 0 : findScriptLine(text.c_str(), message.c_str() + quote + 5);
        std::string where = fileName;
        if (line > 0) where += ":" + std::to_string(line);
        addProblem(where + ": " + oneLine(message));
    }
}

// The script is checked without pictures first; only a script without problems replaces the
// playing one (then with its pictures, into the slots from 66 again).
bool reloadScript()
{
    const std::string path = fetchMember(timingScriptFileName);
    std::string text;
    if (path.empty() || !readText(path, text)) {
        if (!path.empty()) std::remove(path.c_str());
        return false;
    }
    float keptTimes[sceneChangeCapacity];
    std::copy(std::begin(sceneChangeTimes), std::end(sceneChangeTimes), keptTimes);
    const int keptCount = sceneChangeCount;
    Timeline check;
    ScriptNotes notes;
    parseTimingText(check, text.data(), text.size(), skipPictureTiles, &notes);
    std::copy(std::begin(keptTimes), std::end(keptTimes), sceneChangeTimes);
    sceneChangeCount = keptCount;
    if (!notes.messages.empty()) {
        caughtMessages = notes.messages;
        listCaught(timingScriptFileName, text);
        std::remove(path.c_str());
        addProblem(std::string(timingScriptFileName) + " not taken: the last good version plays on");
        return false;
    }
    caughtMessages.clear();
    Timeline fresh;
    nextTextureSlot = firstScriptSlot;
    parseTimingScript(fresh, path.c_str());
    std::remove(path.c_str());
    listCaught(timingScriptFileName, text); // pictures that could not be loaded; the script stays
    rewindScenes();
    timeline = fresh;
    keepShowStart();
    return true;
}

// Every scene is read again; only when all read without a problem do they replace the playing
// ones (with their textures from slot 0 and their display lists again).
bool reloadScenes()
{
    const int count = int(sceneFiles.size());
    std::vector<Scene> fresh(sceneFiles.size());
    const unsigned keptListCounter = listCounter;
    listCounter = 2;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        const std::string path = fetchMember(sceneFiles[size_t(i)].fileName);
        if (path.empty()) {
            ok = false;
            break;
        }
        caughtMessages.clear();
        loadAseScene(fresh[size_t(i)], path.c_str());
        if (!caughtMessages.empty()) {
            // Read again only to put line numbers to the messages.
            std::string text;
            readText(path, text);
            listCaught(sceneFiles[size_t(i)].fileName, text);
            ok = false;
        }
        std::remove(path.c_str());
    }
    caughtMessages.clear();
    if (!ok) {
        listCounter = keptListCounter;
        addProblem("scenes not taken: the last good versions play on");
        return false;
    }
    const int keptSlot = nextTextureSlot;
    nextTextureSlot = 0;
    for (int i = 0; i < count; ++i) {
        const SceneFile& file = sceneFiles[size_t(i)];
        Scene& scene = showScene(file);
        scene = fresh[size_t(i)];
        loadSceneTextures(scene);
        if (file.displayLists) buildDisplayLists(scene);
        if (file.writesPlanes) {
            scene.nearPlane = file.nearPlane;
            scene.farPlane = file.farPlane;
        }
    }
    nextTextureSlot = keptSlot;
    timeline = timelineAtStart;
    keepShowStart();
    return true;
}

void reloadFixedPicture(const FixedPicture& picture)
{
    const int keptSlot = nextTextureSlot;
    caughtMessages.clear();
    loadTexture(picture.slot, picture.memberName);
    nextTextureSlot = keptSlot;
    listCaught(picture.memberName, "");
}

const FixedPicture* findFixedPicture(const std::string& name)
{
    for (const FixedPicture& picture : fixedPictures)
        if (name == picture.memberName) return &picture;
    return nullptr;
}

bool isSceneFile(const std::string& name)
{
    for (const SceneFile& file : sceneFiles)
        if (name == file.fileName) return true;
    return false;
}

bool endsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// The regular files of the folder with their modification times and sizes.
std::map<std::string, std::pair<long long, long long>> pollFolder()
{
    std::map<std::string, std::pair<long long, long long>> found;
    DIR* dir = opendir(".");
    if (!dir) return found;
    while (dirent* entry = readdir(dir)) {
        struct stat st = {};
        if (stat(entry->d_name, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        found[entry->d_name] = {st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, (long long)st.st_size};
    }
    closedir(dir);
    return found;
}

// Looks at the folder; reloads what changed and rebuilds the state at the current time.
void reloadChanged()
{
    auto now = pollFolder();
    bool script = false, scenes = false;
    std::vector<const FixedPicture*> pictures;
    for (const auto& [name, stamp] : now) {
        auto before = rehearsal.files.find(name);
        if (before != rehearsal.files.end() && before->second == stamp) continue;
        if (name == timingScriptFileName) script = true;
        else if (isSceneFile(name)) scenes = true;
        else if (const FixedPicture* fixed = findFixedPicture(name)) pictures.push_back(fixed);
        else if (endsWith(name, ".jpg") || endsWith(name, ".jpeg")) script = true; // the script's pictures
    }
    rehearsal.files = std::move(now);
    if (!script && !scenes && pictures.empty()) return;

    rehearsal.messages.clear();
    setMessageHook(catchMessage);
    bool changed = false;
    for (const FixedPicture* picture : pictures) {
        reloadFixedPicture(*picture);
        changed = true;
    }
    if (scenes && reloadScenes()) changed = true;
    if (script && reloadScript()) changed = true;
    setMessageHook(nullptr);
    caughtMessages.clear();
    removeMemberDirectory();
    if (!changed) return;
    std::fprintf(stderr, "rehearse: reloaded%s%s%s\n", scenes ? " scenes" : "", script ? " timing.txt" : "",
                 pictures.empty() ? "" : " pictures");
    // The music plays on; the state catches up with where it is.
    rebuildHere(currentTime());
}

// [SECTION] the panel and the held frame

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
std::vector<PanelBlock> sceneBlocks(double length)
{
    const std::vector<std::pair<float, int>> changes = sceneChanges();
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
    const double now = currentTime();
    char time[128], frame[64], scene[64], state[64];
    char clock[48];
    formatClock(clock, sizeof clock, now);
    std::snprintf(time, sizeof time, "time %.2f s  %s%s", now, clock, soundtrackPaused() ? "  (paused)" : "");
    std::snprintf(scene, sizeof scene, "scene %d", sceneNumber);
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
    for (const std::string& m : rehearsal.messages) messages.push_back(m.c_str());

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
    if (clicked >= 0) seekTo(clicked);
}

void countFrame()
{
    const Clock::time_point now = Clock::now();
    rehearsal.frameMs = std::chrono::duration<double, std::milli>(now - rehearsal.lastFrame).count();
    rehearsal.lastFrame = now;
    ++rehearsal.fpsFrames;
    const double seconds = std::chrono::duration<double>(now - rehearsal.fpsStart).count();
    if (seconds >= 1) {
        rehearsal.fps = rehearsal.fpsFrames / seconds;
        rehearsal.fpsFrames = 0;
        rehearsal.fpsStart = now;
    }
}

} // namespace

// [SECTION] the frame loop

int runRehearsal(int* frameCount)
{
    rehearsal.files = pollFolder();
    rehearsal.lastPoll = rehearsal.fpsStart = rehearsal.lastFrame = Clock::now();
    platformPanelStart();
    KeyLatches latches;
    for (;;) {
        PlatformEvent event;
        if (platformPollEvent(&event)) {
            if (!handleWindowEvent(event)) break;
            if (event.kind != EventKeyDown) continue;
            if (keys[27]) break;
            if (!handleRehearsalKey(event.key, latches)) handleShowKeys(latches);
            continue;
        }
        if (std::chrono::duration<double, std::milli>(Clock::now() - rehearsal.lastPoll).count() >= pollIntervalMs) {
            reloadChanged();
            rehearsal.lastPoll = Clock::now();
        }
        if (windowActive) {
            if (soundtrackPaused() && rehearsal.heldValid) {
                drawHeldFrame();
            } else {
                drawFrame();
                if (soundtrackPaused()) holdFrame();
            }
            if (rehearsal.reportPending) {
                std::fprintf(stderr, "rehearse: %.2f s scene %d\n", double(demoTime), sceneNumber);
                rehearsal.reportPending = false;
            }
            if (rehearsal.panelShown) drawPanel();
        }
        if (keys[27]) break;
        platformSleepMs(1);
        platformSwapBuffers();
        ++*frameCount;
        countFrame();
        handleShowKeys(latches);
    }
    platformPanelStop();
    return 0;
}
