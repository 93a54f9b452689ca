// Pictures of the baker: a float RGB canvas, tileable noise, soft shapes, text set with the
// DejaVu fonts through FreeType, and JPEG encoding with libturbojpeg.
//
// Coordinates: pixel (0, 0) is the top-left corner; paint() hands out u, v in [0, 1) with v = 0
// at the top. Colours are 0..1 floats, clamped when encoded.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct Rgb {
    float r = 0, g = 0, b = 0;
};
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
Rgb mix(Rgb a, Rgb b, float t);
Rgb hex(unsigned rgb); // 0xRRGGBB

// A single-channel picture: text coverage, masks, soft shapes.
struct Mask {
    int w = 0, h = 0;
    std::vector<float> v;
    Mask() = default;
    Mask(int width, int height) : w(width), h(height), v(size_t(width) * size_t(height), 0.0f) {}
    float at(int x, int y) const { return v[size_t(y) * size_t(w) + size_t(x)]; }
    float& at(int x, int y) { return v[size_t(y) * size_t(w) + size_t(x)]; }
};

struct Canvas {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    Canvas(int width, int height, Rgb fill = {}) : w(width), h(height), px(size_t(width) * size_t(height), fill) {}
    Rgb& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
    Rgb at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// Sets every pixel from f(u, v, current colour).
void paint(Canvas& c, const std::function<Rgb(float u, float v, Rgb old)>& f);
// Blends colour into the canvas where the mask is, by coverage × opacity.
void blendMask(Canvas& c, const Mask& m, Rgb colour, float opacity = 1.0f);
// Adds colour × coverage.
void addMask(Canvas& c, const Mask& m, Rgb colour);

// Value noise that tiles with the given period (lattice cells across [0, 1)); fbm sums octaves.
float tileNoise(float u, float v, int period, int seed);
float fbm(float u, float v, int period, int octaves, int seed);
// The same with separate periods across and down, for streaky patterns.
float tileNoise2(float u, float v, int periodU, int periodV, int seed);
float fbm2(float u, float v, int periodU, int periodV, int octaves, int seed);
// Squeezes or stretches a mask to a new width (layer pictures are shown 4:3 from square).
Mask resizeWidth(const Mask& m, int newWidth);

// Text: coverage of the string in the font (a DejaVu file name), pixel height of the em, centred
// on (cx, cy). Returns the mask; width in pixels of the set text in *textWidth when given.
enum class Font { sans, sansBold, sansLight, serifItalic, serifBold };
Mask textMask(int w, int h, const std::string& text, Font font, int pixelSize, float cx, float cy,
              float* textWidth = nullptr);
// The widest pixel size, up to maxSize, at which text fits into maxWidth.
int fitTextSize(const std::string& text, Font font, int maxSize, float maxWidth);
Mask dilate(const Mask& m, int radius);
Mask blurMask(const Mask& m, int radius);
// A texture that tiles, low-passed (three box passes of the radius, wrapping round its edges) so
// that drawn smaller than its size with only its base level it does not shimmer.
Canvas lowPassTiled(const Canvas& c, int radius);
Mask maxMask(const Mask& a, const Mask& b);
// A soft disc (1 inside, falling to 0 over `soft` pixels at the edge), optional aspect stretch.
void softDisc(Mask& m, float cx, float cy, float radius, float soft, float aspectX = 1.0f);

bool fontsAvailable(std::string* missing);
std::vector<unsigned char> encodeJpeg(const Canvas& c, int quality = 92);
