// rovoza-bake OUTDIR: bakes the show's data into OUTDIR.
// rovoza-bake --stills OUTDIR STILLDIR: renders preview stills of the scenes baked into OUTDIR.
//
// Writes OUTDIR/demo.dat (every member the show reads, packed with the show's password),
// OUTDIR/vell-misty_orchards.mp3 (the soundtrack) and OUTDIR/members/ (the same members as
// plain files, for demo makers to look at). The same program writes the same bytes every time.
// rovoza-bake --help: prints the usage. After "--", arguments are directories even when they
// start with '-'; other arguments starting with '-' are refused.
// Exit codes: 0 done, 1 baking or writing failed, 2 usage.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "ase.h"
#include "bake.h"
#include "stills.h"
#include "tool/file_io.h"

namespace fs = std::filesystem;

namespace {

// The pictures the show loads into fixed slots at start-up.
const char* const fixedPictures[] = {
    "licht.jpg", "licht3.jpg", "sternefg.jpg", "sternemask.jpg", "tossi.jpg", "schwabbel.jpg",
    "schwabbel2.jpg", "po-7.jpg", "po-5.jpg", "po-5fg.jpg", "po-5mask.jpg", "po4.jpg",
    "po4mask.jpg", "black256.jpg", "logo.jpg", "logomask.jpg", "licht4.jpg", "po-6.jpg",
    "po-6mask.jpg", "po-1.jpg", "po-1fg.jpg", "po-1mask.jpg", "qvlogo.jpg",
};

bool writeFile(const fs::path& path, const std::vector<unsigned char>& bytes)
{
    std::string why;
    if (writeOutput(path.c_str(), bytes.data(), bytes.size(), why)) return true;
    std::fprintf(stderr, "rovoza-bake: cannot write %s: %s\n", path.c_str(), why.c_str());
    return false;
}

// Every member that something refers to must have been baked, and no name twice.
bool checkMembers(const std::vector<Member>& members)
{
    std::set<std::string> names;
    bool ok = true;
    for (const Member& m : members)
        if (!names.insert(m.name).second) {
            std::fprintf(stderr, "rovoza-bake: member %s baked twice\n", m.name.c_str());
            ok = false;
        }
    std::vector<std::string> wanted(std::begin(fixedPictures), std::end(fixedPictures));
    for (const AseScene& s : bakeAseScenes()) {
        wanted.push_back(s.fileName);
        for (const AseMaterial& mat : s.materials) {
            if (!mat.bitmap.empty()) wanted.push_back(mat.bitmap);
            if (!mat.reflectBitmap.empty()) wanted.push_back(mat.reflectBitmap);
        }
    }
    for (const std::string& n : timingPictureNames()) wanted.push_back(n);
    wanted.push_back("timing.txt");
    for (const std::string& n : wanted)
        if (!names.count(n)) {
            std::fprintf(stderr, "rovoza-bake: member %s is referred to but not baked\n", n.c_str());
            ok = false;
        }
    return ok;
}

double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void printUsage(FILE* to)
{
    std::fprintf(to, "usage: rovoza-bake OUTDIR\n"
                     "       rovoza-bake --stills OUTDIR STILLDIR\n"
                     "Bakes the show's data into OUTDIR: demo.dat, the soundtrack and members/ with every\n"
                     "member as a plain file. With --stills, renders preview stills of the scenes baked\n"
                     "into OUTDIR into STILLDIR. After --, arguments are directories even when they start\n"
                     "with '-'.\n");
}

struct BakeArgs {
    bool help = false;
    bool stills = false;
    bool ok = true;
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
        } else if (options && !std::strcmp(arg, "--stills")) {
            a.stills = true;
        } else if (options && arg[0] == '-' && arg[1]) {
            std::fprintf(stderr, "rovoza-bake: unknown option %s\n", arg);
            a.ok = false;
        } else {
            a.dirs.push_back(arg);
        }
    }
    if (a.dirs.size() != (a.stills ? 2u : 1u)) a.ok = false;
    return a;
}

} // namespace

int main(int argc, char** argv)
{
    BakeArgs args = parseBakeArgs(argc, argv);
    if (args.help) {
        printUsage(stdout);
        return 0;
    }
    if (!args.ok) {
        printUsage(stderr);
        return 2;
    }
    if (args.stills) return renderStills((fs::path(args.dirs[0]) / "members").string(), args.dirs[1]) ? 0 : 1;
    fs::path out = args.dirs[0];
    std::error_code ec;
    fs::create_directories(out / "members", ec);
    if (ec) {
        std::fprintf(stderr, "rovoza-bake: cannot create %s: %s\n", (out / "members").c_str(), ec.message().c_str());
        return 1;
    }
    auto t0 = std::chrono::steady_clock::now();
    std::vector<Member> members;
    if (!bakeScenes(members) || !bakePictures(members) || !bakeTimingScript(members)) return 1;
    if (!checkMembers(members)) return 1;
    std::fprintf(stderr, "rovoza-bake: %zu members in %.1f s\n", members.size(), secondsSince(t0));

    // The members folder holds exactly this bake's members.
    std::set<std::string> names;
    for (const Member& m : members) names.insert(m.name);
    for (const auto& entry : fs::directory_iterator(out / "members", ec))
        if (!names.count(entry.path().filename().string())) fs::remove(entry.path(), ec);
    for (const Member& m : members)
        if (!writeFile(out / "members" / m.name, m.bytes)) return 1;

    auto t1 = std::chrono::steady_clock::now();
    Member music;
    if (!bakeSoundtrack(music)) return 1;
    if (!writeFile(out / music.name, music.bytes)) return 1;
    std::fprintf(stderr, "rovoza-bake: soundtrack (%zu bytes) in %.1f s\n", music.bytes.size(), secondsSince(t1));

    if (!packArchive((out / "demo.dat").string(), members)) return 1;
    std::fprintf(stderr, "rovoza-bake: done in %.1f s\n", secondsSince(t0));
    return 0;
}
