// Fuzz target for the show's check of outside files: the timing script's line-by-line check and
// the scene file check (its text scan and what the recipes need of the scene read). Byte 0
// chooses: even, the timing script; odd, a scene file, byte 1 choosing which of the show's.
#include "check/scene_check.h"
#include "check/timing_check.h"
#include "director/running_order.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    Findings findings;
    if (data[0] % 2 == 0) {
        TimingContext context;
        context.showSeconds = data[1] % 2 ? 240.0 : 0.0;
        // Every picture is there, 512 x 256 pixels: the tile and position checks run too.
        context.picture = [](const std::string&, PictureSize& s) {
            s = {512, 256};
            return true;
        };
        TimingFacts facts;
        checkTimingScript("timing.txt", reinterpret_cast<const char*>(data + 2), size - 2, context, findings, &facts);
    } else {
        const SceneFile& file = sceneFiles[data[1] % sceneFiles.size()];
        SceneCheckContext context;
        context.textureExists = [](const std::string& name) { return name.size() % 2 == 0; };
        // With a timing script's scene changes, or without one.
        static const std::vector<std::pair<int, double>> starts = {{7, 0.0}, {9, 104.0}, {9, 20.0}};
        if (data[0] & 2) context.sceneStarts = &starts;
        checkSceneFile(file.fileName, data + 2, size - 2, file.fileName, context, findings);
    }
    for (const Finding& f : findings)
        if (f.text.empty() || formatFinding(f).empty()) __builtin_trap();
    return 0;
}
