/*
 * Start-up loading runs in one fixed sequence: scenes, their textures and display lists, clipping
 * planes, fixed pictures, then the timing script. Members pass through temporary files that are
 * deleted once read. The stages share the texture slot counter, so their order decides which slots
 * are filled.
 */
#include "assets/load_assets.h"

#include "assets/archive.h"
#include "assets/textures.h"
#include "platform/message.h"
#include "scene/ase_reader.h"
#include "scene/mesh_draw.h"
#include "shell/show.h"
#include "timing/timeline.h"
#include "timing/timing_script.h"

#include <cstdio>
#include <string>

Scene kripScene, tunnelScene, morphScene, greetzScene, bg7Scene, scene9, scene8, schwarzScene, starsScene,
    kometScene, sterneScene;

bool timingScriptEnabled = true;

// Row order is also the order in which scenes load their textures. Keep the row count equal to
// sceneFileCount: a missing row would be zero-filled, and loadAssets would dereference its null
// scene.
const SceneFile sceneFiles[sceneFileCount] = {
    {"krip.bla", &kripScene, false, true, 0.01f, 35.0f},
    {"tunnel.bla", &tunnelScene, true, true, 0.001f, 35.0f},
    {"morph.bla", &morphScene, true, true, 0.01f, 70.0f},
    {"greetz.bla", &greetzScene, true, false, 0, 0},
    {"bg7.bla", &bg7Scene, true, true, 0.1f, 35.0f},
    {"9.bla", &scene9, false, true, 0.1f, 35.0f},
    {"8.bla", &scene8, true, true, 0.1f, 35.0f},
    {"schwarz.bla", &schwarzScene, true, true, 0.1f, 35.0f},
    {"stars.bla", &starsScene, true, true, 0.1f, 35.0f},
    {"komet.bla", &kometScene, true, true, 0.1f, 35.0f},
    {"sterne.bla", &sterneScene, true, true, 0.1f, 35.0f},
};

// Left column of the slot table first, top to bottom, then the right column.
const FixedPicture fixedPictures[fixedPictureCount] = {
    {34, "licht.jpg"},    {39, "licht3.jpg"},   {40, "sternefg.jpg"}, {38, "sternemask.jpg"},
    {41, "tossi.jpg"},    {42, "schwabbel.jpg"}, {43, "schwabbel2.jpg"}, {46, "po-7.jpg"},
    {47, "po-5.jpg"},     {49, "po-5fg.jpg"},   {50, "po-5mask.jpg"}, {51, "po4.jpg"},
    {52, "po4mask.jpg"},  {54, "black256.jpg"}, {55, "logo.jpg"},     {56, "logomask.jpg"},
    {57, "licht4.jpg"},   {58, "po-6.jpg"},     {59, "po-6mask.jpg"}, {60, "po-1.jpg"},
    {61, "po-1fg.jpg"},   {62, "po-1mask.jpg"}, {63, "qvlogo.jpg"},
};

// Scene textures share slots 0..33 with nothing else; the fixed pictures start at 34.
constexpr int firstFixedSlot = 34;
constexpr int firstScriptSlot = 66;

void loadAssets()
{
    for (const SceneFile& file : sceneFiles) {
        extractMember(file.fileName);
        const std::string path = memberPath(file.fileName);
        loadAseScene(*file.scene, path.c_str()); // a missing file ends the program here
        std::remove(path.c_str());
    }
    drawLoadingBar();

    // Textures come before the display lists of the same scene, because a list may have texture
    // names compiled into it.
    for (const SceneFile& file : sceneFiles) {
        loadSceneTextures(*file.scene);
        if (file.displayLists) buildDisplayLists(*file.scene);
    }
    // The counter names the next free slot, so 34 means slots 0 to 33 are exactly full and 35
    // means slot 34 is taken. The test must precede the fixed pictures, whose loading advances the
    // counter too. Loading continues after the message.
    if (nextTextureSlot > firstFixedSlot)
        showMessage("too many scene textures: the fixed pictures overwrite the last ones\n");
    for (const SceneFile& file : sceneFiles) {
        if (!file.writesPlanes) continue;
        file.scene->nearPlane = file.nearPlane;
        file.scene->farPlane = file.farPlane;
    }

    drawLoadingBar();
    for (const FixedPicture& picture : fixedPictures) loadTexture(picture.slot, picture.memberName);
    // loadTexture adds one per picture whatever slot it fills: 20 scene textures plus 23 pictures
    // would leave 43, inside the fixed range. Script pictures therefore restart at 66, above the
    // last fixed slot, 63.
    nextTextureSlot = firstScriptSlot;

    drawLoadingBar();
    extractMember("timing.txt");
    const std::string script = memberPath("timing.txt");
    // With parsing off, the member is still extracted and deleted.
    if (timingScriptEnabled) parseTimingScript(timeline, script.c_str());
    std::remove(script.c_str());

    // Nothing is extracted after this stage: the directory of decrypted members and the archive
    // in memory go now rather than at exit.
    removeMemberDirectory();
    releaseArchiveCache();
}
