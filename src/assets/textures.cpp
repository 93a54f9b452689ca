#include "assets/textures.h"

#include "assets/archive.h"
#include "assets/texture_bounds.h"
#include "platform/message.h"

#include <GL/glu.h>
#include <turbojpeg.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

GLuint TextureTable[textureSlotCount] = {};
int nextTextureSlot = 0;

// Pictures are bounded before any pixel memory is taken: the header's sizes come from archive
// data. A picture becomes either one texture, which GLU scales to power-of-two sides within
// GL_MAX_TEXTURE_SIZE (16384 on llvmpipe), or 256-pixel tiles in the slots 66 to 150 (85 tiles,
// about 5.6 million pixels). 4096 x 4096 pixels covers both for a show drawn at screen sizes; a
// larger picture would give a texture of 8192 or more per side, 256 MiB with its levels, while
// one at the bound already takes 112 MiB in its RGB and RGBA copies. Within the pixel count a
// strip may be long, up to 16384 pixels, beyond which GLU would scale it down anyway.
// (maxPictureSide and maxPicturePixels, in textures.h, where the tools find them.)
// A JPEG file of the show is an archive member, itself at most memberSizeLimit bytes.
constexpr uint64_t maxJpegFileSize = 64ULL << 20;

Image* allocImage(int width, int height, int channels)
{
    Image* image = new (std::nothrow) Image;
    if (!image) {
        showMessageBox("IMAGE STRUCTURE ERROR", "Could Not Allocate An Image Structure", MessageOk,
                       IconInformation);
        return nullptr;
    }
    size_t bytes = size_t(width) * size_t(height) * size_t(channels);
    image->pixels = width > 0 && height > 0 && channels > 0
                        ? static_cast<unsigned char*>(std::malloc(bytes))
                        : nullptr;
    if (!image->pixels) {
        showMessageBox("BUFFER ERROR", "Could Not Allocate Memory For A Texture Buffer", MessageOk,
                       IconInformation);
        delete image;
        return nullptr;
    }
    image->width = width;
    image->height = height;
    image->channels = channels;
    return image;
}

void freeImage(Image* image)
{
    if (!image) return;
    std::free(image->pixels);
    delete image;
}

static std::string pictureProblem;

const std::string& lastPictureProblem() { return pictureProblem; }

bool decodeJpegFile(const char* fileName, int* width, int* height, unsigned char** rgb)
{
    *width = *height = 0;
    *rgb = nullptr;
    pictureProblem.clear();
    std::vector<unsigned char> jpeg;
    if (!readRegularFile(fileName, maxJpegFileSize, jpeg)) {
        pictureProblem = "cannot be read (missing, not a regular file, or over 64 MiB)";
        return false;
    }
    return decodeJpegBytes(jpeg.data(), jpeg.size(), width, height, rgb);
}

bool decodeJpegBytes(const unsigned char* data, size_t size, int* width, int* height, unsigned char** rgb)
{
    *width = *height = 0;
    *rgb = nullptr;
    pictureProblem.clear();
    if (size == 0) {
        pictureProblem = "is empty";
        return false;
    }

    tjhandle decoder = tjInitDecompress();
    if (!decoder) return false;
    int w = 0, h = 0, subsampling = 0, colourspace = 0;
    bool ok = tjDecompressHeader3(decoder, data, size, &w, &h, &subsampling, &colourspace) == 0;
    if (!ok) {
        pictureProblem = std::string("is not a JPEG the show can read: ") + tjGetErrorStr2(decoder);
    } else if (w <= 0 || h <= 0 || w > maxPictureSide || h > maxPictureSide || (long long)w * h > maxPicturePixels) {
        pictureProblem = "claims " + std::to_string(w) + " x " + std::to_string(h) +
                         " pixels: at most 4096 x 4096 pixels and 16384 a side";
        ok = false;
    }
    unsigned char* pixels = ok ? static_cast<unsigned char*>(std::malloc(size_t(w) * h * 3)) : nullptr;
    // Grey and colour pictures both come out as RGB (grey as equal components); TJFLAG_BOTTOMUP
    // puts the picture's bottom row first, which becomes texture coordinate t = 0. A warning (a
    // truncated file, extra bytes) still delivers the whole picture, the missing part grey, as
    // any viewer shows it; only errors refuse it.
    if (pixels) {
        const bool clean = tjDecompress2(decoder, data, size, pixels, w, 0, h, TJPF_RGB,
                                         TJFLAG_BOTTOMUP | TJFLAG_ACCURATEDCT) == 0;
        ok = clean || tjGetErrorCode(decoder) == TJERR_WARNING;
        if (!clean) pictureProblem = std::string(ok ? "is damaged or cut short: " : "does not decode: ") +
                                     tjGetErrorStr2(decoder);
    } else {
        ok = false;
    }
    tjDestroy(decoder);
    if (!ok) {
        std::free(pixels);
        return false;
    }
    *width = w;
    *height = h;
    *rgb = pixels;
    return true;
}

void uploadTexture(int slot, const Image* image)
{
    if (slot < 0 || slot >= textureSlotCount) return;
    // A texture already in the slot keeps its name (it may be compiled into display lists) and
    // is given the new pixels; only an empty slot gets a new name.
    if (TextureTable[slot] == 0 || !glIsTexture(TextureTable[slot])) glGenTextures(1, &TextureTable[slot]);
    glBindTexture(GL_TEXTURE_2D, TextureTable[slot]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    if (image && image->pixels)
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, image->width, image->height, GL_RGBA, GL_UNSIGNED_BYTE,
                          image->pixels);
    else // no picture: no pixels either, whatever the name held before
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    measureTextureBounds(slot);
}

void bindClampedTexture(int slot)
{
    glBindTexture(GL_TEXTURE_2D, slot >= 0 && slot < textureSlotCount ? TextureTable[slot] : 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// A 4-channel image of an RGB picture, opaque; null when memory is short.
static Image* opaqueImage(int width, int height, const unsigned char* rgb)
{
    Image* image = allocImage(width, height, 4);
    if (!image) return nullptr;
    const size_t count = size_t(width) * height;
    for (size_t i = 0; i < count; ++i) {
        image->pixels[i * 4 + 0] = rgb[i * 3 + 0];
        image->pixels[i * 4 + 1] = rgb[i * 3 + 1];
        image->pixels[i * 4 + 2] = rgb[i * 3 + 2];
        image->pixels[i * 4 + 3] = 255;
    }
    return image;
}

bool reloadTexture(int slot, const char* fileName)
{
    if (slot < 0 || slot >= textureSlotCount) return false;
    int width = 0, height = 0;
    unsigned char* rgb = nullptr;
    bool ok = decodeJpegFile(fileName, &width, &height, &rgb) && lastPictureProblem().empty();
    Image* image = ok ? opaqueImage(width, height, rgb) : nullptr;
    if (image) uploadTexture(slot, image);
    freeImage(image);
    std::free(rgb);
    return image != nullptr;
}

void loadTexture(int slot, const char* memberName)
{
    if (slot < 0 || slot >= textureSlotCount) {
        ++nextTextureSlot;
        return;
    }
    extractMember(memberName);
    std::string path = memberPath(memberName);
    int width = 0, height = 0;
    unsigned char* rgb = nullptr;
    if (decodeJpegFile(path.c_str(), &width, &height, &rgb)) {
        if (Image* image = opaqueImage(width, height, rgb)) {
            uploadTexture(slot, image);
            freeImage(image);
        }
    } else {
        // Missing or undecodable picture: an empty texture, so the slot binds something
        // harmless rather than whatever was bound last.
        uploadTexture(slot, nullptr);
    }
    ++nextTextureSlot;
    std::free(rgb);
    std::remove(path.c_str());
}
