// One picture of the show checked from its bytes: that it decodes as the show decodes it (a
// baseline or progressive JPEG within the size limits) and, for a picture of the timing script,
// what its size does to it: the script's pictures are cut into 256-pixel tiles, so a side under
// 256 pixels makes no tile at all and the rest of a side that is no multiple of 256 is cut off.
#pragma once

#include "check/finding.h"

#include <cstddef>
#include <string>

enum class PictureUse {
    script,  // a picture of the timing script's creation lines: cut into tiles
    texture, // a fixed picture or a scene's texture: one texture, scaled by GL
};

struct PictureSize {
    int width = 0;
    int height = 0;
};

// Checks the picture `shown` (the file as the user named it) held in `size` bytes at `data`.
// `seconds` is the show time its findings concern (its first display, or -1). Returns the
// picture's size when it decodes (0 x 0 otherwise).
PictureSize checkPicture(const std::string& shown, const unsigned char* data, size_t size, PictureUse use,
                         double seconds, Findings& out);
