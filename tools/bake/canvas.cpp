// Canvas, noise, text and JPEG encoding for the baker (see canvas.h).
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <turbojpeg.h>

#include "bake.h"

// t is not clamped: 0 gives a, 1 gives b, and a value outside that range extrapolates past them.
Rgb mix(Rgb a, Rgb b, float t) { return a * (1 - t) + b * t; }
Rgb hex(unsigned rgb)
{
    // 0x6A2E5E gives 106, 46 and 94, so about 0.416, 0.180 and 0.369; bits above the low 24 are
    // ignored.
    return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f};
}

void paint(Canvas& c, const std::function<Rgb(float, float, Rgb)>& f)
{
    // f is sampled at pixel centres: a canvas 4 wide gets u = 0.125, 0.375, 0.625 and 0.875. Calls
    // run row by row from the top, so a function that carries state, such as a random generator,
    // sees the same order on each run.
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            c.at(x, y) = f((float(x) + 0.5f) / float(c.w), (float(y) + 0.5f) / float(c.h), c.at(x, y));
}

// The loops follow the canvas and Mask::at checks no bounds, so the mask must be at least as high
// as the canvas and exactly as wide or wider; addMask has the same precondition.
void blendMask(Canvas& c, const Mask& m, Rgb colour, float opacity)
{
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // Only the coverage is clamped, not the opacity. Coverage 0.5 at opacity 0.5 moves the
            // pixel a quarter of the way to colour.
            float a = std::clamp(m.at(x, y), 0.0f, 1.0f) * opacity;
            if (a > 0) c.at(x, y) = mix(c.at(x, y), colour, a);
        }
}

// Nothing is clamped here, so glows may add up beyond 1 and later steps still see the full sum;
// encodeJpeg cuts it off.
void addMask(Canvas& c, const Mask& m, Rgb colour)
{
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) c.at(x, y) = c.at(x, y) + colour * m.at(x, y);
}

// ---------------------------------------------------------------------------------------------
// Noise

float bakeHash(int32_t a, int32_t b, int32_t c)
{
    // The casts to unsigned make the products wrap; signed overflow would be undefined. Negative
    // coordinates are therefore valid input.
    uint32_t h = uint32_t(a) * 0x8DA6B343u ^ uint32_t(b) * 0xD8163841u ^ uint32_t(c) * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // 24 bits fit a float exactly, so the result stays below 1; a full 32-bit value could round up
    // to 1.
    return float(h & 0xFFFFFFu) / float(0x1000000);
}

uint32_t BakeRandom::next()
{
    // A multiply-and-add generator whose low bits repeat after short cycles, so next() hands out
    // bits from 33 upwards and drops the rest.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(state >> 33);
}
float BakeRandom::uniform() { return float(next() & 0xFFFFFFu) / float(0x1000000); }
// Takes exactly one draw, even when lo equals hi, so later values do not depend on the bounds.
float BakeRandom::range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

float tileNoise(float u, float v, int period, int seed) { return tileNoise2(u, v, period, period, seed); }

float tileNoise2(float u, float v, int periodU, int periodV, int seed)
{
    // Both periods must be at least 1, because cell() takes remainders by them.
    float x = u * float(periodU), y = v * float(periodV);
    float fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    float tx = x - fx, ty = y - fy;
    // Smoothstep flattens the slope to zero at the lattice lines, which would otherwise show as
    // creases: 0.25 becomes 0.15625, 0.5 stays 0.5.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto cell = [&](int i, int j) {
        // The remainder keeps the sign in C++, hence the second one: with period 4, cell -1
        // becomes 3 and cell 4 becomes 0. The last column thus blends into the first, which is
        // what makes the noise tile.
        return bakeHash(((i % periodU) + periodU) % periodU, ((j % periodV) + periodV) % periodV, seed);
    };
    float a = cell(ix, iy), b = cell(ix + 1, iy), c = cell(ix, iy + 1), d = cell(ix + 1, iy + 1);
    return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
}

float fbm(float u, float v, int period, int octaves, int seed) { return fbm2(u, v, period, period, octaves, seed); }

float fbm2(float u, float v, int periodU, int periodV, int octaves, int seed)
{
    // norm brings the sum back to the range of one octave: three octaves weigh 0.5 + 0.25 + 0.125
    // = 0.875. With no octaves it would be 0/0, so at least one is needed.
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Doubling whole periods keeps each octave tiling, and the shifted seed gives each its own
        // lattice values.
        sum += amp * tileNoise2(u, v, periodU << o, periodV << o, seed + o * 101);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

// ---------------------------------------------------------------------------------------------
// Masks

Mask dilate(const Mask& m, int r)
{
    // A square window's maximum splits into a row pass and a column pass, costing two runs of 2r +
    // 1 reads instead of their product. With r = 1 a single pixel grows into a 3 x 3 block.
    Mask h(m.w, m.h), out(m.w, m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float best = 0;
            for (int k = std::max(0, x - r); k <= std::min(m.w - 1, x + r); ++k) best = std::max(best, m.at(k, y));
            h.at(x, y) = best;
        }
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float best = 0;
            for (int dy = -r; dy <= r; ++dy) {
                int yy = y + dy;
                if (yy < 0 || yy >= m.h) continue;
                best = std::max(best, h.at(x, yy));
            }
            out.at(x, y) = best;
        }
    return out;
}

Mask blurMask(const Mask& m, int r)
{
    // Three box passes come close to a Gaussian. Each pass goes from a to b along rows and back to
    // a along columns, so the result ends in a.
    Mask a = m, b(m.w, m.h);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) {
                float s = 0;
                int n = 0;
                for (int k = x - r; k <= x + r; ++k)
                    if (k >= 0 && k < m.w) { s += a.at(k, y); ++n; }
                // Dividing by the pixels actually inside the picture keeps an even mask even up to
                // its border. With r of 0 or more, n is at least 1.
                b.at(x, y) = s / float(n);
            }
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) {
                float s = 0;
                int n = 0;
                for (int k = y - r; k <= y + r; ++k)
                    if (k >= 0 && k < m.h) { s += b.at(x, k); ++n; }
                a.at(x, y) = s / float(n);
            }
    }
    return a;
}

Canvas lowPassTiled(const Canvas& c, int r)
{
    Canvas a = c, b = c;
    const float n = float(2 * r + 1);
    // Taps beyond an edge come from the opposite one: at width 8, k = -1 reads column 7. No tap is
    // dropped, so the divisor n is constant, unlike in blurMask.
    auto wrap = [](int k, int size) { return ((k % size) + size) % size; };
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                Rgb s{};
                for (int k = x - r; k <= x + r; ++k) s = s + a.at(wrap(k, c.w), y);
                b.at(x, y) = s * (1 / n);
            }
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                Rgb s{};
                for (int k = y - r; k <= y + r; ++k) s = s + b.at(x, wrap(k, c.h));
                a.at(x, y) = s * (1 / n);
            }
    }
    return a;
}

Mask resizeWidth(const Mask& m, int newWidth)
{
    Mask out(newWidth, m.h);
    // Source pixels per output pixel. From 4 to 3 it is 1.333: output 0 takes all of source 0 and
    // a third of source 1, divided by 1.333. When widening, pixels are repeated rather than
    // interpolated.
    float scale = float(m.w) / float(newWidth);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < newWidth; ++x) {
            // Box filter over the source pixels this output pixel covers.
            float x0 = float(x) * scale, x1 = x0 + scale, s = 0;
            // The test against m.w stops a rounded-up x1 from reading past the row's end.
            for (int k = int(x0); k < int(std::ceil(x1)) && k < m.w; ++k) {
                float cover = std::min(x1, float(k + 1)) - std::max(x0, float(k));
                s += m.at(k, y) * cover;
            }
            out.at(x, y) = s / scale;
        }
    return out;
}

Mask maxMask(const Mask& a, const Mask& b)
{
    // Values are paired by index, so both masks must have the same size. Taking the maximum keeps
    // overlaps from exceeding the stronger mask.
    Mask out = a;
    for (size_t i = 0; i < out.v.size(); ++i) out.v[i] = std::max(a.v[i], b.v[i]);
    return out;
}

void softDisc(Mask& m, float cx, float cy, float radius, float soft, float aspectX)
{
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            // Dividing dx makes an aspectX of 2 draw the disc twice as wide as it is high.
            float dx = (float(x) + 0.5f - cx) / aspectX, dy = float(y) + 0.5f - cy;
            float d = std::sqrt(dx * dx + dy * dy);
            // The edge is centred on the radius: with radius 10 and soft 4, coverage is 1 up to 8,
            // 0.5 at 10 and 0 from 12. soft must be above 0.
            float a = std::clamp((radius - d) / soft + 0.5f, 0.0f, 1.0f);
            m.at(x, y) = std::max(m.at(x, y), a);
        }
}

// ---------------------------------------------------------------------------------------------
// Text

static const char* fontFile(Font f)
{
    switch (f) {
    case Font::sans: return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    case Font::sansBold: return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    case Font::sansLight: return "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf";
    case Font::serifItalic: return "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf";
    case Font::serifBold: return "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
    }
    return "";
}

bool fontsAvailable(std::string* missing)
{
    // The fonts are listed by hand, so a new Font value has to be added here as well as in
    // fontFile. The first one that cannot be opened is reported.
    for (Font f : {Font::sans, Font::sansBold, Font::sansLight, Font::serifItalic, Font::serifBold}) {
        FILE* file = std::fopen(fontFile(f), "rb");
        if (!file) {
            if (missing) *missing = fontFile(f);
            return false;
        }
        std::fclose(file);
    }
    return true;
}

namespace {
// Owns a FreeType library and one face for a scope. The constructor cannot report failure, so
// users must test face for null before using it.
struct FontFace {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    FontFace(Font f, int pixelSize)
    {
        if (FT_Init_FreeType(&lib)) return;
        if (FT_New_Face(lib, fontFile(f), 0, &face)) {
            face = nullptr;
            return;
        }
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    }
    ~FontFace()
    {
        // The face goes first: closing the library also frees its faces and would leave this
        // pointer dangling.
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
    // A copy would release both handles twice.
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
};

// Walks the UTF-8 string's code points (the texts here are ASCII plus a few symbols).
std::vector<unsigned> codePoints(const std::string& s)
{
    std::vector<unsigned> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned cp = c;
        int extra = 0;
        // The lead byte tells how many bytes follow, each adding 6 bits: C3 A9 gives 3, then 3 *
        // 64 + 41 = 233, which is U+00E9. A sequence cut off by the string's end yields what was
        // read so far.
        if (c >= 0xF0) { cp = c & 7; extra = 3; }
        else if (c >= 0xE0) { cp = c & 15; extra = 2; }
        else if (c >= 0xC0) { cp = c & 31; extra = 1; }
        ++i;
        for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 63);
        out.push_back(cp);
    }
    return out;
}

// Steps the pen exactly as textMask does; the two loops must stay alike or text is set off centre.
// FreeType counts in 1/64 pixel, so an advance of 672 is 10.5 pixels.
float setWidth(FontFace& ff, const std::vector<unsigned>& cps)
{
    float pen = 0;
    FT_UInt prev = 0;
    for (unsigned cp : cps) {
        FT_UInt gi = FT_Get_Char_Index(ff.face, cp);
        if (prev && gi) {
            FT_Vector k;
            FT_Get_Kerning(ff.face, prev, gi, FT_KERNING_DEFAULT, &k);
            pen += float(k.x) / 64.0f;
        }
        if (FT_Load_Glyph(ff.face, gi, FT_LOAD_DEFAULT)) continue;
        pen += float(ff.face->glyph->advance.x) / 64.0f;
        prev = gi;
    }
    return pen;
}
} // namespace

int fitTextSize(const std::string& text, Font font, int maxSize, float maxWidth)
{
    std::vector<unsigned> cps = codePoints(text);
    // Tries every second size, opening the face anew: from 21 it goes 21, 19 and so on to 9. The
    // floor of 8 is returned unmeasured, so text may still be wider than maxWidth there.
    for (int size = maxSize; size > 8; size -= 2) {
        FontFace ff(font, size);
        if (!ff.face) return size;
        if (setWidth(ff, cps) <= maxWidth) return size;
    }
    return 8;
}

Mask textMask(int w, int h, const std::string& text, Font font, int pixelSize, float cx, float cy,
              float* textWidth)
{
    Mask m(w, h);
    FontFace ff(font, pixelSize);
    // Without a font the mask is blank and *textWidth keeps its old value.
    if (!ff.face) return m;
    std::vector<unsigned> cps = codePoints(text);
    float width = setWidth(ff, cps);
    if (textWidth) *textWidth = width;
    // Vertical centre: the middle between ascender and descender of the size.
    float asc = float(ff.face->size->metrics.ascender) / 64.0f;
    // FreeType's descender is negative below the baseline: with 19 and -5 around cy = 50, the
    // baseline is 57 and the text spans 38 to 62.
    float desc = float(ff.face->size->metrics.descender) / 64.0f;
    float baseline = cy + (asc + desc) / 2.0f;
    float pen = cx - width / 2.0f;
    FT_UInt prev = 0;
    for (unsigned cp : cps) {
        FT_UInt gi = FT_Get_Char_Index(ff.face, cp);
        if (prev && gi) {
            FT_Vector k;
            FT_Get_Kerning(ff.face, prev, gi, FT_KERNING_DEFAULT, &k);
            pen += float(k.x) / 64.0f;
        }
        if (FT_Load_Glyph(ff.face, gi, FT_LOAD_RENDER)) continue;
        FT_GlyphSlot g = ff.face->glyph;
        // The pen stays fractional and is rounded only for placing, so rounding errors do not pile
        // up along the string.
        int x0 = int(std::lround(pen)) + g->bitmap_left;
        int y0 = int(std::lround(baseline)) - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                int x = x0 + int(col), y = y0 + int(row);
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                // pitch is the byte distance between rows and can exceed the width.
                float a = float(g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col]) / 255.0f;
                // Neighbouring glyph boxes may overlap after kerning; the maximum keeps one
                // glyph's empty pixels from erasing the other.
                m.at(x, y) = std::max(m.at(x, y), a);
            }
        pen += float(g->advance.x) / 64.0f;
        prev = gi;
    }
    return m;
}

// ---------------------------------------------------------------------------------------------
// JPEG

std::vector<unsigned char> encodeJpeg(const Canvas& c, int quality)
{
    std::vector<unsigned char> rgb(size_t(c.w) * size_t(c.h) * 3);
    for (size_t i = 0; i < c.px.size(); ++i) {
        Rgb p = c.px[i];
        // Clamping comes before the cast, as a value above 255 would not fit the byte. Rounding
        // sends 0.5 to 128.
        rgb[i * 3 + 0] = static_cast<unsigned char>(std::lround(std::clamp(p.r, 0.0f, 1.0f) * 255.0f));
        rgb[i * 3 + 1] = static_cast<unsigned char>(std::lround(std::clamp(p.g, 0.0f, 1.0f) * 255.0f));
        rgb[i * 3 + 2] = static_cast<unsigned char>(std::lround(std::clamp(p.b, 0.0f, 1.0f) * 255.0f));
    }
    std::vector<unsigned char> out;
    tjhandle tj = tjInitCompress();
    if (!tj) return out;
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // The null buffer lets the library allocate the output, which is why tjFree releases it. Pitch
    // 0 means tightly packed rows, and 4:4:4 keeps colour at full resolution. On failure the
    // returned vector is empty.
    if (tjCompress2(tj, rgb.data(), c.w, 0, c.h, TJPF_RGB, &jpeg, &size, TJSAMP_444, quality,
                    TJFLAG_ACCURATEDCT) == 0)
        out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}
