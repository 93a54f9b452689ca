// Fuzz target for the timing script parser, followed by timeline passes over what it built.
// Pictures are not decoded (no tiles) and messages are collected, not shown.
#include "assets/textures.h"
#include "timing/timing_script.h"

#include <cstddef>
#include <cstdint>

// Reads every field of a picture the pass would draw, so an out-of-table picture is caught.
static void touchPicture(PictureObject& p)
{
    volatile float sink = p.x + p.y + p.size + p.alpha + p.rotation + float(p.textureSlot + p.mode + p.tilesX);
    (void)sink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    nextTextureSlot = 66;
    Timeline tl;
    ScriptNotes notes;
    parseTimingText(tl, reinterpret_cast<const char*>(data), size, skipPictureTiles, &notes);
    if (tl.eventCount > tl.eventCapacity || tl.objects.size() != size_t(tl.objectLineCount) + 1) __builtin_trap();
    const float times[] = {-1.0f, 0.0f, 0.05f, 1.0f, 2.5f, 10.0f, 60.0f, 240.0f, 1e9f};
    for (float t : times) runTimelinePass(tl, t, touchPicture);
    for (int i = 0; i < tl.eventCount && i < 64; ++i) {
        runTimelinePass(tl, tl.events[size_t(i)].start, touchPicture);
        runTimelinePass(tl, tl.events[size_t(i)].end, touchPicture);
    }
    return 0;
}
