#include "assets/texture_bounds.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

TexRect additiveBounds[textureSlotCount][additiveLevels];
TexRect multiplyBounds[textureSlotCount];
bool trimBlendedQuads = true;

// A fragment's colour is its texel times the current colour, then fogged. Fog lifts black
// texels towards the fog colour, so with fog on nothing may be left out.
TexRect additiveRect(int slot, float alpha)
{
    if (!trimBlendedQuads || slot < 0 || slot >= textureSlotCount || glIsEnabled(GL_FOG)) return TexRect{};
    // The frame adds round(texel x alpha), both in 8 bits: a texel of k adds nothing while
    // k x alpha stays below one half (with a little room for the rounding of alpha itself).
    const int alphaByte = int(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    int level = 0;
    while (level + 1 < additiveLevels && (level + 1) * alphaByte < 120) ++level;
    return additiveBounds[slot][level];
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

// The rectangle of the texels whose column and row carry a key above k.
static TexRect boundsAbove(const std::vector<int>& columnKey, const std::vector<int>& rowKey, int k)
{
    const int width = int(columnKey.size()), height = int(rowKey.size());
    int x0 = 0, x1 = width - 1, y0 = 0, y1 = height - 1;
    while (x0 < width && columnKey[size_t(x0)] <= k) ++x0;
    if (x0 == width) return TexRect{0.0f, 0.0f, 0.0f, 0.0f}; // nothing above k: nothing to draw
    while (columnKey[size_t(x1)] <= k) --x1;
    while (rowKey[size_t(y0)] <= k) ++y0;
    while (rowKey[size_t(y1)] <= k) --y1;
    TexRect r;
    coveredRange(x0, x1, width, &r.u0, &r.u1);
    coveredRange(y0, y1, height, &r.v0, &r.v1);
    return r;
}

void measureBoundsFromRgb(const unsigned char* rgb, int width, int height, TexRect* additive,
                          TexRect* multiply)
{
    if (!rgb || width <= 0 || height <= 0) {
        for (int k = 0; k < additiveLevels; ++k) additive[k] = TexRect{};
        *multiply = TexRect{};
        return;
    }
    // Per column and row: the brightest channel of any texel (what an additive pass can add) and
    // how far the darkest channel lies below white (what a multiplying pass can take away).
    std::vector<int> columnBright(size_t(width), 0), rowBright(size_t(height), 0);
    std::vector<int> columnInk(size_t(width), 0), rowInk(size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rgb + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            const unsigned char* t = row + size_t(x) * 3;
            const int bright = std::max({t[0], t[1], t[2]});
            const int ink = 255 - std::min({t[0], t[1], t[2]});
            columnBright[size_t(x)] = std::max(columnBright[size_t(x)], bright);
            rowBright[size_t(y)] = std::max(rowBright[size_t(y)], bright);
            columnInk[size_t(x)] = std::max(columnInk[size_t(x)], ink);
            rowInk[size_t(y)] = std::max(rowInk[size_t(y)], ink);
        }
    }
    for (int k = 0; k < additiveLevels; ++k) additive[k] = boundsAbove(columnBright, rowBright, k);
    *multiply = boundsAbove(columnInk, rowInk, 0);
}

// The scissor box in force before a trimmed quad (a caller may be limiting all drawing to a
// part of the window): the trim narrows it and endTrimmedQuad puts it back.
static GLboolean outerScissorOn = GL_FALSE;
static GLint outerScissor[4];


bool beginTrimmedQuad(const TexRect& r, float x0, float y0, float x1, float y1)
{
    outerScissorOn = glIsEnabled(GL_SCISSOR_TEST);
    if (outerScissorOn) glGetIntegerv(GL_SCISSOR_BOX, outerScissor);
    glDisable(GL_SCISSOR_TEST);
    if (emptyRect(r)) { endTrimmedQuad(); return false; }
    if (r.u0 <= 0.0f && r.v0 <= 0.0f && r.u1 >= 1.0f && r.v1 >= 1.0f) return true;
    GLfloat model[16], projection[16];
    GLint view[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, model);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, view);
    const float px[2] = {x0 + (x1 - x0) * r.u0, x0 + (x1 - x0) * r.u1};
    const float py[2] = {y0 + (y1 - y0) * r.v0, y0 + (y1 - y0) * r.v1};
    double left = 1e30, right = -1e30, bottom = 1e30, top = -1e30;
    for (float x : px)
        for (float y : py) {
            // eye = model x (x, y, 0, 1); clip = projection x eye (column-major matrices)
            double eye[4], clip[4];
            for (int i = 0; i < 4; ++i) eye[i] = double(model[i]) * x + double(model[4 + i]) * y + double(model[12 + i]);
            for (int i = 0; i < 4; ++i)
                clip[i] = double(projection[i]) * eye[0] + double(projection[4 + i]) * eye[1] +
                          double(projection[8 + i]) * eye[2] + double(projection[12 + i]) * eye[3];
            if (!(clip[3] > 1e-6)) return true; // reaches behind the eye: draw it whole
            const double wx = view[0] + (clip[0] / clip[3] + 1.0) * 0.5 * view[2];
            const double wy = view[1] + (clip[1] / clip[3] + 1.0) * 0.5 * view[3];
            left = std::min(left, wx);
            right = std::max(right, wx);
            bottom = std::min(bottom, wy);
            top = std::max(top, wy);
        }
    // Whole pixels around it, one more on each side, within the viewport.
    const double l = std::max(double(view[0]), std::floor(left) - 1.0);
    const double b = std::max(double(view[1]), std::floor(bottom) - 1.0);
    const double rt = std::min(double(view[0]) + view[2], std::ceil(right) + 1.0);
    const double tp = std::min(double(view[1]) + view[3], std::ceil(top) + 1.0);
    if (rt <= l || tp <= b) { endTrimmedQuad(); return false; }
    glScissor(GLint(l), GLint(b), GLsizei(rt - l), GLsizei(tp - b));
    glEnable(GL_SCISSOR_TEST);
    return true;
}

void endTrimmedQuad()
{
    if (outerScissorOn) {
        glScissor(outerScissor[0], outerScissor[1], outerScissor[2], outerScissor[3]);
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void measureTextureBounds(int slot)
{
    if (slot < 0 || slot >= textureSlotCount) return;
    for (TexRect& r : additiveBounds[slot]) r = TexRect{};
    multiplyBounds[slot] = TexRect{};
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return; // no image: whole quads
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    measureBoundsFromRgb(rgb.data(), width, height, additiveBounds[slot], &multiplyBounds[slot]);
}
