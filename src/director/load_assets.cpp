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

Scene kripScene, tunnelScene, morphScene, greetzScene, bg7Scene, scene9, scene8, schwarzScene, starsScene,
    kometScene, sterneScene;

bool timingScriptEnabled = true;

void loadAssets(LoadProgress progress)
{
    for (const SceneFile& file : sceneFiles) {
        extractMember(file.fileName);
        const std::string path = memberPath(file.fileName);
        loadAseScene(*file.scene, path.c_str()); // a missing file ends the program here
        std::remove(path.c_str());
    }
    if (progress) progress();

    for (const SceneFile& file : sceneFiles) {
        loadSceneTextures(*file.scene);
        if (file.displayLists) buildDisplayLists(*file.scene);
    }
    if (nextTextureSlot > firstFixedSlot)
        showMessage("too many scene textures: the fixed pictures overwrite the last ones\n");
    for (const SceneFile& file : sceneFiles) {
        if (!file.writesPlanes) continue;
        file.scene->nearPlane = file.nearPlane;
        file.scene->farPlane = file.farPlane;
    }

    if (progress) progress();
    for (const FixedPicture& picture : fixedPictures) loadTexture(picture.slot, picture.memberName);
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

static Scene sceneStarts[sceneFileCount];

void keepShowStart()
{
    for (int i = 0; i < sceneFileCount; ++i) sceneStarts[i] = *sceneFiles[i].scene;
    timelineAtStart = timeline;
}

void rewindScenes()
{
    for (int i = 0; i < sceneFileCount; ++i) *sceneFiles[i].scene = sceneStarts[i];
}
