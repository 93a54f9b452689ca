/*
 * Compares a loaded scene with what the recipe table asks of its file and collects a line for each
 * gap instead of stopping at the first. sceneNeeds checks the scene by itself, then every recipe
 * entry naming the file, using hasObject for the names. The camera test comes last, since it
 * matters only once some recipe is known to draw the file.
 */
#include "director/scene_needs.h"

#include <cstring>

static bool hasObject(const Scene& scene, const char* name)
{
    // lastObject is an index, not a count: a negative value means no objects. The second bound
    // keeps the index inside the vector.
    for (int i = 0; i <= scene.lastObject && i < int(scene.objects.size()); ++i)
        if (!std::strcmp(scene.objects[size_t(i)].name, name)) return true;
    return false;
}

// "Torus, Torus.001" (the first few names the scene has).
static std::string objectNames(const Scene& scene)
{
    std::string names;
    const int count = scene.lastObject + 1;
    for (int i = 0; i < count && i < int(scene.objects.size()) && i < 12; ++i)
        names += (i ? ", " : "") + std::string(scene.objects[size_t(i)].name);
    // Twelve names are listed in full; a thirteenth object turns into the dots.
    if (count > 12) names += ", ...";
    return names.empty() ? "none" : names;
}

std::vector<std::string> sceneNeeds(const Scene& scene, const SceneFile& file, const std::string& shownName)
{
    std::vector<std::string> gaps;
    if (scene.lastObject < 0) gaps.push_back(shownName + " has no objects (empty, cut short, or not a scene file)");
    for (int i = 0; i <= scene.lastObject && i < int(scene.objects.size()); ++i) {
        const SceneObject& o = scene.objects[size_t(i)];
        if (o.facesAdded < o.faceLimit)
            gaps.push_back(shownName + ": object " + o.name + " announces " + std::to_string(o.faceLimit) +
                           " faces but " + std::to_string(o.facesAdded) +
                           " were read (the file cut short, or faces with corners it lacks)");
    }
    bool drawnByRecipe = false;
    for (const Recipe& r : recipes)
        for (const RecipeScene& entry : r.scenes) {
            // The null test must come before strcmp. A file used twice, like krip.bla in recipes 1
            // and 17, is checked for both.
            if (!entry.fileName || std::strcmp(entry.fileName, file.fileName) != 0) continue;
            drawnByRecipe = true;
            for (const char* name : entry.objects)
                if (name && !hasObject(scene, name))
                    gaps.push_back("recipe " + std::to_string(r.number) + " looks up object " + name + ", which " +
                                   shownName + " lacks; it has: " + objectNames(scene));
            const int shapes = scene.lastShape + 1;
            if (entry.paths > shapes)
                gaps.push_back("recipe " + std::to_string(r.number) + " moves its camera along " +
                               std::to_string(entry.paths) + " shape(s), but " + shownName + " has " +
                               std::to_string(shapes));
        }
    if (drawnByRecipe && scene.lastCamera < 0) gaps.push_back(shownName + " has no camera: the recipe would show nothing");
    return gaps;
}
