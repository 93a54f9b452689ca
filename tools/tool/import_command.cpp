// rovoza-tool import MODEL OUT.bla: any model assimp reads, as a scene file the show loads, with
// its textures written beside OUT as pictures the show loads. rovoza-tool import --list MODEL
// prints the names import would use. When OUT is named as one of the running order's scene
// files, the result is checked against what the recipes need of that file.
#include "commands.h"
#include "file_io.h"
#include "model_import.h"
#include "picture_codec.h"

#include "check/scene_check.h"
#include "director/running_order.h"
#include "scene/ase_reader.h"
#include "scene/scene.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

// Arguments are parsed into one options struct, the model is imported into memory, each texture
// becomes JPEG bytes, and only then are files written: pictures first, the scene last. Everything
// that can refuse the job because of a file already in the way runs before the first write, so
// such a refusal changes nothing on disk. The scene text is built once and then compared, written
// and checked as the same string. Warnings collect in the imported model along the way and are
// printed just before writing starts. The constant below caps a texture file at 256 MiB before it
// is read into memory.
constexpr uint64_t maxTextureFileSize = 256ULL << 20;

static const char* usage =
    "usage: rovoza-tool import MODEL OUT.bla [--scale S] [--up y|z] [--object NEW=OLD]... [--path N=NODE]...\n"
    "                          [--path-rate R] [--focus D] [--force]\n"
    "       rovoza-tool import --list MODEL\n";

// Takes the whole text or nothing: "2.5" gives 2.5, while "2m" leaves `end` on the m and is
// refused, as are "", "0", "-1" and "nan". `value` keeps its default on refusal.
static bool parseFloat(const char* text, float& value)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (!*text || *end || !std::isfinite(v) || v <= 0) return false;
    value = float(v);
    return true;
}

// Splits at the first '=', so "Door=a=b" gives "Door" and "a=b". Both halves must have at least
// one character, which lets the caller parse the left one without testing for empty text.
static bool splitPair(const char* text, std::string& left, std::string& right)
{
    const char* eq = std::strchr(text, '=');
    if (!eq || eq == text || !eq[1]) return false;
    left.assign(text, eq);
    right = eq + 1;
    return true;
}

// `model` and `out` point into argv and are not copied. `ok` turning false ends parsing; `why`
// stays empty when the usage text alone has to explain the refusal.
struct ImportArgs {
    bool ok = true, list = false, force = false;
    std::string why; // the value that does not fit, said before the usage
    const char* model = nullptr;
    const char* out = nullptr;
    ImportOptions options;
};

static ImportArgs parseImportArgs(int argc, char** argv)
{
    ImportArgs a;
    bool names = false;
    for (int i = 1; i < argc && a.ok; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        std::string left, right;
        // A lone "-" counts as a name, and after "--" so does everything else, which lets a model
        // whose name starts with a dash be given. A third name is refused.
        if (names || arg[0] != '-' || !arg[1]) {
            if (!a.model) a.model = arg;
            else if (!a.out) a.out = arg;
            else a.ok = false;
        } else if (!std::strcmp(arg, "--")) {
            names = true;
        } else if (!std::strcmp(arg, "--list")) {
            a.list = true;
        } else if (!std::strcmp(arg, "--force")) {
            a.force = true;
        } else if (!std::strcmp(arg, "--scale") && hasValue) {
            a.ok = parseFloat(argv[++i], a.options.scale);
            // `i` has already moved on to the value here, so argv[i] is the text the user typed.
            if (!a.ok) a.why = std::string("--scale ") + argv[i] + ": give a number above 0";
        } else if (!std::strcmp(arg, "--path-rate") && hasValue) {
            a.ok = parseFloat(argv[++i], a.options.pathRate) && a.options.pathRate <= 1000;
            if (!a.ok) a.why = std::string("--path-rate ") + argv[i] + ": give points a second above 0, at most 1000";
        } else if (!std::strcmp(arg, "--focus") && hasValue) {
            a.ok = parseFloat(argv[++i], a.options.focus);
            if (!a.ok) a.why = std::string("--focus ") + argv[i] + ": give a distance above 0";
        } else if (!std::strcmp(arg, "--up") && hasValue) {
            const char* up = argv[++i];
            // 1 stands for y and 2 for z; -1 only marks a refused value, and the next line turns
            // it into a failure.
            a.options.upAxis = !std::strcmp(up, "y") ? 1 : !std::strcmp(up, "z") ? 2 : -1;
            a.ok = a.options.upAxis > 0;
            if (!a.ok) a.why = std::string("--up ") + up + ": give y or z";
        } else if (!std::strcmp(arg, "--object") && hasValue && splitPair(argv[++i], left, right)) {
            a.options.renames.emplace_back(left, right);
        } else if (!std::strcmp(arg, "--path") && hasValue && splitPair(argv[++i], left, right)) {
            char* end = nullptr;
            const long n = std::strtol(left.c_str(), &end, 10);
            // The number must fill the left half and lie from 0 to 99: "7=Cam" passes, while
            // "7a=Cam" stops at the a and "100=Cam" is too high.
            a.ok = !*end && n >= 0 && n < 100;
            a.options.paths.emplace_back(int(n), right);
        } else {
            // Unknown options, options missing their value and pairs that do not split all end
            // here. A pair that fails to split has already consumed its value, which does no harm
            // because the loop stops.
            a.ok = false;
        }
    }
    // A listing takes a model and no output name; an import needs both.
    a.ok = a.ok && a.model && (a.list ? !a.out : a.out != nullptr);
    return a;
}

// "art/hall.bla" gives "hall.bla" and a path without '/' comes back whole. Only '/' separates, so
// a path written with backslashes is treated as one name.
static std::string baseName(const std::string& path) { return path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1); }

// The picture the show loads for one texture: a baseline JPEG file as it is, anything else
// decoded and encoded. False (with the reason) when there is nothing to convert.
static bool textureJpeg(const ImportedTexture& t, const std::string& modelFolder, std::vector<unsigned char>& jpeg,
                        std::vector<std::string>& warnings, std::string& why)
{
    RgbaPicture picture;
    // Starts as a copy of the embedded data, because `t` is const and the bytes may be moved into
    // `jpeg` below. A texture with a source path has them replaced by the file's contents; if they
    // are still empty afterwards, the raw pixels are used.
    std::vector<unsigned char> bytes = t.compressed;
    std::string source = t.sourcePath.empty() ? "the embedded " + t.memberName : t.sourcePath;
    if (!t.sourcePath.empty()) {
        // As the model names it, else by its file name beside the model (a path from the
        // modeller's machine, "C:/textures/wood.png", rarely exists here).
        const std::string path = t.sourcePath[0] == '/' ? t.sourcePath : modelFolder + "/" + t.sourcePath;
        const std::string beside = modelFolder + "/" + baseName(t.sourcePath);
        InputFile in;
        // The second place is tried only when it differs. With the model in "m",
        // "C:/textures/wood.png" is looked for as "m/C:/textures/wood.png" and then as
        // "m/wood.png", whereas plain "wood.png" gives the same path both times and is read once.
        if (readInput(path.c_str(), maxTextureFileSize, bytes, in) != InputStatus::Ok &&
            (beside == path || readInput(beside.c_str(), maxTextureFileSize, bytes, in) != InputStatus::Ok)) {
            why = path + ": " + in.why;
            return false;
        }
    }
    if (!bytes.empty()) {
        // Passing the file through untouched avoids the loss of a second JPEG encoding. It must
        // both suit the show and be complete; otherwise it goes through the decoder like other
        // formats.
        if (jpegLoadProblem(bytes.data(), bytes.size()).empty() && !jpegCutShort(bytes.data(), bytes.size())) {
            jpeg = std::move(bytes);
            return true;
        }
        if (!decodePicture(bytes.data(), bytes.size(), source, picture, why)) return false;
    } else {
        picture.width = t.width;
        picture.height = t.height;
        picture.rgba = t.rgba;
        // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4. The scan
        // ends at the first value below 255.
        for (size_t i = 3; i < picture.rgba.size() && !picture.hasAlpha; i += 4) picture.hasAlpha = picture.rgba[i] != 255;
    }
    if (picture.hasAlpha)
        warnings.push_back("texture " + source + " has transparent pixels; scene textures are opaque (its colour is kept)");
    // The size is saved first because fitting changes the picture in place, and the warning quotes
    // both sizes.
    const int w = picture.width, h = picture.height;
    if (fitShowLimits(picture))
        warnings.push_back("texture " + source + " is " + std::to_string(w) + "x" + std::to_string(h) + ", scaled to " +
                           std::to_string(picture.width) + "x" + std::to_string(picture.height) + " for the show");
    return encodePictureJpeg(picture, 90, jpeg, why);
}

// The new size serves as the read limit, so a longer file is turned down before its contents are
// read, and a shorter one fails the comparison. A file that cannot be read counts as different.
static bool sameContents(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::vector<unsigned char> old;
    InputFile in;
    return readInput(path.c_str(), bytes.size(), old, in) == InputStatus::Ok && old == bytes;
}

// Only ENOENT means absent. A folder fails to open as a regular file yet counts as existing, which
// is what the output folder test relies on, and so does a file that may not be opened.
static bool exists(const std::string& path)
{
    InputFile in;
    const InputStatus s = openInput(path.c_str(), in);
    if (s == InputStatus::Ok) closeInput(in);
    return s != InputStatus::OpenFailed || in.error != ENOENT;
}

// The objects of `scene` that no recipe drawing `file` looks up: those recipes draw only the
// objects they name, so a model's other parts never appear. Empty when a recipe draws the
// whole scene (it names no objects).
static std::vector<std::string> undrawnObjects(const Scene& scene, const std::string& file)
{
    std::set<std::string> named;
    for (const Recipe& r : recipes)
        for (const RecipeScene& entry : r.scenes) {
            if (!entry.fileName || file != entry.fileName) continue;
            // One recipe without object names draws everything, so the names gathered from other
            // recipes no longer matter.
            if (!entry.objects[0]) return {};
            for (const char* object : entry.objects)
                if (object) named.insert(object);
        }
    std::vector<std::string> undrawn;
    // `lastObject` is an inclusive index, so a negative value gives no rounds; the size test keeps
    // the index inside the vector.
    for (int i = 0; i <= scene.lastObject && i < int(scene.objects.size()); ++i)
        if (!named.count(scene.objects[size_t(i)].name)) undrawn.emplace_back(scene.objects[size_t(i)].name);
    return undrawn;
}

// The running order's check when OUT is one of its scene files; the gaps are printed.
static void checkImported(const std::string& out, const std::string& text)
{
    const std::string name = baseName(out);
    if (!findSceneFile(name.c_str())) return;
    auto scene = std::make_unique<Scene>();
    // The text is read back instead of checking the scene in memory, so the check covers what the
    // file really says.
    readAseSceneFromMemory(*scene, text.data(), text.size());
    std::vector<std::string> problems;
    checkSceneAs(*scene, out, name.c_str(), folderOf(out), problems);
    for (const std::string& p : problems) std::printf("check: %s\n", p.c_str());
    if (problems.empty()) std::printf("check: %s has what the show needs of %s\n", out.c_str(), name.c_str());
    const std::vector<std::string> undrawn = undrawnObjects(*scene, name);
    if (undrawn.empty()) return;
    std::string list;
    // At most 12 names are listed. With 15 undrawn objects the message still says 15, then shows
    // 12 names and ", ...".
    for (size_t i = 0; i < undrawn.size() && i < 12; ++i) list += (i ? ", " : "") + undrawn[i];
    if (undrawn.size() > 12) list += ", ...";
    std::printf("check: the show draws only the objects its recipes look up in %s; %zu objects of %s are not drawn: "
                "%s (join the parts in your modeller, or name the part to show with --object)\n",
                name.c_str(), undrawn.size(), out.c_str(), list.c_str());
}

// Exit codes: 0 written, 1 a file could not be written, 2 usage, a model assimp refuses, an
// option that does not fit the model, or a texture file of another content in the way.
int importCommand(int argc, char** argv)
{
    ImportArgs a = parseImportArgs(argc, argv);
    if (!a.ok) {
        if (!a.why.empty()) std::fprintf(stderr, "rovoza-tool import: %s\n", a.why.c_str());
        std::fputs(usage, stderr);
        return 2;
    }
    std::string error;
    if (a.list) {
        std::string listing;
        if (!listModel(a.model, listing, error)) {
            std::fprintf(stderr, "rovoza-tool import: %s: %s\n", a.model, error.c_str());
            return 2;
        }
        std::fputs(listing.c_str(), stdout);
        return flushStdout(error) ? 0 : 1;
    }
    const std::string out = a.out;
    // The length test comes first because `compare` throws when its start lies past the end. It
    // also demands a character before the extension: ".bla" is refused, "a.bla" passes.
    if (out.size() < 5 || out.compare(out.size() - 4, 4, ".bla") != 0) {
        std::fprintf(stderr, "rovoza-tool import: %s: the show's scene files are named NAME.bla\n", a.out);
        return 2;
    }
    const std::string outBase = baseName(out);
    // "out/hall.bla" gives the stem "hall". It has to be set before the import, which receives it
    // with the options.
    a.options.textureStem = outBase.substr(0, outBase.size() - 4);
    ModelImport model;
    if (!importModel(a.model, a.options, model, error)) {
        std::fprintf(stderr, "rovoza-tool import: %s: %s\n", a.model, error.c_str());
        return 2;
    }

    // Textures first, all converted and checked against what is in the way before anything is written.
    const std::string outFolder = folderOf(out), modelFolder = folderOf(a.model);
    if (!exists(outFolder)) {
        std::fprintf(stderr, "rovoza-tool import: cannot write %s: there is no folder %s\n", out.c_str(), outFolder.c_str());
        return 1;
    }
    std::vector<std::pair<std::string, std::vector<unsigned char>>> pictures;
    for (const ImportedTexture& t : model.textures) {
        std::vector<unsigned char> jpeg;
        std::string why;
        if (!textureJpeg(t, modelFolder, jpeg, model.warnings, why)) {
            // A texture that cannot be converted costs only a warning; the scene and the other
            // pictures are still written.
            model.warnings.push_back("texture " + t.memberName + " is not written: " + why);
            continue;
        }
        const std::string path = outFolder + "/" + t.memberName;
        // A file already holding the same bytes is not in the way, so repeating an import with
        // unchanged results needs no --force.
        if (exists(path) && !sameContents(path, jpeg) && !a.force) {
            std::fprintf(stderr, "rovoza-tool import: %s exists with other contents; move it away or give --force\n",
                         path.c_str());
            return 2;
        }
        pictures.emplace_back(path, std::move(jpeg));
    }
    const std::string text = writeAse(model.scene);
    if (exists(out) && !a.force && !sameContents(out, {text.begin(), text.end()})) {
        std::fprintf(stderr, "rovoza-tool import: %s exists; give --force to replace it\n", out.c_str());
        return 2;
    }
    for (const std::string& w : model.warnings) std::fprintf(stderr, "rovoza-tool import: warning: %s\n", w.c_str());
    // If a picture fails to write, the command ends before touching the scene file; pictures
    // written earlier in the loop stay.
    for (const auto& [path, jpeg] : pictures) {
        std::string why;
        if (!writeOutput(path.c_str(), jpeg.data(), jpeg.size(), why)) {
            std::fprintf(stderr, "rovoza-tool import: cannot write %s: %s\n", path.c_str(), why.c_str());
            return 1;
        }
    }
    std::string why;
    if (!writeOutput(out.c_str(), reinterpret_cast<const unsigned char*>(text.data()), text.size(), why)) {
        std::fprintf(stderr, "rovoza-tool import: cannot write %s: %s\n", out.c_str(), why.c_str());
        return 1;
    }
    size_t faces = 0;
    for (const AseObject& o : model.scene.objects) faces += o.mesh.faces.size();
    std::printf("%s: %zu objects, %zu faces, %zu materials, %zu shapes, %zu cameras, %zu lights\n", out.c_str(),
                model.scene.objects.size(), faces, model.scene.materials.size(), model.scene.shapes.size(),
                model.scene.cameras.size(), model.scene.lights.size());
    for (const auto& [path, jpeg] : pictures) std::printf("%s: texture, %zu bytes\n", path.c_str(), jpeg.size());
    checkImported(out, text);
    // Lost output gives exit code 1 even though the files are already in place.
    return flushStdout(why) ? 0 : 1;
}
