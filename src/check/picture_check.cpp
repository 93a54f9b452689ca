/*
 * Judges one picture from its bytes and reports in words what the show will make of it. The
 * signature comes first, then a full decode, and last, for pictures of the timing script, the fit
 * of the size to the tile grid. A failure at either of the first two steps ends the check with one
 * error and a size of 0 x 0. Size findings leave the returned size as decoded.
 */
#include "check/picture_check.h"

#include "assets/textures.h"
#include "timing/timing_script.h"

#include <cstdlib>
#include <cstring>

namespace {

bool startsWith(const unsigned char* data, size_t size, const char* magic, size_t n)
{
    // The length is tested first, so memcmp does not read past the end of a short file.
    return size >= n && std::memcmp(data, magic, n) == 0;
}

// What other kind of picture the bytes are, by their signature; "" when none we know.
const char* otherPictureKind(const unsigned char* data, size_t size)
{
    if (startsWith(data, size, "\x89PNG", 4)) return "a PNG picture";
    if (startsWith(data, size, "GIF8", 4)) return "a GIF picture";
    if (startsWith(data, size, "BM", 2)) return "a BMP picture";
    return "";
}

} // namespace

PictureSize checkPicture(const std::string& shown, const unsigned char* data, size_t size, PictureUse use,
                         double seconds, Findings& out)
{
    auto add = [&](FindingLevel level, const std::string& text) { out.push_back({shown, 0, level, text, seconds}); };
    const std::string convert = "convert it with: rovoza-tool picture " + shown + " " + shown + " --no-mask";
    if (!(size >= 2 && data[0] == 0xFF && data[1] == 0xD8)) {
        const char* kind = otherPictureKind(data, size);
        if (size == 0)
            add(FindingLevel::error, "is empty: the show draws nothing for it");
        else if (*kind)
            add(FindingLevel::error, std::string("is ") + kind + ", not a JPEG: the show draws nothing for it; " + convert);
        else
            add(FindingLevel::error, "is not a picture (neither JPEG nor PNG, GIF or BMP): the show draws nothing for it; "
                                     "replace it with a JPEG picture");
        return {};
    }
    int width = 0, height = 0;
    unsigned char* rgb = nullptr;
    const bool decoded = decodeJpegBytes(data, size, &width, &height, &rgb);
    // The size and the result of the decode are enough here, so the pixels are released at once.
    // If a failed decode left the pointer null, free does nothing.
    std::free(rgb);
    if (!decoded) {
        add(FindingLevel::error, lastPictureProblem() + ": the show draws nothing for it; " + convert);
        return {};
    }
    // A decode can succeed and still leave a message; that is a warning, and the size checks go
    // on.
    if (!lastPictureProblem().empty()) add(FindingLevel::warning, lastPictureProblem());
    if (use == PictureUse::script) {
        if (width < pictureTileSide || height < pictureTileSide) {
            add(FindingLevel::error,
                formatText("is %d x %d pixels: the show cuts the timing script's pictures into %d x %d tiles, so one "
                           "under %d pixels a side makes no tile and is invisible; scale it to at least %d x %d",
                           width, height, pictureTileSide, pictureTileSide, pictureTileSide, pictureTileSide,
                           pictureTileSide));
        } else if (width % pictureTileSide || height % pictureTileSide) {
            // The remainders are what falls outside whole tiles. With 256-pixel tiles, a 600 x 520
            // picture loses the right 88 pixels and the top 8 rows, and the message suggests 512 x
            // 512.
            const int right = width % pictureTileSide, top = height % pictureTileSide;
            std::string cut;
            if (right) cut += formatText("the right %d pixel%s", right, right == 1 ? "" : "s");
            if (top) cut += formatText("%sthe top %d row%s", right ? " and " : "", top, top == 1 ? "" : "s");
            add(FindingLevel::warning,
                formatText("is %d x %d pixels: the show draws it in %d-pixel tiles and cuts off %s; make its sides "
                           "multiples of %d (%d x %d)",
                           width, height, pictureTileSide, cut.c_str(), pictureTileSide,
                           width / pictureTileSide * pictureTileSide, height / pictureTileSide * pictureTileSide));
        }
    }
    return {width, height};
}
