// The show's running order, in one place: the scene files the asset stage loads (and how), the
// pictures that fill the fixed texture slots, each scene number's recipe with the scene files
// and object names it draws from, and the tunnel's speed windows.
//
// Each table is as long as its rows: a new row is one edit here, in running_order.cpp.
// The director runs recipes from this table; rovoza-tool prints it as JSON ("rovoza-tool
// manifest") for the baker's checks, the test scripts and the fixture generator; the baker and
// the benchmarks read it directly. The tools link a copy of the table without the recipe
// functions and scene objects (those fields are null there), so they need no GL or sound.
#pragma once

#include "state/show_files.h"

#include <span>

struct Scene;
struct Recipe;

// The scene files in load order, with their display-list choice and clipping distances.
struct SceneFile {
    const char* fileName;
    bool displayLists;
    bool writesPlanes; // "greetz.bla" keeps near and far at 0
    float nearPlane;
    float farPlane;
};
extern const std::span<const SceneFile> sceneFiles;

// The fixed pictures in load order, with the texture slot each one fills.
struct FixedPicture {
    int slot;
    const char* memberName;
};
extern const std::span<const FixedPicture> fixedPictures;

// Scene textures share slots 0..33 with nothing else; the fixed pictures start at 34 and the
// timing script's pictures at 66.
constexpr int firstFixedSlot = 34;
constexpr int firstScriptSlot = 66;

// One scene a recipe draws from: the file, the objects it looks up by name (a missing one stops
// the show) and how many of the file's shapes it moves cameras along (shapes 0 .. paths-1).
constexpr int recipeObjectCapacity = 9;
struct RecipeScene {
    const char* fileName;
    const char* objects[recipeObjectCapacity];
    int paths;
};

// A scene number's recipe. Recipes read their scene files and object names from their row, so a
// name is written here and nowhere else.
using RecipeFunction = void (*)(const Recipe& recipe);
constexpr int recipeSceneCapacity = 2;
struct Recipe {
    int number;
    RecipeFunction function; // null in the tools' copy
    const char* title;
    RecipeScene scenes[recipeSceneCapacity]; // unused entries have a null fileName
    bool drawsOverLastFrame = false; // leaves part of the frame before on screen (no full clear)
};
extern const std::span<const Recipe> recipes;

// The row of a scene number; null when it has no recipe.
const Recipe* findRecipe(int number);
// The row of a scene file; null when the show has no such file.
const SceneFile* findSceneFile(const char* fileName);
// The scene of a recipe's scene entry (in the show's copy of the table).
Scene& recipeScene(const Recipe& recipe, int index);
// Object name `object` of scene entry `index`.
inline const char* recipeObject(const Recipe& recipe, int index, int object)
{
    return recipe.scenes[index].objects[object];
}

// The opening's logo is cut in until this second of the show; the music gives its exit a sound.
constexpr float openingLogoEnd = 22.25f;

// The axes the bloom's world, the seed pod, the credits blossom and the greetings' knot spin
// about, in the scene's coordinates. The baker turns those bodies about the same axes, so a spin
// leaves their outlines in place and only their textures turn (the knot's lights, wound round
// its axis, turn in the window like a wheel).
struct SpinAxis {
    float x, y, z;
};
constexpr SpinAxis bloomSpinAxis{0.9f, 0.2f, 0};
constexpr SpinAxis podSpinAxis{0.1f, 0.6f, 1.0f};
constexpr SpinAxis blossomSpinAxis{0.3f, 0.2f, 0.5f};
constexpr SpinAxis knotSpinAxis{0.6f, 1.0f, 0.5f};

// The tunnel's camera and star speed by time window: open intervals, tested in order, at most
// one applies; the gaps between windows keep the last speed and leave the eye where it is.
enum class EyeReset {
    none,
    oncePending, // the first frame inside puts the eye back to the path's start, once per run
    everyFrame,  // every frame starts the eye from the path's start
};
struct TunnelWindow {
    double from;       // demoTime > from (the first window has no lower bound)
    double to;         // demoTime < to (the last has no upper bound)
    float eyeSeconds;  // seconds per path segment
    float starSpeed;
    EyeReset reset;
};
extern const std::span<const TunnelWindow> tunnelWindows;
