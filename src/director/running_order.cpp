/*
 * Holds the show's fixed tables and looks their rows up by scene number or file name. The static
 * arrays are published through the spans below them, which take their lengths from the rows, so
 * code walking a table needs no separate count. A recipe row names its scene files only by text;
 * recipeScene follows that text through findSceneFile to the loaded scene. A file name in a recipe
 * row must therefore match one in sceneFileRows letter for letter.
 */
#include "director/running_order.h"

#include <cmath>
#include <cstring>

// The tools compile this file with ROVOZA_TABLE_ONLY: the same rows without the recipe
// functions and the scene objects, which live in the show's director.
#ifdef ROVOZA_TABLE_ONLY
#define RECIPE(function) nullptr
#else
#include "director/load_assets.h"
// The tools' variant drops the function name during preprocessing, so their copy links without the
// recipes being defined.
#define RECIPE(function) function
#endif

static const SceneFile sceneFileRows[] = {
    {"krip.bla", false, true, 0.01f, 35.0f},
    {"tunnel.bla", true, true, 0.001f, 35.0f},
    {"morph.bla", true, true, 0.01f, 70.0f},
    {"greetz.bla", true, false, 0, 0},
    {"bg7.bla", true, true, 0.1f, 35.0f},
    {"9.bla", false, true, 0.1f, 35.0f},
    {"8.bla", true, true, 0.1f, 35.0f},
    {"schwarz.bla", true, true, 0.1f, 35.0f},
    {"stars.bla", true, true, 0.1f, 35.0f},
    {"komet.bla", true, true, 0.1f, 35.0f},
    {"sterne.bla", true, true, 0.1f, 35.0f},
};

// Left column of the slot table first, top to bottom, then the right column.
static const FixedPicture fixedPictureRows[] = {
    {34, "licht.jpg"},    {39, "licht3.jpg"},   {40, "sternefg.jpg"}, {38, "sternemask.jpg"},
    {41, "tossi.jpg"},    {42, "schwabbel.jpg"}, {43, "schwabbel2.jpg"}, {46, "po-7.jpg"},
    {47, "po-5.jpg"},     {49, "po-5fg.jpg"},   {50, "po-5mask.jpg"}, {51, "po4.jpg"},
    {52, "po4mask.jpg"},  {54, "black256.jpg"}, {55, "logo.jpg"},     {56, "logomask.jpg"},
    {57, "licht4.jpg"},   {58, "po-6.jpg"},     {59, "po-6mask.jpg"}, {60, "po-1.jpg"},
    {61, "po-1fg.jpg"},   {62, "po-1mask.jpg"}, {63, "qvlogo.jpg"},
};

// The recipes, in director.cpp.
void recipe1(const Recipe&);
void recipe2(const Recipe&);
void recipe5(const Recipe&);
void recipe6(const Recipe&);
void recipe7(const Recipe&);
void recipe8(const Recipe&);
void recipe9(const Recipe&);
void recipe10(const Recipe&);
void recipe11(const Recipe&);
void recipe15(const Recipe&);
void recipe17(const Recipe&);
void recipe18(const Recipe&);

// Whatever a row leaves out is zeroed: missing object names and the fileName of unused scene
// entries are null, and code walking a row relies on that to skip them. Numbers without a row,
// such as 3 or 16, have no recipe.
static const Recipe recipeRows[] = {
    {1, RECIPE(recipe1), "canopy: the bark wreath", {{"krip.bla", {"geo1", "geo02"}, 0}}},
    {2, RECIPE(recipe2), "the wobbling press", {}},
    {5, RECIPE(recipe5), "the tunnel", {{"tunnel.bla", {}, 1}}},
    {6, RECIPE(recipe6), "the blooming morph", {{"morph.bla", {"geo1"}, 1}}},
    {7, RECIPE(recipe7), "the interlocking tori and the logo", {{"8.bla", {"Torus01", "Torus02"}, 2}}, true},
    {8, RECIPE(recipe8), "the seed pod and its glow", {{"schwarz.bla", {"blah"}, 0}}},
    {9, RECIPE(recipe9), "the morphing blossom over the dusk sky",
     {{"bg7.bla", {"Ebene01"}, 0}, {"9.bla", {"o01", "o02", "o03"}, 0}}},
    {10, RECIPE(recipe10), "the dome of mist and its lights",
     {{"stars.bla", {"Kugel01", "Kugel02", "Kugel03", "Kugel04", "Kugel05"}, 1}}},
    {11, RECIPE(recipe11), "the comet", {{"komet.bla", {"geo02", "Quader01"}, 1}}},
    {15, RECIPE(recipe15), "the golden stars of the grove",
     {{"sterne.bla",
       {"Vieleck01", "Vieleck02", "Vieleck04", "Zylinder01", "Zylinder02", "Zylinder03", "Zylinder04",
        "Zylinder05", "Zylinder06"},
       1}}},
    {17, RECIPE(recipe17), "the knot of lights over the canopy",
     {{"krip.bla", {"geo1", "geo02"}, 0}, {"greetz.bla", {"Torusknoten01"}, 0}}},
    {18, RECIPE(recipe18), "the closing picture", {}},
};

// Both bounds are open, so demoTime 133 takes the third row (0.6 seconds per segment, star speed
// 1.3), while 132.06 exactly, or 137.3 between two rows, matches none.
static const TunnelWindow tunnelWindowRows[] = {
    {-HUGE_VAL, 128.06, 1.8f, 1.1f, EyeReset::none},
    {128.06, 132.06, 4.8f, 1.0f, EyeReset::none},
    {132.06, 134.289, 0.6f, 1.3f, EyeReset::oncePending},
    {134.289, 134.8, 6.4f, 1.0f, EyeReset::none},
    {134.8, 137.221, 0.6f, 1.3f, EyeReset::none},
    {137.55, 139.7, 0.6f, 1.3f, EyeReset::none},
    {142.7, HUGE_VAL, 0.4f, 1.3f, EyeReset::everyFrame},
};

const std::span<const SceneFile> sceneFiles{sceneFileRows};
const std::span<const FixedPicture> fixedPictures{fixedPictureRows};
const std::span<const Recipe> recipes{recipeRows};
const std::span<const TunnelWindow> tunnelWindows{tunnelWindowRows};

// The pointer leads into the static table, so it stays valid for the whole run.
const Recipe* findRecipe(int number)
{
    for (const Recipe& r : recipes)
        if (r.number == number) return &r;
    return nullptr;
}

// Compares the text, case included. fileName must not be null, so check a recipe's scene entry for
// being used before passing its name.
const SceneFile* findSceneFile(const char* fileName)
{
    for (const SceneFile& f : sceneFiles)
        if (!std::strcmp(f.fileName, fileName)) return &f;
    return nullptr;
}

#ifndef ROVOZA_TABLE_ONLY
// index must be a filled entry of the recipe whose file has a row in sceneFiles, because the
// lookup's result is dereferenced directly.
Scene& recipeScene(const Recipe& recipe, int index)
{
    return showScene(*findSceneFile(recipe.scenes[index].fileName));
}
#endif
