/*
 * Fills one scene per row of sceneFiles and keeps a copy of the result to rewind to. Loading runs
 * in stages that depend on each other: all scenes are read, then their textures and display lists
 * are made, then the fixed pictures and the timing script follow. nextTextureSlot is the state
 * these stages share. The copy is taken last, so it holds finished scenes and the parsed timeline.
 */
#include "director/load_assets.h"

#include "assets/archive.h"
#include "assets/textures.h"
#include "platform/message.h"
#include "scene/ase_reader.h"
#include "scene/mesh_draw.h"
#include "timing/timeline.h"
#include "timing/timing_script.h"

#include <cstdio>
#include <string>
#include <vector>


bool timingScriptEnabled = true;

// One scene per row of sceneFiles, made on first use and never resized, so references stay.
static std::vector<Scene>& scenes()
{
    static std::vector<Scene> all(sceneFiles.size());
    return all;
}

Scene& showScene(const SceneFile& file)
{
    // The row number is the distance from the start of the table, so file must refer to an element
    // of sceneFiles itself, not to a copy. The fourth row gives 3; a distance outside the table
    // falls back to scene 0.
    const size_t index = size_t(&file - sceneFiles.data());
    return scenes()[index < sceneFiles.size() ? index : 0];
}

Scene& showScene(const char* fileName)
{
    const SceneFile* file = findSceneFile(fileName);
    return showScene(file ? *file : sceneFiles[0]);
}

// Clipping distances from the table; "greetz.bla" keeps the reader's zeros.
static void applyPlanes(const SceneFile& file)
{
    if (!file.writesPlanes) return;
    showScene(file).nearPlane = file.nearPlane;
    showScene(file).farPlane = file.farPlane;
}

void loadShowScenesFrom(const char* directory)
{
    for (const SceneFile& file : sceneFiles) {
        const std::string path = std::string(directory) + "/" + file.fileName;
        loadAseScene(showScene(file), path.c_str());
        if (file.displayLists) buildDisplayLists(showScene(file));
        // Comes after the load so that the table's distances replace what the reader left.
        applyPlanes(file);
    }
}

void loadAssets(LoadProgress progress)
{
    for (const SceneFile& file : sceneFiles) {
        extractMember(file.fileName);
        const std::string path = memberPath(file.fileName);
        loadAseScene(showScene(file), path.c_str()); // a missing file ends the program here
        std::remove(path.c_str());
    }
    if (progress) progress();

    for (const SceneFile& file : sceneFiles) {
        loadSceneTextures(showScene(file));
        if (file.displayLists) buildDisplayLists(showScene(file));
    }
    // Equality still fits: the next free slot is then the first fixed one, with nothing
    // overlapping. Past that, loading goes on after the message.
    if (nextTextureSlot > firstFixedSlot)
        showMessage("too many scene textures: the fixed pictures overwrite the last ones\n");
    for (const SceneFile& file : sceneFiles) applyPlanes(file);

    if (progress) progress();
    for (const FixedPicture& picture : fixedPictures) loadTexture(picture.slot, picture.memberName);
    // Set before the script is parsed, so slots taken from the counter from here on start at
    // firstScriptSlot.
    nextTextureSlot = firstScriptSlot;

    if (progress) progress();
    extractMember(timingScriptFileName);
    const std::string script = memberPath(timingScriptFileName);
    if (timingScriptEnabled) parseTimingScript(timeline, script.c_str());
    std::remove(script.c_str());

    // Nothing is extracted after this stage: the directory of decrypted members and the archive
    // in memory go now rather than at exit.
    removeMemberDirectory();
    releaseArchiveCache();
    keepShowStart();
}

// Empty until keepShowStart runs; the size comparisons below use that to tell whether copies
// exist.
static std::vector<Scene> sceneStarts;

void keepShowStart()
{
    sceneStarts = scenes();
    timelineAtStart = timeline;
}

const Scene& loadedScene(const SceneFile& file)
{
    const size_t index = size_t(&file - sceneFiles.data());
    if (sceneStarts.size() != scenes().size() || index >= sceneStarts.size()) return showScene(file);
    return sceneStarts[index];
}

void rewindScenes()
{
    // Without the check, rewinding before anything was kept would empty the scene list. The
    // timeline is not put back here.
    if (sceneStarts.size() == scenes().size()) scenes() = sceneStarts;
}
