// Time of the whole asset stage (extraction, JPEG decoding, mipmaps, display lists, timing
// script tiles) on the show's baked data, against its floor measured in the same run: the plain
// sum of decoding the same JPEG members with libturbojpeg, with the archive already in memory.
// Usage: assets_bench [DATA_DIR]   (default: build/data)
#include "assets/archive.h"
#include "director/load_assets.h"
#include "platform/message.h"
#include "platform/offscreen.h"
#include "rar/rar.h"

#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

static double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Decodes every JPEG member once; returns the seconds spent decoding (not reading the archive).
static double decodeFloor(const RarArchive& archive, int* pictures)
{
    tjhandle decoder = tjInitDecompress();
    double spent = 0;
    *pictures = 0;
    for (size_t i = 0; i < archive.members.size(); ++i) {
        const std::string& name = archive.members[i].name;
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".jpg") != 0) continue;
        std::vector<unsigned char> jpeg;
        if (rarExtract(archive, i, archivePassword.c_str(), jpeg) != RarStatus::Ok) continue;
        const double start = now();
        int width = 0, height = 0, subsampling = 0, colourspace = 0;
        tjDecompressHeader3(decoder, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colourspace);
        std::vector<unsigned char> rgb(size_t(width) * height * 3);
        tjDecompress2(decoder, jpeg.data(), jpeg.size(), rgb.data(), width, 0, height, TJPF_RGB, TJFLAG_BOTTOMUP);
        spent += now() - start;
        ++*pictures;
    }
    tjDestroy(decoder);
    return spent;
}

int main(int argc, char** argv)
{
    const std::filesystem::path data = argc > 1 ? argv[1] : "build/data";
    if (!std::filesystem::exists(data / "demo.dat")) {
        std::printf("assets: no %s; bake the show's data first (make data)\n", (data / "demo.dat").c_str());
        return 0;
    }
    setBatchMode(true);
    RarArchive archive;
    if (rarOpenFile(archive, (data / "demo.dat").c_str()) != RarStatus::Ok) {
        std::printf("assets: cannot open the archive: %s\n", archive.reason.c_str());
        return 1;
    }
    int pictures = 0;
    double floor = decodeFloor(archive, &pictures);
    for (int i = 0; i < 2; ++i) { // best of three against a busy machine
        int again = 0;
        floor = std::min(floor, decodeFloor(archive, &again));
    }

    if (!openOffscreenContext(1024, 768)) {
        std::printf("assets: no off-screen GL context\n");
        return 1;
    }
    std::filesystem::current_path(data);
    std::freopen("/dev/null", "w", stdout); // the extraction lines; results go to stderr
    const double start = now();
    loadAssets(nullptr);
    const double stage = now() - start;
    std::fprintf(stderr, "assets: stage %.3f s, decoding floor %.3f s (%d pictures), ratio %.2fx (target <= 1.5x)\n",
                 stage, floor, pictures, stage / floor);
    return 0;
}
