/*
 * Checks one scene file against what the running order asks of it. A check from bytes first lets
 * the show's reader build the scene, then goes through the same text line by line for damage and
 * notes the line of each object, shape and map, so that later findings can point at them. The
 * recipes' needs are then tested on the scene that was read. A scene that is already in memory
 * goes through those last tests alone, and its findings carry no line. Findings travel through a
 * small collector that holds the file's shown name and the context.
 */
#include "check/scene_check.h"

#include "director/running_order.h"
#include "scene/ase_reader.h"
#include "scene/scene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace {

// "it has: Torus, Torus.001" (at most 20 names, then how many more), or "it has no objects".
std::string objectNames(const Scene& scene)
{
    // lastObject is an index, -1 for none, so the count is one more. With 23 objects, 20 names are
    // listed and "and 3 more" follows.
    if (scene.lastObject < 0) return "it has no objects";
    std::string names = "it has: ";
    const int shown = std::min(scene.lastObject + 1, 20);
    for (int i = 0; i < shown; ++i) {
        if (i) names += ", ";
        names += scene.objects[size_t(i)].name;
    }
    if (scene.lastObject + 1 > shown) names += formatText(" and %d more", scene.lastObject + 1 - shown);
    return names;
}

bool hasObject(const Scene& scene, const char* name)
{
    // Names must match exactly, case included. The second bound keeps the index inside the vector
    // whatever lastObject says.
    for (int i = 0; i <= scene.lastObject && i < int(scene.objects.size()); ++i)
        if (!std::strcmp(scene.objects[size_t(i)].name, name)) return true;
    return false;
}

// Where the things of a scene file are, by line: what its findings point at.
struct SceneLines {
    struct Object {
        int line = 0;      // its "*GEOMOBJECT" line
        int faceCount = 0; // its "*MESH_NUMFACES" line
        int announcedVertices = 0, vertices = 0;
    };
    std::vector<Object> objects; // in the order of the file, as the reader numbers them
    std::vector<int> shapes;     // "*SHAPEOBJECT" lines
    std::map<int, int> diffuse, reflection; // material number -> its "*BITMAP" line
    int cameras = 0;
};

int lineOf(const std::vector<int>& lines, int index)
{
    // 0 is what a finding uses for "no line", so an index the text did not supply gives a finding
    // without a line number.
    return index >= 0 && index < int(lines.size()) ? lines[size_t(index)] : 0;
}

int lineOf(const std::map<int, int>& lines, int material)
{
    const auto it = lines.find(material);
    return it == lines.end() ? 0 : it->second;
}

// Collects the findings of one file. It holds references, so the name, the context and the list
// must outlive it.
struct Out {
    const std::string& shown;
    const SceneCheckContext& context;
    Findings& findings;
    const SceneLines* lines = nullptr; // null when the text is not at hand
    // -2 stands for "use the context's time". It can't be -1, which a caller may pass to say that
    // no show time is known.
    void add(FindingLevel level, const std::string& text, int line = 0, double seconds = -2)
    {
        findings.push_back({shown, line, level, text, seconds == -2 ? context.seconds : seconds});
    }
};

// "scene 9 (at 104.0 s)", by the running order's scene number and the timing script's first
// change to it; `seconds` is that start (the scene file's first use when the script has none).
std::string sceneWhen(const Recipe& recipe, const Out& out, double& seconds)
{
    seconds = out.context.seconds;
    if (!out.context.sceneStarts) return formatText("scene %d", recipe.number);
    // The script may change to a scene several times and in any order of the list, so the smallest
    // start is taken: starts of 210.5 and 104.0 for scene 9 give "scene 9 (at 104.0 s)". If none
    // matches, the time stays the context's.
    double first = -1;
    for (const auto& [number, start] : *out.context.sceneStarts)
        if (number == recipe.number && (first < 0 || start < first)) first = start;
    if (first < 0) return formatText("scene %d (which the timing script never changes to)", recipe.number);
    seconds = first;
    return formatText("scene %d (at %.1f s)", recipe.number, first);
}

void checkObjects(const Scene& scene, const Recipe& recipe, const RecipeScene& entry, Out& out)
{
    for (const char* name : entry.objects) {
        // Null entries name nothing and are skipped.
        if (!name || hasObject(scene, name)) continue;
        // The time comes from the recipe's own scene, not from the file's first use, since several
        // scenes may draw the same file at different times.
        double seconds = -1;
        const std::string when = sceneWhen(recipe, out, seconds);
        out.add(FindingLevel::error,
                formatText("%s looks up object \"%s\", which this file does not have; %s", when.c_str(), name,
                           objectNames(scene).c_str()),
                0, seconds);
    }
}

void checkPaths(const Scene& scene, const Recipe& recipe, const RecipeScene& entry, Out& out)
{
    // Path i uses shape i, so an entry with 2 paths needs shapes 0 and 1. With one shape in the
    // file, path 0 is tested for its points and path 1 is reported as missing.
    const int have = scene.lastShape + 1;
    for (int i = 0; i < entry.paths; ++i) {
        double seconds = -1;
        const std::string when = sceneWhen(recipe, out, seconds);
        if (i >= have) {
            out.add(FindingLevel::error,
                    formatText("%s moves the camera along shape %d, which this file does not have; it has %d shape%s "
                               "(import a camera path with --path %d=NODE)",
                               when.c_str(), i, have, have == 1 ? "" : "s", i),
                    0, seconds);
        } else if (storedVertexCount(scene.shapes[size_t(i)]) < 2) {
            const int n = storedVertexCount(scene.shapes[size_t(i)]);
            // This shape exists, so the finding can point at its line; the missing shape above has
            // none.
            out.add(FindingLevel::error,
                    formatText("%s moves the camera along this shape (shape %d), which has %d point%s; a path needs 2 "
                               "or more",
                               when.c_str(), i, n, n == 1 ? "" : "s"),
                    out.lines ? lineOf(out.lines->shapes, i) : 0, seconds);
        }
    }
}

bool endsWithJpg(const char* name)
{
    const size_t n = std::strlen(name);
    // A bare ".jpg" fails, as there must be a name before the ending. The comparison is
    // case-sensitive, so "A.JPG" fails too.
    return n > 4 && !std::strcmp(name + n - 4, ".jpg");
}

// The tests form one chain, so a map gives at most one finding: no name, then a name of the wrong
// form, then a file that is not there. The existence test thus sees only plain names without a
// folder part.
void checkTexture(int material, const char* what, const char* name, int line, Out& out)
{
    if (!*name) {
        out.add(FindingLevel::error, formatText("material %d has a %s map without a file name", material, what), line);
    } else if (!endsWithJpg(name) || std::strchr(name, '/') || std::strchr(name, '\\')) {
        out.add(FindingLevel::error,
                formatText("material %d uses the %s texture %s; the show loads only archive members named "
                           "NAME.jpg (rovoza-tool picture converts one)",
                           material, what, name),
                line);
    } else if (out.context.textureExists && !out.context.textureExists(name)) {
        // The severity is the caller's choice, because a part packed on its own may have its
        // textures elsewhere.
        out.add(out.context.missingTexture,
                formatText("material %d uses the %s texture %s, which is not in %s: the material is drawn "
                           "without it; put %s there",
                           material, what, name, out.context.textureSource.c_str(), name),
                line);
    }
}

void checkTextures(const Scene& scene, Out& out)
{
    // Counts one slot per textured material of this file alone. It therefore catches a file that
    // overfills by itself the room shared by all scenes.
    int slots = 0;
    for (int i = 0; i < scene.materialCount && i < int(scene.materials.size()); ++i) {
        const Material& m = scene.materials[size_t(i)];
        if (!m.textured) continue;
        ++slots;
        if (m.reflective && !*m.bitmap) continue; // a reflection map alone: no diffuse file
        checkTexture(i, "diffuse", m.bitmap, out.lines ? lineOf(out.lines->diffuse, i) : 0, out);
        if (m.reflective)
            checkTexture(i, "reflection", m.reflectionBitmap, out.lines ? lineOf(out.lines->reflection, i) : 0, out);
    }
    if (slots > firstFixedSlot)
        out.add(FindingLevel::error, formatText("has %d textured materials; all scenes of the show together have "
                                                "room for %d",
                                                slots, firstFixedSlot));
}

void widen(float box[2][3], const Point3& p)
{
    const float v[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
        // A NaN or infinite coordinate is left out by itself; the other axes of the same point
        // still count. One infinity would otherwise make the whole extent infinite.
        if (!std::isfinite(v[k])) continue;
        box[0][k] = std::min(box[0][k], v[k]);
        box[1][k] = std::max(box[1][k], v[k]);
    }
}

Point3 plus(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The scene's extent as the show stores it (normalised: pivots, faces, shapes and cameras)
// against the file's far plane: whatever lies farther from the camera than that is cut off.
void checkRange(const Scene& scene, const SceneFile& file, Out& out)
{
    // Without a positive far plane set for this file there is nothing to compare with.
    if (!file.writesPlanes || file.farPlane <= 0) return;
    // The box starts inside out, low corner at +infinity and high corner at -infinity, so the
    // first finite coordinate on an axis sets both of its ends.
    float box[2][3] = {{HUGE_VALF, HUGE_VALF, HUGE_VALF}, {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF}};
    for (int i = 0; i <= scene.lastObject; ++i) {
        const SceneObject& o = scene.objects[size_t(i)];
        widen(box, o.position);
        // Face corners are relative to the object's position and must be moved by it before they
        // are compared with other objects; shape vertices below work the same way.
        for (int f = 0; f < storedFaceCount(o); ++f)
            for (const Point3& c : o.faces[size_t(f)].corner) widen(box, plus(o.position, c));
    }
    for (int i = 0; i <= scene.lastShape; ++i) {
        const Shape& s = scene.shapes[size_t(i)];
        for (int v = 0; v < storedVertexCount(s); ++v) widen(box, plus(s.position, s.vertices[size_t(v)]));
    }
    for (int i = 0; i <= scene.lastCamera && i < maxSceneCameras; ++i) {
        // The eyes and targets belong in the box, because the distance that matters is the one
        // from the camera.
        widen(box, scene.cameras[size_t(i)].eye);
        widen(box, scene.cameras[size_t(i)].target);
    }
    // Still inside out on x: no finite x coordinate was seen, so there is no extent to measure.
    if (box[0][0] > box[1][0]) return;
    const float dx = box[1][0] - box[0][0], dy = box[1][1] - box[0][1], dz = box[1][2] - box[0][2];
    // No two points in the box are farther apart than its diagonal: sides of 3, 4 and 12 give 13.
    // A diagonal within the far plane means that nothing in the box can be cut off. A longer one
    // only makes it possible, hence a warning.
    const float diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (diagonal > file.farPlane)
        out.add(FindingLevel::warning,
                formatText("the scene spans %.1f units once the show has scaled it (its largest mesh coordinate "
                           "becomes 1); the recipes draw %s with the far plane at %g, so whatever lies farther from "
                           "the camera is cut off: bring pivots, paths and cameras closer to the meshes",
                           double(diagonal), file.fileName, double(file.farPlane)));
}

// ---- The text, line by line: what the reader passes over without a word.

std::string wordAt(const char* p, const char* end)
{
    // Stops at white space, at the end of the line or after 40 characters, which keeps a run of
    // junk short when it is quoted in a message.
    std::string w;
    while (p < end && !std::isspace((unsigned char)*p) && w.size() < 40) w += *p++;
    return w;
}

// Reads `count` numbers after the keyword; "" when all are numbers, else the first that is not.
bool numbersAfter(const char* p, const char* end, int count, bool integersFirst, std::string& bad)
{
    while (p < end && !std::isspace((unsigned char)*p)) ++p; // the keyword
    // Each pass skips white space, takes one word and moves past it. A line that ends too early
    // gives an empty word, reported as "nothing".
    for (int i = 0; i < count; ++i) {
        while (p < end && std::isspace((unsigned char)*p)) ++p;
        const std::string word = wordAt(p, end);
        char* stop = nullptr;
        // The first value can be asked for as a whole number, as a vertex index is: "1.5" then
        // stops at the point and is refused.
        if (i == 0 && integersFirst)
            std::strtol(word.c_str(), &stop, 10);
        else
            std::strtod(word.c_str(), &stop);
        // The number must fill the whole word, so "2.0x" fails. strtod also accepts "nan" and
        // "inf" and turns 1e999 into infinity, so finiteness is tested separately.
        if (word.empty() || *stop || !std::isfinite(std::strtod(word.c_str(), nullptr))) {
            bad = word.empty() ? "nothing" : "\"" + word + "\"";
            return false;
        }
        p += word.size();
    }
    return true;
}

// Finds what the reader passes over and notes where the file's things are in `lines`.
void checkText(const char* data, size_t size, Out& out, SceneLines& lines)
{
    // A file that is no text: NUL bytes or many control bytes at its start.
    size_t controls = 0;
    const size_t sample = std::min<size_t>(size, 4096);
    for (size_t i = 0; i < sample; ++i) {
        const unsigned char c = (unsigned char)data[i];
        controls += c == 0 || (c < 0x20 && c != '\n' && c != '\r' && c != '\t');
    }
    if (controls > sample / 20 + 1) {
        out.add(FindingLevel::error, "is not a text file: a scene file is ASE text, as rovoza-tool import writes it");
        return;
    }
    // depth always equals opened.size(), so the pop below never meets an empty list.
    int depth = 0, line = 0;
    std::vector<int> opened; // the lines of the braces still open
    std::vector<SceneLines::Object>& objects = lines.objects;
    // Until the first "*MATERIAL" line there is no number to file a bitmap under, and bitmap lines
    // are passed over.
    int material = -1;
    bool reflectionMap = false; // a "*BITMAP" belongs to the file's most recent map
    int reported = 0;
    const int reportLimit = 20; // a damaged file is not listed line by line
    // Counts every problem but adds only the first 20; the count is needed after the loop to say
    // how many were held back.
    auto report = [&](FindingLevel level, const std::string& text, int at) {
        if (++reported <= reportLimit) out.add(level, text, at);
    };
    // A line ends at a newline or at the end of the data, so a last line without a newline is
    // still read.
    for (size_t pos = 0; pos < size;) {
        ++line;
        size_t end = pos;
        while (end < size && data[end] != '\n') ++end;
        const char* p = data + pos;
        const char* e = data + end;
        pos = end + 1;
        // Braces inside quotes are part of a name and don't count. The state starts afresh on each
        // line, so a missing quote can't hide the braces of the lines that follow.
        bool quoted = false;
        for (const char* c = p; c < e; ++c) {
            if (*c == '"') quoted = !quoted;
            if (quoted) continue;
            if (*c == '{') {
                ++depth;
                opened.push_back(line);
            } else if (*c == '}') {
                // Depth stays at 0 for a stray brace. Going negative would let it cancel a later
                // opening brace that is never closed.
                if (depth == 0) {
                    report(FindingLevel::error, "a closing brace \"}\" without an opening one", line);
                } else {
                    --depth;
                    opened.pop_back();
                }
            }
        }
        while (p < e && (*p == ' ' || *p == '\t')) ++p;
        // The whole first word is compared, so "*MESH_VERTEX_LIST" is not taken for
        // "*MESH_VERTEX".
        const std::string keyword = wordAt(p, e);
        std::string bad;
        if (keyword == "*CAMERAOBJECT") {
            ++lines.cameras;
        } else if (keyword == "*GEOMOBJECT") {
            // One entry per line in file order, because later checks use the reader's object
            // number as the index here.
            objects.push_back({line, 0, 0, 0});
        } else if (keyword == "*SHAPEOBJECT") {
            lines.shapes.push_back(line);
        } else if (keyword == "*MATERIAL") {
            // The data has no NUL at the end of a line, so the rest is copied into a string before
            // atoi reads it. Starting after the keyword stays within the line, since the keyword
            // was taken from it.
            material = std::atoi(std::string(p + keyword.size(), e).c_str());
        } else if (keyword == "*MAP_DIFFUSE" || keyword == "*MAP_REFLECT") {
            reflectionMap = keyword == "*MAP_REFLECT";
        } else if (keyword == "*BITMAP" && material >= 0) {
            (reflectionMap ? lines.reflection : lines.diffuse)[material] = line;
        } else if (keyword == "*MESH_NUMFACES" && !objects.empty()) {
            objects.back().faceCount = line;
        } else if (keyword == "*MESH_NUMVERTEX" && !objects.empty()) {
            // Kept for the face lines, which are checked against the announced count and not
            // against the vertices seen so far.
            objects.back().announcedVertices = std::atoi(std::string(p + keyword.size(), e).c_str());
        } else if (keyword == "*MESH_VERTEX" && !objects.empty()) {
            ++objects.back().vertices;
            if (!numbersAfter(p, e, 4, true, bad))
                report(FindingLevel::error,
                       formatText("a vertex with %s where a number belongs: the reader keeps the numbers of the line "
                                  "before",
                                  bad.c_str()),
                       line);
        } else if (keyword == "*MESH_FACE" && !objects.empty()) {
            int n = 0, a = 0, b = 0, c = 0;
            // The keyword is skipped with %*s and not counted, so 4 means that the face number and
            // all three corners were read.
            const int got = std::sscanf(std::string(p, e).c_str(), "%*s %d: A: %d B: %d C: %d", &n, &a, &b, &c);
            const int have = objects.back().announcedVertices;
            if (got < 4)
                report(FindingLevel::error,
                       "a face that does not read as \"*MESH_FACE N: A: a B: b C: c\": the reader keeps the corners of "
                       "the line before",
                       line);
            else if (a < 0 || b < 0 || c < 0 || a >= have || b >= have || c >= have)
                report(FindingLevel::error,
                       formatText("face %d names vertices %d, %d, %d, but the object has %d (0 to %d): the reader drops "
                                  "the face",
                                  n, a, b, c, have, have - 1),
                       line);
        }
    }
    // The two checks below add their findings directly, so this limit does not silence them.
    if (reported > reportLimit)
        out.add(FindingLevel::error, formatText("and %d more problems like these", reported - reportLimit));
    if (depth > 0)
        out.add(FindingLevel::error,
                formatText("the brace \"{\" opened here is never closed (%d open at the end of the file): the file is "
                           "cut short or a \"}\" is missing",
                           depth),
                opened.front());
    // Only a shortfall is reported; vertices beyond the announced number are not.
    for (const SceneLines::Object& o : objects)
        if (o.vertices < o.announcedVertices)
            out.add(FindingLevel::error,
                    formatText("this object announces %d vertices, but %d are in the file (cut short?)",
                               o.announcedVertices, o.vertices),
                    o.line);
}

// Faces the reader kept against those announced, per object, on the line announcing them.
void checkFacesRead(const Scene& scene, Out& out)
{
    for (int i = 0; i <= scene.lastObject && i < int(scene.objects.size()); ++i) {
        const SceneObject& o = scene.objects[size_t(i)];
        int line = 0;
        // The best line at hand is used: the one announcing the faces, else the object's own, else
        // 0 when the text gave neither.
        if (out.lines && i < int(out.lines->objects.size()))
            line = out.lines->objects[size_t(i)].faceCount ? out.lines->objects[size_t(i)].faceCount
                                                            : out.lines->objects[size_t(i)].line;
        // An object that announces no faces has nothing to fall short of.
        if (o.facesAdded < o.faceLimit && o.faceLimit > 0)
            out.add(FindingLevel::error,
                    formatText("object \"%s\" announces %d faces, but %d were read (the file cut short, or faces "
                               "naming vertices it lacks)",
                               o.name, o.faceLimit, o.facesAdded),
                    line);
    }
}

const char* const noCamera = "has no camera: the show looks at it from a default camera above it and most likely "
                             "shows nothing (import a model with a camera)";

// What the recipes need of the scene (see checkSceneNeeds).
void checkNeeds(const Scene& scene, const char* sceneFileName, Out& out)
{
    // An unknown name ends the check with one error, as no recipe and no far plane could be looked
    // up for it.
    const SceneFile* file = findSceneFile(sceneFileName);
    if (!file) {
        out.add(FindingLevel::error, formatText("the show has no scene file %s; its scene files are: %s", sceneFileName,
                                                sceneFileNames().c_str()));
        return;
    }
    bool drawn = false;
    // A recipe can use several scene files and a file can serve several recipes, so each matching
    // entry is checked. The same gap may be reported once per use, with that scene's number and
    // time.
    for (const Recipe& recipe : recipes)
        for (const RecipeScene& entry : recipe.scenes) {
            if (!entry.fileName || std::strcmp(entry.fileName, sceneFileName)) continue;
            drawn = true;
            checkObjects(scene, recipe, entry, out);
            checkPaths(scene, recipe, entry, out);
        }
    // A camera is required only when a recipe draws the file. When the text is known, its camera
    // lines are counted as well, so a scene that holds a camera the file never declared is still
    // reported.
    if (drawn && (scene.lastCamera < 0 || (out.lines && out.lines->cameras == 0))) out.add(FindingLevel::error, noCamera);
    checkTextures(scene, out);
    checkRange(scene, *file, out);
}

} // namespace

std::string sceneFileNames()
{
    std::string names;
    for (const SceneFile& f : sceneFiles) names += std::string(names.empty() ? "" : ", ") + f.fileName;
    return names;
}

void checkSceneNeeds(const Scene& scene, const std::string& shown, const char* sceneFileName,
                     const SceneCheckContext& context, Findings& findings)
{
    // The line table stays null here, so these findings name the file without a line.
    Out out{shown, context, findings};
    checkNeeds(scene, sceneFileName, out);
}

void checkSceneFile(const std::string& shown, const unsigned char* data, size_t size, const char* sceneFileName,
                    const SceneCheckContext& context, Findings& findings, Scene* read)
{
    Out out{shown, context, findings};
    const char* text = reinterpret_cast<const char*>(data);
    // Keeps a scene made here alive until the function returns, while a scene passed in stays with
    // the caller.
    std::unique_ptr<Scene> own;
    if (!read) {
        own = std::make_unique<Scene>();
        read = own.get();
    }
    // The counter is shared state that reading may advance, so it is saved before the read and put
    // back right after it.
    const unsigned keptCounter = listCounter; // checking takes no display-list names
    readAseSceneFromMemory(*read, text, size);
    listCounter = keptCounter;
    // Tested after the read, so the caller's scene has been through the reader even when the file
    // is empty.
    if (size == 0) {
        out.add(FindingLevel::error, "is empty: the show stops when it draws the scene");
        return;
    }
    // The list may already hold findings of other files; this marks where those of this file
    // begin.
    const size_t before = findings.size();
    SceneLines lines;
    checkText(text, size, out, lines);
    // Set only once the text has been gone through, so the checks below find the table filled.
    out.lines = &lines;
    // Without objects the needs of the recipes can't be judged usefully, so what the text check
    // found stands together with this one error.
    if (read->lastObject < 0) {
        out.add(FindingLevel::error,
                "has no objects (cut short, or not a scene file): the show stops when it draws the scene");
        return;
    }
    if (read->materialCount >= maxMaterials)
        out.add(FindingLevel::error, formatText("announces more than %d materials: the reader keeps %d", maxMaterials,
                                                maxMaterials));
    checkFacesRead(*read, out);
    checkNeeds(*read, sceneFileName, out);
    // Puts this file's findings in line order, those without a line first, and leaves earlier
    // files' findings in place. The stable sort keeps findings on the same line in the order they
    // were made.
    std::stable_sort(findings.begin() + long(before), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
}

static bool isRegularFile(const std::string& path)
{
    struct stat st{};
    // stat follows symbolic links, so a link to a file counts, while a folder with a picture's
    // name does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool checkSceneAs(const Scene& scene, const std::string& shownPath, const char* sceneFileName,
                  const std::string& folder, std::vector<std::string>& problems)
{
    Findings findings;
    SceneCheckContext context;
    // With no folder the function stays empty, and the texture check takes that as "don't test".
    // The lambda refers to the caller's folder, which outlives this call's context.
    if (!folder.empty()) {
        context.textureExists = [&](const std::string& name) { return isRegularFile(folder + "/" + name); };
        context.textureSource = folder + " beside it";
    }
    checkSceneNeeds(scene, shownPath, sceneFileName, context, findings);
    for (const Finding& f : findings) problems.push_back(formatFinding(f));
    // For an unknown scene file the error line has already been added by the check above, so only
    // the result is left to give.
    return findSceneFile(sceneFileName) != nullptr;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // A slash at the very start is the root itself; cutting before it would give an empty name.
    // "a/b/c.txt" gives "a/b".
    return slash == 0 ? "/" : path.substr(0, slash);
}
