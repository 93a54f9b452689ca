// Pictures in and out of the show's one picture format: any PNG, TGA, BMP, GIF (its first frame)
// or JPEG (baseline, progressive, grey or CMYK) decoded to RGBA rows, and baseline JPEGs encoded
// from them, the kind the show loads. PNG, TGA, BMP and GIF go through stb_image, JPEG through
// libjpeg, the encoding through libturbojpeg.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba; // rows top first, 4 bytes a pixel
    bool hasAlpha = false;           // some pixel is not opaque
};

// The largest picture decoded at all (its RGBA copy is 256 MiB); larger ones are refused.
constexpr long long maxDecodedPixels = 8192LL * 8192;

// Decodes a picture file's bytes; `name` tells a TGA file (which has no signature) by its
// extension. False with the reason for anything else, a damaged file or one that is too large.
bool decodePicture(const unsigned char* data, size_t size, const std::string& name, RgbaPicture& out, std::string& why);

// Scales a picture down (keeping its aspect) until it fits what the show loads; true if it did.
bool fitShowLimits(RgbaPicture& picture);

// Encodes the colour (alpha dropped) as a baseline JPEG of quality 1..100.
bool encodePictureJpeg(const RgbaPicture& picture, int quality, std::vector<unsigned char>& jpeg, std::string& why);
// Encodes the mask the show multiplies into the frame before adding the picture: white where
// the picture is transparent, black where it is opaque (255 - alpha, grey).
bool encodeMaskJpeg(const RgbaPicture& picture, int quality, std::vector<unsigned char>& jpeg, std::string& why);
// Multiplies the colour by alpha: what the show adds over the masked frame.
void premultiplyAlpha(RgbaPicture& picture);

// What keeps a JPEG from loading in the show (not a JPEG, not baseline, not grey or YCbCr, too
// large), or "" when it loads.
std::string jpegLoadProblem(const unsigned char* data, size_t size);
// True when the JPEG's data ends before its picture does (the rest would come out grey).
bool jpegCutShort(const unsigned char* data, size_t size);
