/*
 * Renders the show's logo onto a rounded square with a vertical colour gradient and returns it as
 * PNG bytes. The pictures are baked first, the logo's colour and mask JPEGs are found by name and
 * decoded, and the box the mask covers is scaled to fit the icon. Each icon pixel then averages 16
 * bilinear samples of the logo, weighted by coverage, over the gradient. Colour and mask are read
 * at the same coordinates, so they must be equal in size. A step that fails ends the work with
 * false.
 */
#include "icon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <png.h>
#include <turbojpeg.h>

#include "bake.h"
#include "canvas.h"

namespace {

struct Rgba {
    float r, g, b, a;
};

// A decoded picture as floats 0..1, three channels.
struct Picture {
    int w = 0, h = 0;
    std::vector<float> rgb;
    const float* at(int x, int y) const { return &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3]; }
};

// Leaves out untouched unless the whole decode succeeds.
bool decodeJpeg(const std::vector<unsigned char>& jpeg, Picture& out)
{
    tjhandle tj = tjInitDecompress();
    if (!tj) return false;
    int w = 0, h = 0, subsampling = 0, colourspace = 0;
    // The size is checked before memory is taken for it: at most 4096 x 4096 x 3 bytes, about 50
    // MB.
    bool ok = tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &w, &h, &subsampling, &colourspace) == 0 &&
              w > 0 && h > 0 && w <= 4096 && h <= 4096;
    std::vector<unsigned char> bytes;
    if (ok) {
        bytes.resize(size_t(w) * size_t(h) * 3);
        ok = tjDecompress2(tj, jpeg.data(), jpeg.size(), bytes.data(), w, 0, h, TJPF_RGB, 0) == 0;
    }
    tjDestroy(tj);
    if (!ok) return false;
    out.w = w;
    out.h = h;
    out.rgb.resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) out.rgb[i] = float(bytes[i]) / 255.0f;
    return true;
}

// The pointer leads into the vector, so it holds only while the vector is not changed.
const Member* findMember(const std::vector<Member>& members, const char* name)
{
    for (const Member& m : members)
        if (m.name == name) return &m;
    return nullptr;
}

// The logo's colour and coverage (1 - mask) at a point of the picture, bilinear.
Rgba logoAt(const Picture& colour, const Picture& mask, float x, float y)
{
    // Clamping first keeps all four reads inside the picture and makes the cast to int round down.
    // On the last column x1 equals x0, and the weights still sum to 1.
    x = std::clamp(x, 0.0f, float(colour.w - 1));
    y = std::clamp(y, 0.0f, float(colour.h - 1));
    int x0 = int(x), y0 = int(y), x1 = std::min(x0 + 1, colour.w - 1), y1 = std::min(y0 + 1, colour.h - 1);
    float fx = x - float(x0), fy = y - float(y0);
    Rgba sum{0, 0, 0, 0};
    const int xs[2] = {x0, x1}, ys[2] = {y0, y1};
    const float wx[2] = {1 - fx, fx}, wy[2] = {1 - fy, fy};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            float weight = wx[i] * wy[j];
            const float* c = colour.at(xs[i], ys[j]);
            // One mask channel is enough: black means covered, white means bare.
            float cover = 1.0f - mask.at(xs[i], ys[j])[0];
            sum.r += c[0] * weight;
            sum.g += c[1] * weight;
            sum.b += c[2] * weight;
            sum.a += cover * weight;
        }
    return sum;
}

// Box around the pixels the logo covers (coverage over 2 %), in picture pixels.
bool coveredBox(const Picture& mask, int& left, int& top, int& right, int& bottom)
{
    // The box starts inside out, so a mask that covers nothing leaves right at -1 and fails the
    // final test. The edges are inclusive, so the width is right - left + 1.
    left = mask.w, top = mask.h, right = -1, bottom = -1;
    for (int y = 0; y < mask.h; ++y)
        for (int x = 0; x < mask.w; ++x)
            if (1.0f - mask.at(x, y)[0] > 0.02f) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return right >= left && bottom >= top;
}

// Coverage of the rounded square (corner radius r, all in icon pixels) at a pixel centre,
// anti-aliased over one pixel.
float roundedSquare(float x, float y, float size, float inset, float r)
{
    float half = size * 0.5f - inset;
    // Distance beyond the inner square on which the corner circles are centred. For size 100,
    // inset 3 and r 18 that square reaches 29 from the centre; the point (97, 50) has dx = 18,
    // lies exactly on the edge and gets 0.5.
    float dx = std::max(std::fabs(x - size * 0.5f) - (half - r), 0.0f);
    float dy = std::max(std::fabs(y - size * 0.5f) - (half - r), 0.0f);
    float outside = std::sqrt(dx * dx + dy * dy) - r;
    return std::clamp(0.5f - outside, 0.0f, 1.0f);
}

bool encodePng(const std::vector<unsigned char>& rgba, int size, std::vector<unsigned char>& png)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(size);
    image.height = png_uint_32(size);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t bytes = 0;
    // With no buffer this call only reports the size needed; the second call writes, and the
    // resize after it trims png to the bytes used.
    if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0, nullptr)) return false;
    png.resize(bytes);
    bool ok = png_image_write_to_memory(&image, png.data(), &bytes, 0, rgba.data(), 0, nullptr);
    png.resize(bytes);
    png_image_free(&image);
    return ok;
}

} // namespace

bool bakeIcon(int size, std::vector<unsigned char>& png)
{
    // Checked before the pictures are baked, so a bad size fails without that work.
    if (size < minIconSize || size > maxIconSize) {
        std::fprintf(stderr, "rovoza-bake: an icon is %d to %d pixels square\n", minIconSize, maxIconSize);
        return false;
    }
    std::vector<Member> pictures;
    if (!bakePictures(pictures)) return false;
    const Member* logoColour = findMember(pictures, "logo.jpg");
    const Member* logoMask = findMember(pictures, "logomask.jpg");
    Picture colour, mask;
    int left = 0, top = 0, right = 0, bottom = 0;
    // The order matters: pointers are tested before use, and the mask is searched only once it is
    // decoded.
    if (!logoColour || !logoMask || !decodeJpeg(logoColour->bytes, colour) || !decodeJpeg(logoMask->bytes, mask) ||
        colour.w != mask.w || colour.h != mask.h || !coveredBox(mask, left, top, right, bottom)) {
        std::fprintf(stderr, "rovoza-bake: the show's logo (logo.jpg, logomask.jpg) is missing or unreadable\n");
        return false;
    }
    // The logo is drawn squeezed to 3/4 width on a square picture the show stretches to 4:3.
    const float seenWidth = float(right - left + 1) * 4.0f / 3.0f, seenHeight = float(bottom - top + 1);
    const float fs = float(size), inset = fs * 0.03f;
    // The tighter limit wins. At size 100 the square is 94 wide, leaving 86.48 by 75.2 for the
    // logo; one seen as 400 x 200 is scaled by 0.2162 to 86.48 x 43.24.
    const float scale = std::min((fs - 2 * inset) * 0.92f / seenWidth, (fs - 2 * inset) * 0.8f / seenHeight);
    const float drawnWidth = seenWidth * scale, drawnHeight = seenHeight * scale;
    const float originX = (fs - drawnWidth) * 0.5f, originY = (fs - drawnHeight) * 0.5f;
    const Rgb skyTop = hex(0x6A2E5E), skyBottom = hex(0x2A1430);

    std::vector<unsigned char> rgba(size_t(size) * size_t(size) * 4);
    const int taps = 4; // 4 x 4 samples a pixel
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float backdrop = roundedSquare(float(x) + 0.5f, float(y) + 0.5f, fs, inset, fs * 0.18f);
            Rgb sky = mix(skyTop, skyBottom, (float(y) + 0.5f) / fs);
            Rgba logo{0, 0, 0, 0};
            for (int j = 0; j < taps; ++j)
                for (int i = 0; i < taps; ++i) {
                    float u = (float(x) + (float(i) + 0.5f) / taps - originX) / drawnWidth;
                    float v = (float(y) + (float(j) + 0.5f) / taps - originY) / drawnHeight;
                    // A skipped sample still counts among the 16, so the logo's border fades out
                    // instead of breaking off.
                    if (u < 0 || u > 1 || v < 0 || v > 1) continue;
                    Rgba s = logoAt(colour, mask, float(left) + u * float(right - left),
                                    float(top) + v * float(bottom - top));
                    // Weighting by coverage keeps the colour of bare picture pixels out of the
                    // logo's edges.
                    logo.r += s.r * s.a, logo.g += s.g * s.a, logo.b += s.b * s.a, logo.a += s.a;
                }
            const float n = float(taps * taps);
            float cover = logo.a / n;
            // Undoes that weighting. With 4 of 16 samples fully covered, cover is 0.25 and ink is
            // the mean of those four; the pixel becomes a quarter ink. The test avoids dividing by
            // zero.
            Rgb ink = cover > 0 ? Rgb{logo.r / logo.a, logo.g / logo.a, logo.b / logo.a} : Rgb{};
            Rgb c = mix(sky, ink, cover);
            // The larger value keeps logo pixels visible even where the backdrop's rounded corner
            // is transparent. The colour is stored without being multiplied by alpha, as PNG
            // expects.
            float alpha = std::max(backdrop, cover);
            unsigned char* p = &rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = (unsigned char)std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255);
            p[1] = (unsigned char)std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255);
            p[2] = (unsigned char)std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255);
            p[3] = (unsigned char)std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255);
        }
    if (!encodePng(rgba, size, png)) {
        std::fprintf(stderr, "rovoza-bake: cannot encode the icon as PNG\n");
        return false;
    }
    return true;
}
