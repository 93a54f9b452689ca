// Fuzz target for the picture decoding of rovoza-tool picture, import and pack: any bytes as a
// PNG/TGA/BMP/GIF/JPEG file, and the JPEG checks pack runs on a member named .jpg.
#include "tool/picture_codec.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the name, since a TGA is told by its extension only.
    static const char* const names[] = {"in.png", "in.tga", "in.jpg", "in.gif"};
    const std::string name = size > 0 ? names[data[0] % 4] : "in.png";
    RgbaPicture picture;
    std::string why;
    if (decodePicture(data, size, name, picture, why)) {
        if (picture.width <= 0 || picture.height <= 0 ||
            picture.rgba.size() != size_t(picture.width) * size_t(picture.height) * 4)
            __builtin_trap();
    }
    (void)jpegLoadProblem(data, size);
    (void)jpegCutShort(data, size);
    return 0;
}
