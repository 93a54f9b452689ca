// Textures and the texture slot table.
//
// Every picture of the show is a JPEG member of the data archive that becomes a GL texture at
// start-up. Textures are addressed by a slot, 0 to 150, indexing TextureTable; nextTextureSlot
// hands out slots to pictures loaded in sequence. Everything here except decodeJpegFile,
// allocImage and freeImage needs the current GL context. Main thread, start-up only.
#pragma once

#include <cstddef>
#include <string>

#include <GL/gl.h>

constexpr int textureSlotCount = 151;              // slots 0 to 150
extern GLuint TextureTable[textureSlotCount];      // 0: no texture (binds GL's default)
extern int nextTextureSlot;                        // next slot a sequential load uses

// The largest picture the show decodes (textures.cpp says why): sides and pixel count.
constexpr int maxPictureSide = 16384;
constexpr long long maxPicturePixels = 4096LL * 4096;

// An owned pixel buffer: width x height x channels bytes, rows packed one after another.
struct Image {
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = nullptr;
};

// Allocates an image (pixels uninitialised); none (with a message box) when memory runs out.
Image* allocImage(int width, int height, int channels);
void freeImage(Image* image);

// Decodes a JPEG file into RGB, 3 bytes per pixel, the picture's bottom row first; grey
// pictures give equal components. The caller frees *rgb with free(). A picture the decoder only
// warns about (say, truncated) is delivered as decoded. False when the file is missing, not a
// regular file, over 64 MiB, does not decode, or claims more than 4096 x 4096 pixels or a side
// over 16384 (then *rgb is null and the sizes 0).
bool decodeJpegFile(const char* fileName, int* width, int* height, unsigned char** rgb);
// The same over a JPEG held in memory (size bytes at data).
bool decodeJpegBytes(const unsigned char* data, size_t size, int* width, int* height, unsigned char** rgb);
// What the last decodeJpegFile refused its file for, or what the decoder warned about while it
// delivered the picture; empty when the last picture decoded cleanly.
const std::string& lastPictureProblem();

// Creates the GL texture of a slot from a 4-channel image, with all mipmap levels (internal
// format RGB, linear filters). Slots outside 0..150 are refused. The texture stays bound.
// A slot that has a texture keeps its name and gets the new pixels (display lists compiled with
// the name go on drawing it), so reloading a picture takes no more memory.
void uploadTexture(int slot, const Image* image);

// Binds a slot's texture (GL's default for a slot outside 0..150) with its edges clamped
// (GL_CLAMP_TO_EDGE, GL 1.2) rather than wrapped: a picture drawn as a quad of its own, an
// overlay tile or a full-screen layer, then shows no line of its opposite edge along each edge.
// Scene textures keep wrapping, since materials tile them.
void bindClampedTexture(int slot);

// Extracts a JPEG member, decodes it and uploads it into slot; advances nextTextureSlot.
// A member that is missing or does not decode gives an empty texture (a name without an
// image): GL then draws that slot as if texturing were off, never with stale pixels.
void loadTexture(int slot, const char* memberName);
// Loads a picture file again into a slot that holds one: only a picture that decodes without
// even a warning replaces it; otherwise the slot keeps its picture, lastPictureProblem says why,
// and the answer is false.
bool reloadTexture(int slot, const char* fileName);
