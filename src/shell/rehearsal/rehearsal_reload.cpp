#include "shell/rehearsal/rehearsal_reload.h"

#include "assets/archive.h"
#include "assets/textures.h"
#include "check/show_check.h"
#include "check/timing_check.h"
#include "director/checkpoints.h"
#include "director/load_assets.h"
#include "director/running_order.h"
#include "scene/ase_reader.h"
#include "scene/mesh_draw.h"
#include "scene/scene_motion.h"
#include "shell/rehearsal/rehearsal_messages.h"
#include "shell/rehearsal/rehearsal_state.h"
#include "state/show_files.h"
#include "timing/timeline.h"
#include "timing/timeline_edit.h"
#include "timing/timing_script.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr long long emptyGraceNs = 1000000000LL;

long long wallClockNs()
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

bool stampOf(const std::string& name, FileStamp& stamp)
{
    struct stat st = {};
    if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    stamp = {st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, (long long)st.st_size};
    return true;
}

// The regular files of the folder (the working directory) with their stamps.
std::map<std::string, FileStamp> listFolder()
{
    std::map<std::string, FileStamp> found;
    DIR* dir = opendir(".");
    if (!dir) {
        if (rehearsal.folderListed)
            addProblem("the folder cannot be listed (no read permission?): live reload is off until it can");
        rehearsal.folderListed = false;
        return rehearsal.files;
    }
    rehearsal.folderListed = true;
    while (dirent* entry = readdir(dir)) {
        FileStamp stamp;
        if (stampOf(entry->d_name, stamp)) found[entry->d_name] = stamp;
    }
    closedir(dir);
    return found;
}

// A problem of one file of the folder, in the checks' form.
void fileProblem(const std::string& fileName, const std::string& text, FindingLevel level = FindingLevel::error)
{
    addFinding({fileName, 0, level, text, -1});
}

// How a look at one file went: taken (or refused for its problems: either way done until it
// changes again), or to be looked at again later (still being written).
enum class Outcome { taken, refused, later };

// Reads a file of the folder that held still while it was read: `later` when it changed in the
// last settleMs or while being read.
Outcome readSettled(const std::string& name, std::vector<unsigned char>& bytes)
{
    FileStamp before, after;
    if (!stampOf(name, before)) return Outcome::later;
    if (wallClockNs() - before.modifiedNs < settleMs * 1000000LL) return Outcome::later;
    if (!readRegularFile(name.c_str(), memberSizeLimit, bytes)) {
        fileProblem(name, "cannot be read (not a regular file, or over 64 MiB)");
        return Outcome::refused;
    }
    if (!stampOf(name, after) || !(after == before)) return Outcome::later;
    return Outcome::taken;
}

// Whether a picture file of the folder held still in the last settleMs (else: look later).
bool settled(const std::string& name)
{
    FileStamp stamp;
    return !stampOf(name, stamp) || wallClockNs() - stamp.modifiedNs >= settleMs * 1000000LL;
}

void refuse(const std::string& fileName) { addProblem(fileName + " not taken: the last good version plays on"); }


// The folder as the show reads it here: its files, then its demo.dat.
ShowFiles folderFiles() { return showFolder(".", archivePassword); }

// Lists the findings (each with the show time it concerns); true when none is an error.
bool listFindings(const Findings& findings)
{
    for (const Finding& f : findings) addFinding(f);
    return countFindings(findings, FindingLevel::error) == 0;
}

// A picture checked as the show uses it: true when it can be taken (warnings listed).
bool pictureTakeable(const std::string& name)
{
    std::vector<unsigned char> bytes;
    if (!readRegularFile(name.c_str(), memberSizeLimit, bytes)) {
        fileProblem(name, "cannot be read (not a regular file, or over 64 MiB)");
        return false;
    }
    ShowFiles files = folderFiles();
    Findings findings;
    checkShowPicture(files, name, bytes, findings);
    return listFindings(findings);
}

// The panel's facts of the script the show plays now.
void indexPlayingScript(const std::string& text)
{
    Findings ignored;
    rehearsal.script = {};
    checkTimingScript("", text.data(), text.size(), TimingContext{}, ignored, &rehearsal.script);
}

// Keeps the checkpoints before `seconds`, the time from which an edit changes the show.
void forgetFrom(double seconds) { forgetCheckpointsAfter(firstFrameAtOrAfter(seconds)); }

// `cause` names the changed files the script is read again for (timing.txt, or the pictures it
// loads): a refusal names them.
Outcome reloadScript(const std::string& cause)
{
    std::vector<unsigned char> bytes;
    const Outcome read = readSettled(timingScriptFileName, bytes);
    if (read != Outcome::taken) return read;
    const std::string text(bytes.begin(), bytes.end());
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        // Most likely an editor between emptying the file and writing it again: looked at again
        // later, and only reported once it has stayed empty for a second.
        FileStamp stamp;
        if (stampOf(timingScriptFileName, stamp) && wallClockNs() - stamp.modifiedNs < emptyGraceNs) return Outcome::later;
        fileProblem(timingScriptFileName, "is empty: a show without scenes or pictures");
        refuse(cause);
        return Outcome::refused;
    }
    // Checked first, with its pictures; a script with errors is not taken, its warnings listed.
    ShowFiles files = folderFiles();
    Findings findings;
    checkShowScript(files, text, findings);
    if (!listFindings(findings)) {
        refuse(cause);
        return Outcome::refused;
    }

    Timeline fresh;
    nextTextureSlot = firstScriptSlot;
    parseTimingText(fresh, text.data(), text.size(), loadPictureTiles, nullptr);
    const Timeline before = timelineAtStart;
    forgetFrom(firstDifference(before, fresh));
    editCheckpoints([&](ShowCheckpoint& c) { c.values.timeline = carryOver(c.values.timeline, before, fresh); });
    rewindScenes();
    timeline = fresh;
    keepShowStart();
    indexPlayingScript(text);
    return Outcome::taken;
}

// When the show first draws a recipe that reads `file`, by the playing script's scene changes.
double firstUse(const SceneFile& file)
{
    double first = INFINITY;
    for (const TimelineEvent& e : storedEvents(timelineAtStart)) {
        if (e.kind != EventKind::sceneChange) continue;
        const Recipe* r = findRecipe(e.value);
        if (!r) continue;
        for (const RecipeScene& entry : r->scenes)
            if (entry.fileName && !std::strcmp(entry.fileName, file.fileName)) first = std::min(first, double(e.start));
    }
    return first;
}

// Scene textures fill the slots from 0 in the running order's order, so a scene whose
// materials changed moves the slots of those after it: all are loaded again (into the same
// texture names), and the display lists, which hold texture names, compiled again.
void reloadSceneTextures()
{
    const int keptSlot = nextTextureSlot;
    nextTextureSlot = 0;
    for (const SceneFile& file : sceneFiles) loadSceneTextures(showScene(file));
    for (const SceneFile& file : sceneFiles)
        if (file.displayLists) buildDisplayLists(showScene(file));
    nextTextureSlot = keptSlot;
}

// Gives the objects of a scene display-list names of their own, after the old scene's lists
// are deleted.
void nameDisplayLists(Scene& fresh, const Scene& old)
{
    for (int i = 0; i <= old.lastObject && i < int(old.objects.size()); ++i)
        if (old.objects[size_t(i)].displayList) glDeleteLists(old.objects[size_t(i)].displayList, 1);
    const int count = std::min(fresh.lastObject + 1, int(fresh.objects.size()));
    const GLuint base = count > 0 ? glGenLists(count) : 0;
    for (int i = 0; i < count; ++i) fresh.objects[size_t(i)].displayList = base ? base + GLuint(i) : 0;
}

Outcome reloadScene(const SceneFile& file)
{
    std::vector<unsigned char> bytes;
    const Outcome read = readSettled(file.fileName, bytes);
    if (read != Outcome::taken) return read;
    ShowFiles files = folderFiles();
    Findings findings;
    checkShowScene(files, file.fileName, bytes, findings);
    takeCaughtMessages();
    if (!listFindings(findings)) {
        refuse(file.fileName);
        return Outcome::refused;
    }
    Scene fresh;
    const unsigned keptCounter = listCounter;
    readAseSceneFromMemory(fresh, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    listCounter = keptCounter;
    for (const std::string& m : takeCaughtMessages()) fileProblem(file.fileName, oneLine(m), FindingLevel::warning);
    forgetFrom(firstUse(file));
    rewindScenes();
    Scene& scene = showScene(file);
    if (file.displayLists) nameDisplayLists(fresh, scene);
    if (file.writesPlanes) {
        fresh.nearPlane = file.nearPlane;
        fresh.farPlane = file.farPlane;
    }
    scene = std::move(fresh);
    timeline = timelineAtStart; // the start copies are kept of the show as loaded, not as played
    keepShowStart();
    // The checkpoints before its first use hold the new scene as loaded.
    const size_t index = size_t(&file - sceneFiles.data());
    const SceneMotion still = takeSceneMotion(scene, scene);
    editCheckpoints([&](ShowCheckpoint& c) {
        if (index < c.scenes.size()) c.scenes[index] = still;
    });
    return Outcome::taken;
}

const FixedPicture* findFixedPicture(const std::string& name)
{
    for (const FixedPicture& picture : fixedPictures)
        if (name == picture.memberName) return &picture;
    return nullptr;
}

const SceneFile* sceneFileNamed(const std::string& name) { return findSceneFile(name.c_str()); }

// Whether a scene's material names the picture as its bitmap or reflection bitmap.
bool isSceneBitmap(const std::string& name)
{
    for (const SceneFile& file : sceneFiles)
        for (const Material& m : showScene(file).materials)
            if (name == m.bitmap || name == m.reflectionBitmap) return true;
    return false;
}

bool isPicture(const std::string& name)
{
    auto endsWith = [&](const char* tail) {
        const size_t n = std::strlen(tail);
        return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
    };
    return endsWith(".jpg") || endsWith(".jpeg");
}

} // namespace

void watchFolder() { rehearsal.files = listFolder(); }

void checkWholeFolder()
{
    ShowFiles files = folderFiles();
    Findings findings;
    checkShow(files, findings, &rehearsal.script);
    listFindings(findings);
    ++rehearsal.panelVersion;
}

bool reloadChangedFiles()
{
    const std::map<std::string, FileStamp> now = listFolder();
    std::vector<std::string> changed;
    for (const auto& [name, stamp] : now) {
        auto before = rehearsal.files.find(name);
        if (before == rehearsal.files.end() || !(before->second == stamp)) changed.push_back(name);
    }
    if (changed.empty()) return false;

    bool script = false, scenes = false, pictures = false, sceneBitmaps = false;
    std::string scriptCause; // timing.txt when it changed, else the script's pictures that did
    for (const std::string& name : changed) {
        const bool bitmap = isPicture(name) && isSceneBitmap(name);
        sceneBitmaps = sceneBitmaps || bitmap;
        if (name == timingScriptFileName) scriptCause = name;
        else if (isPicture(name) && !findFixedPicture(name) && !bitmap && scriptCause != timingScriptFileName)
            scriptCause += (scriptCause.empty() ? "" : ", ") + name;
        script = !scriptCause.empty();
        scenes = scenes || sceneFileNamed(name);
        pictures = pictures || isPicture(name);
    }
    // One look takes every change that has settled; anything still being written waits for a
    // later look, and with it what depends on it.
    for (const std::string& name : changed)
        if (isPicture(name) && !settled(name)) return false;

    clearProblems();
    bool taken = false;
    auto done = [&](const std::string& name, Outcome outcome) {
        if (outcome == Outcome::later) return;
        rehearsal.files[name] = now.at(name);
        taken = taken || outcome == Outcome::taken;
    };
    for (const std::string& name : changed) {
        if (const FixedPicture* fixed = findFixedPicture(name)) {
            if (!pictureTakeable(name)) {
                refuse(name);
                done(name, Outcome::refused);
            } else if (reloadTexture(fixed->slot, name.c_str())) {
                done(name, Outcome::taken);
            } else {
                fileProblem(name, lastPictureProblem());
                refuse(name);
                done(name, Outcome::refused);
            }
        } else if (const SceneFile* file = sceneFileNamed(name)) {
            done(name, reloadScene(*file));
        } else if (isPicture(name) && isSceneBitmap(name)) {
            if (pictureTakeable(name)) {
                done(name, Outcome::taken);
            } else {
                refuse(name);
                done(name, Outcome::refused);
                sceneBitmaps = false;
            }
        }
    }
    if ((scenes || sceneBitmaps) && taken) reloadSceneTextures();
    if (script) {
        const Outcome outcome = reloadScript(scriptCause);
        if (outcome != Outcome::later)
            for (const std::string& name : changed)
                if (name == timingScriptFileName || (isPicture(name) && !findFixedPicture(name) && !isSceneBitmap(name)))
                    done(name, outcome);
    }
    // Files of no interest to the show are remembered as they are.
    for (const std::string& name : changed)
        if (name != timingScriptFileName && !sceneFileNamed(name) && !isPicture(name)) rehearsal.files[name] = now.at(name);
    for (auto it = rehearsal.files.begin(); it != rehearsal.files.end();)
        it = now.count(it->first) ? std::next(it) : rehearsal.files.erase(it);
    if (pictures && taken) forgetPictureCheckpoints();
    removeMemberDirectory();
    if (taken) ++rehearsal.panelVersion;
    if (taken) std::fprintf(stderr, "rehearse: reloaded%s%s%s\n", scenes ? " scenes" : "", script ? " timing.txt" : "",
                            pictures ? " pictures" : "");
    return taken;
}
