/*
 * Keeps one hidden window with its GL context and turns what is drawn there into PNG files. A
 * caller opens the context, draws, takes the pixels with readFrameRgb and hands them to writePng,
 * which itself needs no GL. Between calls the static window and context exist together or not at
 * all.
 */
#include "platform/offscreen.h"
#include "platform/sdl_shutdown.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <png.h>

#include <algorithm>
#include <cstdio>

static SDL_Window* offscreenWindow = nullptr;
static SDL_GLContext offscreenContext = nullptr;

bool openOffscreenContext(int width, int height)
{
    if (offscreenWindow) {
        SDL_SetWindowSize(offscreenWindow, width, height);
        return SDL_GL_MakeCurrent(offscreenWindow, offscreenContext) == 0;
    }
    registerSdlShutdown();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    offscreenWindow = SDL_CreateWindow("rovoza offscreen", 0, 0, width, height,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!offscreenWindow) return false;
    offscreenContext = SDL_GL_CreateContext(offscreenWindow);
    // If the window stayed, the next call would take the reuse path above with a null context.
    if (!offscreenContext) {
        SDL_DestroyWindow(offscreenWindow);
        offscreenWindow = nullptr;
        return false;
    }
    return SDL_GL_MakeCurrent(offscreenWindow, offscreenContext) == 0;
}

void closeOffscreenContext()
{
    if (offscreenContext) SDL_GL_DeleteContext(offscreenContext);
    if (offscreenWindow) SDL_DestroyWindow(offscreenWindow);
    offscreenContext = nullptr;
    offscreenWindow = nullptr;
}

std::vector<unsigned char> readFrameRgb(int width, int height)
{
    std::vector<unsigned char> bottomUp(size_t(width) * height * 3);
    // Rows are packed without padding: at width 5 a row is 15 bytes, which the default alignment
    // of 4 would stretch to 16, and the buffer has no room for that.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<unsigned char> topDown(bottomUp.size());
    const size_t row = size_t(width) * 3;
    // GL delivers the bottom row first: with height 3, output row 0 comes from input row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.data() + (height - 1 - y) * row, row, topDown.data() + y * row);
    return topDown;
}

bool writePng(const char* path, int width, int height, const unsigned char* rgb)
{
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    // An error inside libpng jumps back here with a non-zero value, skips the remaining writes and
    // still reaches the release of the structs and the file.
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    else if (ok) {
        png_init_io(png, file);
        png_set_compression_level(png, 3);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, const_cast<unsigned char*>(rgb + size_t(y) * width * 3));
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Closes the file even after a failure; buffered bytes that cannot be written at this point
    // also make the result false.
    return std::fclose(file) == 0 && ok;
}
