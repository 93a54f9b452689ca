/*
 * Compares one loaded scene with the tables of recipes and scene files, and turns each mismatch
 * into a sentence for the user. checkSceneAs drives it: it looks the file name up first, because
 * the range check needs the entry found, then runs the object and path checks once per matching
 * recipe entry and the texture and range checks once per scene. The helpers share no state; they
 * append to the caller's `problems`, so one gap does not hide the next and earlier lines are kept.
 */
#include "check/scene_check.h"

#include "director/running_order.h"
#include "scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// The attribute sits on a separate declaration because GCC does not accept it after the declarator
// of a definition. It makes the compiler check the arguments against `fmt`, counting from 1.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...)
{
    // Longer text is cut to 1023 characters and still terminated, so long parts such as the object
    // list belong at the end of a message.
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// "Torus, Torus.001" (at most 20 names, then how many more), or "no objects".
std::string objectNames(const Scene& scene)
{
    // `lastObject` is an index, not a count: -1 means empty, and the count is `lastObject + 1`.
    if (scene.lastObject < 0) return "no objects";
    std::string names = "it has: ";
    const int shown = std::min(scene.lastObject + 1, 20);
    for (int i = 0; i < shown; ++i) {
        if (i) names += ", ";
        names += scene.objects[size_t(i)].name;
    }
    // With `lastObject` 22 there are 23 objects: 20 are named and " and 3 more" follows.
    if (scene.lastObject + 1 > shown) names += format(" and %d more", scene.lastObject + 1 - shown);
    return names;
}

// Exact, case-sensitive match over the objects in use, up to and including `lastObject`.
bool hasObject(const Scene& scene, const char* name)
{
    for (int i = 0; i <= scene.lastObject; ++i)
        if (!std::strcmp(scene.objects[size_t(i)].name, name)) return true;
    return false;
}

void checkObjects(const Scene& scene, const std::string& shown, const Recipe& recipe, const RecipeScene& entry,
                  std::vector<std::string>& problems)
{
    for (const char* name : entry.objects) {
        // Null entries name no object and are skipped. An object that two recipes need is reported
        // once for each.
        if (!name || hasObject(scene, name)) continue;
        problems.push_back(format("recipe %d looks up object %s, which %s lacks; %s", recipe.number, name,
                                  shown.c_str(), objectNames(scene).c_str()));
    }
}

void checkPaths(const Scene& scene, const std::string& shown, const Recipe& recipe, const RecipeScene& entry,
                std::vector<std::string>& problems)
{
    const int have = scene.lastShape + 1;
    // `paths` is a count, so shapes 0 to `paths - 1` must exist. With `paths` 2 and `lastShape` 0,
    // shape 0 goes on to the vertex test and shape 1 is reported as lacking.
    for (int i = 0; i < entry.paths; ++i) {
        if (i >= have) {
            problems.push_back(format("recipe %d moves the camera along shape %d, which %s lacks; it has %d "
                                      "shape%s (import a camera path with --path %d=NODE)",
                                      recipe.number, i, shown.c_str(), have, have == 1 ? "" : "s", i));
        } else if (scene.shapes[size_t(i)].vertexCount < 2) {
            problems.push_back(format("recipe %d moves the camera along shape %d of %s, which has %d point%s; a "
                                      "path needs 2 or more",
                                      recipe.number, i, shown.c_str(), scene.shapes[size_t(i)].vertexCount,
                                      scene.shapes[size_t(i)].vertexCount == 1 ? "" : "s"));
        }
    }
}

bool isRegularFile(const std::string& path)
{
    // stat follows symbolic links, so a link to a regular file passes; a folder or a missing path
    // does not.
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool endsWithJpg(const char* name)
{
    const size_t n = std::strlen(name);
    // The length test keeps the pointer inside the string and also rejects a bare ".jpg". The
    // comparison is case-sensitive, so "A.JPG" fails.
    return n > 4 && !std::strcmp(name + n - 4, ".jpg");
}

void checkTexture(const std::string& shown, int material, const char* what, const char* name,
                  const std::string& folder, std::vector<std::string>& problems)
{
    // The tests form a chain, so a name gets at most one line. The disk is consulted last, when
    // the name is known to hold no separator and so stays directly inside `folder`.
    if (!*name) {
        problems.push_back(format("material %d of %s has a %s map without a file name", material, shown.c_str(), what));
    } else if (!endsWithJpg(name) || std::strchr(name, '/') || std::strchr(name, '\\')) {
        problems.push_back(format("material %d of %s uses the %s texture %s; the show loads only archive "
                                  "members named NAME.jpg (rovoza-tool picture converts one)",
                                  material, shown.c_str(), what, name));
    } else if (!folder.empty() && !isRegularFile(folder + "/" + name)) {
        problems.push_back(format("material %d of %s uses the %s texture %s, which is not in %s beside it",
                                  material, shown.c_str(), what, name, folder.c_str()));
    }
}

void checkTextures(const Scene& scene, const std::string& shown, const std::string& folder,
                   std::vector<std::string>& problems)
{
    int slots = 0;
    for (int i = 0; i < scene.materialCount; ++i) {
        const Material& m = scene.materials[size_t(i)];
        if (!m.textured) continue;
        // Counted before the skip below, since a material with a reflection map alone takes a slot
        // too.
        ++slots;
        if (m.reflective && !*m.bitmap) continue; // a reflection map alone: no diffuse file
        checkTexture(shown, i, "diffuse", m.bitmap, folder, problems);
        if (m.reflective) checkTexture(shown, i, "reflection", m.reflectionBitmap, folder, problems);
    }
    // The room is shared by all scenes, so passing here does not show that they fit together, just
    // that this one does not exceed it alone.
    if (slots > firstFixedSlot)
        problems.push_back(format("%s has %d textured materials; all scenes of the show together have room for %d",
                                  shown.c_str(), slots, firstFixedSlot));
}

void widen(float box[2][3], const Point3& p)
{
    const float v[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
        // NaN and infinity are dropped per axis, so a point with one bad coordinate still widens
        // the box along the others.
        if (!std::isfinite(v[k])) continue;
        box[0][k] = std::min(box[0][k], v[k]);
        box[1][k] = std::max(box[1][k], v[k]);
    }
}

Point3 plus(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The scene's extent as the show stores it (normalised: pivots, faces, shapes and cameras)
// against the file's far plane: whatever lies farther from the camera than that is cut off.
void checkRange(const Scene& scene, const std::string& shown, const SceneFile& file, std::vector<std::string>& problems)
{
    if (!file.writesPlanes || file.farPlane <= 0) return;
    // The box starts inside out, minimum at +infinity and maximum at -infinity, so the first
    // finite value replaces both bounds.
    float box[2][3] = {{HUGE_VALF, HUGE_VALF, HUGE_VALF}, {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF}};
    for (int i = 0; i <= scene.lastObject; ++i) {
        const SceneObject& o = scene.objects[size_t(i)];
        widen(box, o.position);
        // Corners are relative to the object's pivot, hence the sum. The loop stops at the smaller
        // of the stored count and the vector's size, so a count that is too large cannot read past
        // the end.
        for (int f = 0; f < o.faceCount && f < int(o.faces.size()); ++f)
            for (const Point3& c : o.faces[size_t(f)].corner) widen(box, plus(o.position, c));
    }
    for (int i = 0; i <= scene.lastShape; ++i) {
        const Shape& s = scene.shapes[size_t(i)];
        for (int v = 0; v < s.vertexCount && v < int(s.vertices.size()); ++v) widen(box, plus(s.position, s.vertices[size_t(v)]));
    }
    for (int i = 0; i <= scene.lastCamera && i < maxSceneCameras; ++i) {
        widen(box, scene.cameras[size_t(i)].eye);
        widen(box, scene.cameras[size_t(i)].target);
    }
    // Still inside out along x: no finite x was found, so there is no extent to measure.
    if (box[0][0] > box[1][0]) return;
    const float dx = box[1][0] - box[0][0], dy = box[1][1] - box[0][1], dz = box[1][2] - box[0][2];
    // No two points in the box lie farther apart than its diagonal, so a camera inside it cannot
    // be farther than this from anything there. Sides of 3, 4 and 12 give 13, which a far plane of
    // 10 would report.
    const float diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (diagonal > file.farPlane)
        problems.push_back(format("%s spans %.1f units once the show has scaled it (its largest mesh coordinate "
                                  "becomes 1); the recipes draw %s with the far plane at %g, so whatever lies "
                                  "farther from the camera is cut off: bring pivots, paths and cameras closer to "
                                  "the meshes",
                                  shown.c_str(), double(diagonal), file.fileName, double(file.farPlane)));
}

} // namespace

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "a/b" gives "a" and "b" gives ".". The root needs its own case: for "/b" the substring would
    // be empty, and an empty folder turns off the texture file test in checkSceneAs.
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool checkSceneAs(const Scene& scene, const std::string& shownPath, const char* sceneFileName,
                  const std::string& folder, std::vector<std::string>& problems)
{
    const SceneFile* file = findSceneFile(sceneFileName);
    if (!file) {
        std::string names;
        for (const SceneFile& f : sceneFiles) names += std::string(names.empty() ? "" : ", ") + f.fileName;
        problems.push_back(format("the show has no scene file %s; its scene files are: %s", sceneFileName,
                                  names.c_str()));
        return false;
    }
    for (const Recipe& recipe : recipes)
        for (const RecipeScene& entry : recipe.scenes) {
            // Skips entries without a file name and those for other scene files.
            if (!entry.fileName || std::strcmp(entry.fileName, sceneFileName)) continue;
            checkObjects(scene, shownPath, recipe, entry, problems);
            checkPaths(scene, shownPath, recipe, entry, problems);
        }
    checkTextures(scene, shownPath, folder, problems);
    checkRange(scene, shownPath, *file, problems);
    // True means the scene file is known, not that the scene passed; callers must look at
    // `problems` for that.
    return true;
}
