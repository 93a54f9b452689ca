// rovoza-bake OUTDIR: bakes the show's data into OUTDIR.
// rovoza-bake --report FILE OUTDIR: the same, and reports what the soundtrack does when.
//
// Writes OUTDIR/demo.dat (every member the show reads, packed with the show's default password),
// OUTDIR/vell-misty_orchards.mp3 (the soundtrack), OUTDIR/members/ (the same members as plain
// files, for demo makers to look at) and OUTDIR/baked.sha256 (what it wrote). Files of the user's
// in members/ are never removed or replaced (bake_output.h). The same program writes the same
// bytes every time.
// With --report, also writes FILE: the show's sections and what the soundtrack does when (its
// changes, crashes and rests), as JSON, for the checks that hold the music against the timing
// script. rovoza-bake --help: prints the usage. After "--", arguments are paths even when they
// start with '-'; other arguments starting with '-' are refused.
// Exit codes: 0 done, 1 baking or writing failed, 2 usage. An OUTDIR or report FILE that cannot be
// written is found before the baking starts.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sys/stat.h>

#include "ase.h"
#include "bake.h"
#include "bake_output.h"
#include "icon.h"
#include "director/running_order.h"
#include "tool/file_io.h"

namespace {

bool writeFile(const char* path, const std::vector<unsigned char>& bytes)
{
    std::string why;
    if (writeOutput(path, bytes.data(), bytes.size(), why)) return true;
    std::fprintf(stderr, "rovoza-bake: cannot write %s: %s\n", path, why.c_str());
    return false;
}

// The report's folder must be there and FILE no folder, so that a bake is not thrown away at the
// end for want of it.
bool checkReportTarget(const char* path)
{
    std::string file = path;
    size_t slash = file.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    struct stat st;
    int err = 0;
    if (stat(folder.c_str(), &st) != 0) err = errno;
    else if (!S_ISDIR(st.st_mode)) err = ENOTDIR;
    else if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) err = EISDIR;
    if (!err) return true;
    std::fprintf(stderr, "rovoza-bake: cannot write %s: %s (nothing was baked)\n", path, std::strerror(err));
    return false;
}

// Every member that something refers to must have been baked, and no name twice.
bool checkMembers(const std::vector<Member>& members, const std::vector<AseScene>& scenes)
{
    std::set<std::string> names;
    bool ok = true;
    for (const Member& m : members)
        if (!names.insert(m.name).second) {
            std::fprintf(stderr, "rovoza-bake: member %s baked twice\n", m.name.c_str());
            ok = false;
        }
    std::vector<std::string> wanted;
    for (const FixedPicture& p : fixedPictures) wanted.push_back(p.memberName);
    for (const AseScene& s : scenes) {
        wanted.push_back(s.fileName);
        for (const AseMaterial& mat : s.materials) {
            if (!mat.bitmap.empty()) wanted.push_back(mat.bitmap);
            if (!mat.reflectBitmap.empty()) wanted.push_back(mat.reflectBitmap);
        }
    }
    for (const std::string& n : timingPictureNames()) wanted.push_back(n);
    wanted.push_back(timingScriptFileName);
    for (const std::string& n : wanted)
        if (!names.count(n)) {
            std::fprintf(stderr, "rovoza-bake: member %s is referred to but not baked\n", n.c_str());
            ok = false;
        }
    return ok;
}

const AseScene* findScene(const std::vector<AseScene>& scenes, const char* fileName)
{
    for (const AseScene& s : scenes)
        if (s.fileName == fileName) return &s;
    return nullptr;
}

// The baked scenes are the ones the show loads, and each holds what the recipes look up in it:
// every object name of the running order, and the shapes the recipe moves cameras along.
bool checkScenes(const std::vector<AseScene>& scenes)
{
    bool ok = true;
    for (const SceneFile& f : sceneFiles)
        if (!findScene(scenes, f.fileName)) {
            std::fprintf(stderr, "rovoza-bake: the show loads %s, which is not baked\n", f.fileName);
            ok = false;
        }
    for (const AseScene& s : scenes)
        if (!findSceneFile(s.fileName.c_str())) {
            std::fprintf(stderr, "rovoza-bake: scene \"%s\" is baked but the show does not load it\n",
                         s.fileName.c_str());
            ok = false;
        }
    for (const Recipe& r : recipes)
        for (const RecipeScene& entry : r.scenes) {
            if (!entry.fileName) continue;
            const AseScene* s = findScene(scenes, entry.fileName);
            if (!s) continue; // reported above when the show loads it
            for (const char* name : entry.objects) {
                if (!name) continue;
                bool found = false;
                for (const AseObject& o : s->objects) found = found || o.name == name;
                if (!found) {
                    std::fprintf(stderr, "rovoza-bake: recipe %d looks up %s in %s, which has no such object\n",
                                 r.number, name, entry.fileName);
                    ok = false;
                }
            }
            if (int(s->shapes.size()) < entry.paths) {
                std::fprintf(stderr, "rovoza-bake: recipe %d moves cameras along %d shapes of %s, which has %zu\n",
                             r.number, entry.paths, entry.fileName, s->shapes.size());
                ok = false;
            }
        }
    for (const AseScene& s : scenes)
        for (const AseObject& o : s.objects)
            if (o.name.empty()) {
                std::fprintf(stderr, "rovoza-bake: %s has an object without a name\n", s.fileName.c_str());
                ok = false;
            }
    return ok;
}

// The shortest decimal that reads back as the same double; whole numbers without an exponent.
std::string jsonNumber(double value)
{
    char text[40];
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

std::string reportJson(const SoundtrackCues& cues)
{
    std::string j = "{\n  \"length\": " + jsonNumber(showLength) + ",\n  \"sections\": [\n";
    const std::vector<ShowSection>& sections = showSections();
    for (size_t i = 0; i < sections.size(); ++i)
        j += "    {\"start\": " + jsonNumber(sections[i].start) + ", \"scene\": " + std::to_string(sections[i].scene) +
             ", \"part\": \"" + musicPartName(sections[i].part) + "\"}" + (i + 1 < sections.size() ? ",\n" : "\n");
    j += "  ],\n  \"music\": {\n    \"changes\": [\n";
    for (size_t i = 0; i < cues.changes.size(); ++i) {
        const MusicChange& c = cues.changes[i];
        j += "      {\"at\": " + jsonNumber(c.at) + ", \"part\": \"" + musicPartName(c.part) +
             "\", \"secondSection\": " + (c.secondSection ? "true" : "false") + "}" +
             (i + 1 < cues.changes.size() ? ",\n" : "\n");
    }
    j += "    ],\n    \"crashes\": [";
    for (size_t i = 0; i < cues.crashes.size(); ++i) j += (i ? ", " : "") + jsonNumber(cues.crashes[i]);
    j += "],\n    \"kicks\": [";
    const std::vector<double> kicks = kickTimes();
    for (size_t i = 0; i < kicks.size(); ++i) j += (i ? ", " : "") + jsonNumber(kicks[i]);
    j += "],\n    \"rests\": [";
    for (size_t i = 0; i < cues.rests.size(); ++i)
        j += std::string(i ? ", " : "") + "{\"from\": " + jsonNumber(cues.rests[i].from) +
             ", \"to\": " + jsonNumber(cues.rests[i].to) + "}";
    j += "],\n    \"frames\": " + std::to_string(cues.frames) + ", \"firstKick\": " + jsonNumber(cues.firstKick) +
         ",\n    \"excerptFrom\": " + std::to_string(cues.excerptFrom) + ", \"excerpt\": [";
    for (size_t i = 0; i < cues.excerpt.size(); ++i) j += (i ? ", " : "") + jsonNumber(double(cues.excerpt[i]));
    j += "]\n  }\n}\n";
    return j;
}

double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void printUsage(FILE* to)
{
    std::fprintf(to, "usage: rovoza-bake OUTDIR\n"
                     "       rovoza-bake --report FILE OUTDIR\n"
                     "Bakes the show's data into OUTDIR: demo.dat, the soundtrack and members/ with every\n"
                     "member as a plain file, and records what it wrote in baked.sha256. A file in members/\n"
                     "is removed or replaced only when the record shows the bake wrote it: files of yours\n"
                     "stay as they are. With --report, also writes the show's sections and what the\n"
                     "soundtrack does when (its changes, crashes and rests) to FILE as JSON. After --,\n"
                     "arguments are paths even when they start with '-'.\n"
                     "rovoza-bake --icon SIZE FILE.png\n"
                     "Draws the program's icon, the show's logo on a rounded square, SIZE pixels square\n"
                     "(16 to 1024), as a PNG.\n"
                     "rovoza-bake --help | --version\n");
}

struct BakeArgs {
    bool help = false;
    bool version = false;
    int iconSize = 0;
    bool ok = true;
    const char* report = nullptr;
    std::vector<const char*> dirs;
};

BakeArgs parseBakeArgs(int argc, char** argv)
{
    BakeArgs a;
    bool options = true;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (options && !std::strcmp(arg, "--")) {
            options = false;
        } else if (options && (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"))) {
            a.help = true;
        } else if (options && !std::strcmp(arg, "--version")) {
            a.version = true;
        } else if (options && !std::strcmp(arg, "--icon")) {
            char* end = nullptr;
            long size = i + 1 < argc ? std::strtol(argv[++i], &end, 10) : 0;
            if (end && *end == 0 && size >= minIconSize && size <= maxIconSize && !a.iconSize) a.iconSize = int(size);
            else a.ok = false;
        } else if (options && !std::strcmp(arg, "--report")) {
            if (i + 1 < argc && !a.report) a.report = argv[++i];
            else a.ok = false;
        } else if (options && arg[0] == '-' && arg[1]) {
            std::fprintf(stderr, "rovoza-bake: unknown option %s\n", arg);
            a.ok = false;
        } else {
            a.dirs.push_back(arg);
        }
    }
    if ((a.dirs.size() != 1 && !a.version) || (a.iconSize && a.report)) a.ok = false;
    return a;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGXFSZ, SIG_IGN); // past a file-size limit a write fails (EFBIG) and is reported
    BakeArgs args = parseBakeArgs(argc, argv);
    if (args.help) {
        printUsage(stdout);
        return 0;
    }
    if (!args.ok) {
        printUsage(stderr);
        return 2;
    }
    if (args.version) {
        std::printf("rovoza-bake %s\n", ROVOZA_VERSION);
        return 0;
    }
    if (args.iconSize) {
        std::vector<unsigned char> png;
        return bakeIcon(args.iconSize, png) && writeFile(args.dirs[0], png) ? 0 : 1;
    }
    if (!checkShowSections()) return 1;
    if (args.report && !checkReportTarget(args.report)) return 1;
    BakeOutput out;
    if (!openBakeOutput(args.dirs[0], out)) return 1;
    auto t0 = std::chrono::steady_clock::now();
    std::vector<Member> members;
    bool ok = bakeScenes(members) && bakePictures(members) && bakeTimingScript(members);
    const std::vector<AseScene> scenes = ok ? bakeAseScenes() : std::vector<AseScene>();
    ok = ok && checkScenes(scenes) && checkMembers(members, scenes);
    if (!ok) {
        closeBakeOutput(out);
        return 1;
    }
    std::fprintf(stderr, "rovoza-bake: %zu members in %.1f s\n", members.size(), secondsSince(t0));
    if (!writeBakeMembers(out, members)) {
        finishBakeOutput(out); // what was written is recorded
        return 1;
    }

    auto t1 = std::chrono::steady_clock::now();
    Member music;
    SoundtrackCues cues;
    std::vector<unsigned char> archive;
    ok = bakeSoundtrack(music, cues) && writeBakeFile(out, music.name, music.bytes);
    if (ok)
        std::fprintf(stderr, "rovoza-bake: soundtrack (%zu bytes) in %.1f s\n", music.bytes.size(), secondsSince(t1));
    ok = ok && packArchive(members, archive) && writeBakeFile(out, archiveFileName, archive);
    ok = finishBakeOutput(out) && ok;
    if (!ok) return 1;
    if (args.report) {
        const std::string json = reportJson(cues);
        if (!writeFile(args.report, std::vector<unsigned char>(json.begin(), json.end()))) return 1;
    }
    std::fprintf(stderr, "rovoza-bake: done in %.1f s\n", secondsSince(t0));
    return 0;
}
