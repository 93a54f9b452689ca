#include "assets/texture_bounds.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

TexRect additiveBounds[textureSlotCount];
TexRect multiplyBounds[textureSlotCount];
bool trimBlendedQuads = true;

// A fragment's colour is its texel times the current colour, then fogged. Fog lifts black
// texels towards the fog colour, so with fog on nothing may be left out.
TexRect additiveRect(int slot)
{
    if (!trimBlendedQuads || slot < 0 || slot >= textureSlotCount || glIsEnabled(GL_FOG)) return TexRect{};
    return additiveBounds[slot];
}

// A white texel keeps the frame only when the current colour is white too: a recipe that leaves
// a material's colour current has its multiplied layer tint the whole frame.
TexRect multiplyRect(int slot)
{
    if (!trimBlendedQuads || slot < 0 || slot >= textureSlotCount || glIsEnabled(GL_FOG)) return TexRect{};
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    if (colour[0] != 1.0f || colour[1] != 1.0f || colour[2] != 1.0f) return TexRect{};
    return multiplyBounds[slot];
}

// The coordinate range, along one axis of n texels, of the fragments whose filtered value can
// involve a marked texel, given the first and last marked index. A fragment at coordinate s
// samples texels floor(s*n - 0.5) and the one after, wrapping at both edges; one texel more on
// each side absorbs the rounding of the rasteriser's interpolation.
static void coveredRange(int first, int last, int n, float* lo, float* hi)
{
    float a = (float(first) - 1.5f) / float(n);
    float b = (float(last) + 2.5f) / float(n);
    if (last >= n - 1) a = 0.0f; // the last texel wraps round to the first fragments
    if (first <= 0) b = 1.0f;    // and the first to the last
    *lo = std::clamp(a, 0.0f, 1.0f);
    *hi = std::clamp(b, 0.0f, 1.0f);
}

template <typename Marked>
static TexRect boundsOf(const unsigned char* rgb, int width, int height, Marked marked)
{
    int x0 = width, x1 = -1, y0 = height, y1 = -1;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rgb + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x)
            if (marked(row + size_t(x) * 3)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    if (x1 < 0) return TexRect{0.0f, 0.0f, 0.0f, 0.0f}; // nothing marked: nothing to draw
    TexRect r;
    coveredRange(x0, x1, width, &r.u0, &r.u1);
    coveredRange(y0, y1, height, &r.v0, &r.v1);
    return r;
}

void measureBoundsFromRgb(const unsigned char* rgb, int width, int height, TexRect* additive,
                          TexRect* multiply)
{
    if (!rgb || width <= 0 || height <= 0) {
        *additive = *multiply = TexRect{};
        return;
    }
    *additive = boundsOf(rgb, width, height, [](const unsigned char* t) { return (t[0] | t[1] | t[2]) != 0; });
    *multiply = boundsOf(rgb, width, height, [](const unsigned char* t) { return (t[0] & t[1] & t[2]) != 255; });
}

void measureTextureBounds(int slot)
{
    if (slot < 0 || slot >= textureSlotCount) return;
    additiveBounds[slot] = multiplyBounds[slot] = TexRect{};
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return; // no image: whole quads
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    measureBoundsFromRgb(rgb.data(), width, height, &additiveBounds[slot], &multiplyBounds[slot]);
}
