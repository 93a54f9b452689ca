// What the running order needs of a scene file before the show can draw it: every object a
// recipe looks up by name, the camera paths (shapes) it moves a camera along, a camera, and at
// least one object. The rehearsal refuses a scene that lacks any of it, so that a renamed object
// never reaches a recipe.
#pragma once

#include "director/running_order.h"
#include "scene/scene.h"

#include <string>
#include <vector>

// One line a person can act on per gap, naming `shownName` (the file as the person knows it);
// empty when the scene has all the recipes of the running order need of `file`.
std::vector<std::string> sceneNeeds(const Scene& scene, const SceneFile& file, const std::string& shownName);
