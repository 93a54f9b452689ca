// Every picture of the show: the scene textures, the 23 fixed pictures and the timing script's
// text pictures. Light tones of a misty orchard: off-white mist, pale greens, amber and peach
// glows, bottle green and plum for contrast.
//
// Pictures shown over the whole screen (layers) are square textures stretched to 4:3, so shapes
// and text on them are drawn squeezed to 3/4 width. Pictures of the timing script are whole
// 256-pixel tiles shown as squares, so they are drawn as they are seen.
#include "bake.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "canvas.h"

static constexpr float pi = 3.14159265358979f;

namespace {

const Rgb cream = hex(0xFFF4DE), mist = hex(0xF2F4EE), paleGreen = hex(0xCFE3C0), sage = hex(0x8FB08A),
          bottle = hex(0x1E4A34), plum = hex(0x4A1F45), amber = hex(0xF0A848), peach = hex(0xF6C2A0),
          rose = hex(0xE59AA8), lilac = hex(0xB9A6D2), black = hex(0x000000), white = hex(0xFFFFFF);

using Pictures = std::vector<Member>;

void add(Pictures& out, const char* name, const Canvas& c, int quality = 92)
{
    out.push_back({name, encodeJpeg(c, quality)});
}

float smooth(float e0, float e1, float x)
{
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// ---------------------------------------------------------------------------------------------
// Scene textures (256 × 256, tileable where the scenes scroll them)

Canvas leaves()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        float n = fbm(u, v, 4, 5, 11);
        float cells = fbm(u, v, 16, 3, 12);
        float leaf = smooth(0.5f, 0.7f, cells * 0.7f + n * 0.5f);
        Rgb base = mix(hex(0x4E7A44), hex(0x9CC27E), n);
        return mix(base, hex(0xD8E8B8), leaf * 0.7f);
    });
    return c;
}

Canvas bark()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        float streak = fbm2(u, v, 16, 2, 4, 21);
        float knots = tileNoise(u, v, 6, 22);
        float ridge = 0.5f + 0.5f * std::sin((u * 24 + streak * 3) * pi);
        Rgb base = mix(hex(0x5C3B28), hex(0xB08050), ridge * 0.6f + streak * 0.4f);
        return mix(base, amber, smooth(0.75f, 0.95f, knots) * 0.5f);
    });
    return c;
}

Canvas tunnelTexture()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        // u runs along the tunnel: rings of amber and green with mottled light between them.
        float n = fbm(u, v, 4, 4, 31);
        float ring = 0.5f + 0.5f * std::cos(u * 2 * pi * 2);
        Rgb a = mix(hex(0x2F5A40), hex(0x86A872), n), b = mix(hex(0x9A5A28), amber, n);
        return mix(a, b, smooth(0.55f, 0.9f, ring)) * (0.75f + 0.25f * std::sin(v * 2 * pi * 6));
    });
    return c;
}

Canvas gradientTexture(Rgb a, Rgb b, int seed)
{
    Canvas c(256, 256);
    paint(c, [&](float u, float v, Rgb) {
        float n = fbm(u, v, 4, 3, seed);
        return mix(a, b, 0.5f + 0.5f * std::sin(u * 2 * pi) * 0.6f + (n - 0.5f) * 0.6f);
    });
    return c;
}

Canvas shell()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        float n = fbm(u, v, 4, 4, 41);
        float t = 0.5f + 0.5f * std::sin((u * 3 + v * 2 + n * 1.5f) * 2 * pi);
        Rgb a = mix(peach, rose, n), b = mix(paleGreen, lilac, n);
        return mix(a, b, t);
    });
    return c;
}

Canvas sky()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        float n = fbm(u, v, 3, 5, 51);
        Rgb dusk = mix(hex(0x4C5A8C), hex(0x8E86B8), n);
        return mix(dusk, hex(0xE8D8E0), smooth(0.55f, 0.85f, n) * 0.7f);
    });
    return c;
}

Canvas blossom()
{
    Canvas c(256, 256, hex(0xF3D6DC));
    paint(c, [](float u, float v, Rgb) {
        float n = fbm(u, v, 8, 3, 61);
        float petals = 0.5f + 0.5f * std::cos(std::atan2(std::sin(v * 2 * pi * 4), std::sin(u * 2 * pi * 4)) * 5);
        float centre = tileNoise(u, v, 16, 62);
        Rgb base = mix(hex(0xE9A2B4), hex(0xFFF0F4), petals * 0.6f + n * 0.4f);
        return mix(base, amber, smooth(0.8f, 0.95f, centre));
    });
    return c;
}

Canvas orchard()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        // Rows of trunks across u, crowns and mist across v (the tube's round).
        float n = fbm(u, v, 4, 4, 71);
        float trunk = smooth(0.82f, 0.95f, 0.5f + 0.5f * std::cos(u * 2 * pi * 4 + n * 2));
        float crown = smooth(0.4f, 0.8f, fbm(u, v, 8, 3, 72));
        Rgb air = mix(hex(0xE6EFE0), hex(0xFFF1DC), 0.5f + 0.5f * std::sin(v * 2 * pi));
        Rgb leaf = mix(hex(0x6E9A5E), hex(0xB8D69A), n);
        Rgb col = mix(air, leaf, crown * 0.75f);
        return mix(col, hex(0x5A4030), trunk * 0.7f);
    });
    return c;
}

Canvas ribbon()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        float s = 0.5f + 0.5f * std::sin((u * 8 + v) * 2 * pi);
        return mix(amber, cream, s) * (0.8f + 0.2f * fbm(u, v, 4, 3, 81));
    });
    return c;
}

Canvas pearl()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        float n = fbm(u, v, 4, 5, 91);
        return mix(mix(hex(0x6A4A68), hex(0xC8A8B8), n), paleGreen, smooth(0.6f, 0.9f, n) * 0.5f);
    });
    return c;
}

// A sphere-map: the light of a soft sky reflected by a ball.
Canvas sheen()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        float x = u * 2 - 1, y = v * 2 - 1, r = std::sqrt(x * x + y * y);
        float spot = std::exp(-((x + 0.35f) * (x + 0.35f) + (y + 0.4f) * (y + 0.4f)) * 9);
        Rgb s = mix(hex(0x303848), hex(0x8090A8), std::clamp(1 - r, 0.0f, 1.0f));
        return s * 0.5f + cream * (spot * 0.8f);
    });
    return c;
}

Canvas mistTexture()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        float n = fbm(u, v, 3, 5, 101);
        return mix(hex(0x7A86A6), hex(0xD8D0E0), smooth(0.3f, 0.75f, n));
    });
    return c;
}

Canvas planet()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        float n = fbm(u, v, 4, 4, 111);
        float band = 0.5f + 0.5f * std::sin((v * 7 + n * 0.8f) * 2 * pi);
        return mix(bottle, mix(sage, amber, n), band);
    });
    return c;
}

Canvas moon()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        float n = fbm(u, v, 8, 4, 121);
        float crater = smooth(0.7f, 0.85f, tileNoise(u, v, 12, 122));
        return mix(mix(hex(0xC8C0B0), cream, n), hex(0x8A8478), crater * 0.6f);
    });
    return c;
}

Canvas halo()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        float n = fbm(u, v, 4, 4, 131);
        return mix(hex(0x201008), peach, n) * 0.45f;
    });
    return c;
}

Canvas streaks(Rgb a, Rgb b, int seed)
{
    Canvas c(256, 256);
    paint(c, [&](float u, float v, Rgb) {
        float n = fbm2(u, v, 2, 16, 4, seed);
        return mix(a, b, smooth(0.35f, 0.75f, n));
    });
    return c;
}

Canvas glass()
{
    Canvas c(256, 256);
    const Rgb panes[] = {plum, amber, bottle, rose, hex(0x6A8FB8), paleGreen, peach};
    paint(c, [&](float u, float v, Rgb) {
        float x = u * 2 - 1, y = v * 2 - 1, r = std::sqrt(x * x + y * y);
        float a = std::atan2(y, x) / (2 * pi) + 0.5f;
        int sector = int(a * 7) % 7, ringIndex = r < 0.45f ? 0 : 1;
        Rgb p = panes[(sector + ringIndex * 3) % 7];
        float lead = std::max(smooth(0.9f, 0.99f, std::fabs(std::fmod(a * 7, 1.0f) - 0.5f) * 2),
                              smooth(0.02f, 0.0f, std::fabs(r - 0.45f)));
        return mix(mix(p, white, 0.25f), hex(0x201818), lead);
    });
    return c;
}

Canvas column()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        float vine = 0.5f + 0.5f * std::sin((u + v) * 2 * pi * 2);
        float n = fbm(u, v, 4, 3, 141);
        return mix(mix(cream, hex(0xC8B89A), n), sage, smooth(0.7f, 0.9f, vine));
    });
    return c;
}

// ---------------------------------------------------------------------------------------------
// Glows (additive sprites and the star field): soft light on black, black at the border.

Canvas glow(Rgb colour, float tightness, float rays)
{
    Canvas c(128, 128);
    paint(c, [&](float u, float v, Rgb) {
        float x = u * 2 - 1, y = v * 2 - 1, r2 = x * x + y * y;
        float edge = std::clamp(1 - r2, 0.0f, 1.0f);
        float core = std::exp(-r2 * tightness);
        float ray = rays * (std::exp(-x * x * 400) + std::exp(-y * y * 400)) * std::exp(-r2 * 3);
        return colour * ((core + ray) * edge * edge);
    });
    return c;
}

// ---------------------------------------------------------------------------------------------
// Full-screen layers (512 × 512 shown at 4:3)

constexpr int layerSize = 512;
constexpr float layerAspect = 0.75f; // texture x per screen x

// Text for a layer: set at screen proportions, then squeezed to the square texture.
Mask layerText(const std::string& text, Font font, int size, float cx, float cy)
{
    int wide = int(float(layerSize) / layerAspect);
    Mask m = textMask(wide, layerSize, text, font, size, cx / layerAspect, cy);
    return resizeWidth(m, layerSize);
}

// Misty orchard hills: sky, three rows of round-crowned trees fading into the mist.
Canvas orchardLandscape(int seed, Rgb skyTop, Rgb skyLow, Rgb hills)
{
    Canvas c(layerSize, layerSize);
    paint(c, [&](float, float v, Rgb) { return mix(skyTop, skyLow, smooth(0.0f, 0.7f, v)); });
    for (int row = 0; row < 3; ++row) {
        float depth = float(row) / 2.0f; // 0 far, 1 near
        float base = 0.55f + 0.13f * float(row);
        Rgb tone = mix(mix(skyLow, hills, 0.35f), hills * 0.75f, depth);
        Mask land(layerSize, layerSize);
        for (int x = 0; x < layerSize; ++x) {
            float u = float(x) / layerSize;
            float h = base - 0.04f * std::sin(u * 5 + float(row + seed)) - 0.03f * fbm(u, 0.3f * float(row), 4, 3, seed + row);
            for (int y = int(h * layerSize); y < layerSize; ++y) land.at(x, y) = 1;
        }
        int trees = 9 + row * 4;
        for (int t = 0; t < trees; ++t) {
            float u = (float(t) + 0.5f + 0.4f * (bakeHash(seed, row, t) - 0.5f)) / float(trees);
            float h = base - 0.04f * std::sin(u * 5 + float(row + seed));
            float crown = (0.025f + 0.02f * depth) * layerSize;
            float cx = u * layerSize, cy = h * layerSize - crown * 1.1f;
            softDisc(land, cx, cy, crown, 2.0f, layerAspect);
            for (int y = int(cy); y < int(h * layerSize) + 2 && y < layerSize; ++y)
                for (int x = int(cx - crown * 0.08f); x <= int(cx + crown * 0.08f); ++x)
                    if (x >= 0 && x < layerSize) land.at(x, y) = 1;
        }
        blendMask(c, land, tone);
        // Mist settles in front of each row.
        paint(c, [&](float, float v, Rgb old) {
            return mix(old, mist, 0.35f * smooth(base + 0.1f, base - 0.05f, v) * (1 - depth * 0.5f));
        });
    }
    return c;
}

// A branch reaching in from (x0, y0) towards (x1, y1), with leaves and a few fruits; drawn into
// the coverage masks of the leaves/twigs and of the fruit.
void branch(Mask& wood, Mask& fruit, float x0, float y0, float x1, float y1, int seed)
{
    BakeRandom rnd(static_cast<uint64_t>(seed));
    const int steps = 60;
    for (int i = 0; i <= steps; ++i) {
        float t = float(i) / steps;
        float bend = 0.08f * std::sin(t * pi) * layerSize;
        float x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t + bend;
        softDisc(wood, x, y, 5.0f * (1.2f - t), 1.5f, layerAspect);
        if (i % 4 == 2) {
            for (int side = -1; side <= 1; side += 2) {
                float lx = x + float(side) * rnd.range(10, 22), ly = y + rnd.range(6, 18);
                softDisc(wood, lx, ly, rnd.range(6, 10), 2.0f, layerAspect * 0.6f);
            }
        }
        if (i % 15 == 9) softDisc(fruit, x + rnd.range(-6, 6), y + rnd.range(16, 24), rnd.range(8, 11), 2.0f, layerAspect);
    }
}

// A foreground picture and its mask: the foreground is black where the scene shows, the mask
// black where the foreground goes (it multiplies), white elsewhere.
struct Cutout {
    Canvas fg{layerSize, layerSize};
    Mask cover{layerSize, layerSize};
    void put(const Mask& m, Rgb colour)
    {
        blendMask(fg, m, colour);
        cover = maxMask(cover, m);
    }
    Canvas mask() const
    {
        Canvas c(layerSize, layerSize);
        for (size_t i = 0; i < c.px.size(); ++i) c.px[i] = white * (1 - std::clamp(cover.v[i], 0.0f, 1.0f));
        return c;
    }
};

void outlinedText(Cutout& cut, const Mask& text, Rgb fill, Rgb edge, int edgeWidth)
{
    cut.put(dilate(text, edgeWidth), edge);
    cut.put(text, fill);
}

Cutout branchFrame(int seed, const char* caption)
{
    Cutout cut;
    Mask wood(layerSize, layerSize), fruit(layerSize, layerSize);
    branch(wood, fruit, -10, 20, 300, 60, seed);
    branch(wood, fruit, 530, 30, 330, 90, seed + 1);
    branch(wood, fruit, -10, 500, 200, 440, seed + 2);
    cut.put(wood, bottle);
    cut.put(fruit, amber);
    if (caption) outlinedText(cut, layerText(caption, Font::serifItalic, 30, 400, 478), cream, plum, 3);
    return cut;
}

Canvas tossi()
{
    Canvas c(layerSize, layerSize);
    paint(c, [](float u, float v, Rgb) {
        float n = fbm(u, v, 3, 4, 151);
        return mix(mix(hex(0x3E2446), hex(0x8A4A62), v), peach * 0.8f, smooth(0.5f, 1.0f, v) * 0.7f) * (0.85f + 0.3f * n);
    });
    Mask bokeh(layerSize, layerSize);
    BakeRandom rnd(152);
    for (int i = 0; i < 28; ++i) softDisc(bokeh, rnd.range(0, 512), rnd.range(0, 512), rnd.range(8, 36), 6, layerAspect);
    blendMask(c, bokeh, peach, 0.25f);
    return c;
}

Canvas marble(Rgb a, Rgb b, int seed)
{
    Canvas c(256, 256);
    paint(c, [&](float u, float v, Rgb) {
        float n = fbm(u, v, 4, 5, seed);
        float s = 0.5f + 0.5f * std::sin((u * 6 + n * 5) * pi);
        return mix(a, b, s);
    });
    return c;
}

Cutout logoCutout()
{
    Cutout cut;
    Mask word = layerText("rovoza", Font::sansBold, 120, 256, 200);
    Mask halo = blurMask(dilate(word, 10), 10);
    for (size_t i = 0; i < halo.v.size(); ++i) halo.v[i] *= 0.55f;
    cut.put(halo, amber * 0.9f);
    outlinedText(cut, word, cream, plum, 4);
    return cut;
}

Canvas poOne()
{
    Canvas c(layerSize, layerSize);
    paint(c, [](float u, float v, Rgb) {
        float x = (u - 0.5f) * 1.33f, y = v - 0.5f, r = std::sqrt(x * x + y * y);
        float n = fbm(u, v, 4, 4, 161);
        return mix(white, mix(paleGreen, hex(0xE8D0B0), n), smooth(0.25f, 0.75f, r));
    });
    return c;
}

Cutout orbitCutout(const char* caption)
{
    Cutout cut;
    Mask rings(layerSize, layerSize);
    for (int y = 0; y < layerSize; ++y)
        for (int x = 0; x < layerSize; ++x) {
            float dx = (float(x) - 40) / layerAspect, dy = float(y) - 470;
            float r = std::sqrt(dx * dx + dy * dy);
            for (float ring : {90.0f, 140.0f, 190.0f})
                rings.at(x, y) = std::max(rings.at(x, y), std::clamp(1.5f - std::fabs(r - ring), 0.0f, 1.0f));
        }
    cut.put(dilate(rings, 1), plum);
    cut.put(rings, cream);
    Mask dots(layerSize, layerSize);
    softDisc(dots, 40 + 90 * layerAspect * 0.7f, 470 - 90 * 0.71f, 9, 2, layerAspect);
    softDisc(dots, 40 + 140 * layerAspect * 0.94f, 470 - 140 * 0.34f, 7, 2, layerAspect);
    softDisc(dots, 40 + 190 * layerAspect * 0.5f, 470 - 190 * 0.87f, 11, 2, layerAspect);
    cut.put(dilate(dots, 2), plum);
    cut.put(dots, amber);
    outlinedText(cut, layerText(caption, Font::serifItalic, 30, 400, 478), cream, plum, 3);
    return cut;
}

Cutout hillCutout(const char* caption)
{
    Cutout cut;
    Mask land(layerSize, layerSize);
    for (int x = 0; x < layerSize; ++x) {
        float u = float(x) / layerSize;
        float h = 0.86f - 0.03f * std::sin(u * 7) - 0.02f * fbm(u, 0.5f, 4, 3, 171);
        for (int y = int(h * layerSize); y < layerSize; ++y) land.at(x, y) = 1;
    }
    for (int t = 0; t < 11; ++t) {
        float u = (float(t) + 0.5f) / 11.0f, h = 0.86f - 0.03f * std::sin(u * 7);
        float cx = u * layerSize, cy = h * layerSize - 22;
        softDisc(land, cx, cy, 18 + 6 * bakeHash(t, 172), 2, layerAspect);
        for (int y = int(cy); y < int(h * layerSize) + 2; ++y)
            for (int x = int(cx) - 2; x <= int(cx) + 2; ++x) land.at(x, y) = 1;
    }
    cut.put(land, plum);
    outlinedText(cut, layerText(caption, Font::serifItalic, 30, 256, 40), plum, cream, 2);
    return cut;
}

Canvas closingPicture()
{
    Canvas c(layerSize, layerSize, white);
    paint(c, [](float u, float v, Rgb) {
        float x = (u - 0.5f) * 1.33f, y = v - 0.45f;
        return mix(white, hex(0xF4EEDF), smooth(0.2f, 0.8f, std::sqrt(x * x + y * y)));
    });
    Mask crown(layerSize, layerSize), trunk(layerSize, layerSize);
    softDisc(crown, 256, 130, 52, 2, layerAspect);
    softDisc(crown, 226, 150, 34, 2, layerAspect);
    softDisc(crown, 286, 150, 34, 2, layerAspect);
    for (int y = 160; y < 215; ++y)
        for (int x = 252; x <= 260; ++x) trunk.at(x, y) = 1;
    blendMask(c, trunk, hex(0x6A4630));
    blendMask(c, crown, sage);
    Mask apples(layerSize, layerSize);
    softDisc(apples, 240, 120, 6, 1.5f, layerAspect);
    softDisc(apples, 272, 140, 6, 1.5f, layerAspect);
    softDisc(apples, 250, 160, 6, 1.5f, layerAspect);
    blendMask(c, apples, hex(0xD0603A));
    blendMask(c, layerText("rovoza", Font::sansBold, 96, 256, 285), plum);
    blendMask(c, layerText("thanks for watching", Font::serifItalic, 34, 256, 370), bottle);
    blendMask(c, layerText("the rovoza crew", Font::sansLight, 26, 256, 440), plum);
    return c;
}

// ---------------------------------------------------------------------------------------------
// Text pictures of the timing script (whole 256-pixel tiles, shown as squares)

// Light text on black with a soft glow, for `add` pictures.
Canvas glowText(int w, const std::string& text, Font font, Rgb colour)
{
    Canvas c(w, 256);
    int size = fitTextSize(text, font, 150, float(w) * 0.88f);
    Mask m = textMask(w, 256, text, font, size, float(w) / 2, 128);
    Mask soft = blurMask(dilate(m, 3), 8);
    addMask(c, soft, amber * 0.45f);
    blendMask(c, m, colour);
    return c;
}

// Dark text on white, for `multiply` pictures.
Canvas inkText(int w, const std::string& text, Font font, Rgb colour)
{
    Canvas c(w, 256, white);
    int size = fitTextSize(text, font, 140, float(w) * 0.9f);
    Mask m = textMask(w, 256, text, font, size, float(w) / 2, 128);
    blendMask(c, blurMask(m, 3), mix(colour, white, 0.6f), 0.5f);
    blendMask(c, m, colour);
    return c;
}

// A text/mask pair for `masked` pictures: cream letters in a plum edge, legible on any scene.
void maskedText(Pictures& out, const char* name, const char* maskName, int w, const std::string& text,
                Font font, int maxSize)
{
    Canvas fg(w, 256), mask(w, 256, white);
    // A '|' splits the text into two lines.
    size_t bar = text.find('|');
    Mask m;
    int size;
    if (bar == std::string::npos) {
        size = fitTextSize(text, font, maxSize, float(w) * 0.88f);
        m = textMask(w, 256, text, font, size, float(w) / 2, 128);
    } else {
        std::string a = text.substr(0, bar), b = text.substr(bar + 1);
        size = std::min({fitTextSize(a, font, maxSize, float(w) * 0.88f), fitTextSize(b, font, maxSize, float(w) * 0.88f), 84});
        m = maxMask(textMask(w, 256, a, font, size, float(w) / 2, 78), textMask(w, 256, b, font, size, float(w) / 2, 178));
    }
    Mask edge = dilate(m, std::max(3, size / 14));
    blendMask(fg, edge, plum);
    blendMask(fg, m, cream);
    blendMask(mask, edge, black);
    add(out, name, fg);
    add(out, maskName, mask);
}

Canvas creditsCard()
{
    Canvas c(512, 256, cream);
    paint(c, [](float u, float v, Rgb old) {
        float n = fbm(u, v, 8, 3, 181);
        float border = std::min(std::min(u * 2, (1 - u) * 2), std::min(v, 1 - v));
        return mix(old * (0.94f + 0.06f * n), plum, smooth(0.045f, 0.03f, border));
    });
    blendMask(c, textMask(512, 256, "code · music · graphics", Font::serifItalic, 34, 256, 92), bottle);
    blendMask(c, textMask(512, 256, "the rovoza crew", Font::sansBold, 48, 256, 158), plum);
    return c;
}

Canvas emblem()
{
    Canvas c(256, 256, white);
    Mask m(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            float dx = float(x) - 127.5f, dy = float(y) - 127.5f;
            float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
            float ring = std::clamp(3.0f - std::fabs(r - 100), 0.0f, 1.0f);
            float petals = std::clamp(2.0f - std::fabs(r - (55 + 25 * std::cos(a * 6))), 0.0f, 1.0f);
            m.at(x, y) = std::max(ring, petals);
        }
    for (int k = 0; k < 12; ++k) {
        float a = float(k) / 12 * 2 * pi;
        softDisc(m, 127.5f + 112 * std::cos(a), 127.5f + 112 * std::sin(a), 5, 1.5f);
    }
    blendMask(c, m, plum);
    return c;
}

void timingPictures(Pictures& out)
{
    maskedText(out, "misty.jpg", "mistymask.jpg", 1024, "misty orchards", Font::sansLight, 150);
    add(out, "canopy.jpg", inkText(1024, "under the canopy", Font::serifItalic, bottle));
    add(out, "press.jpg", inkText(1024, "the cider press", Font::serifItalic, plum));
    add(out, "bloom.jpg", glowText(512, "in bloom", Font::serifItalic, cream));
    add(out, "credits.jpg", creditsCard());
    add(out, "emblem.jpg", emblem());
    add(out, "faster.jpg", inkText(512, "faster", Font::sansBold, plum));
    add(out, "tails.jpg", inkText(1024, "tails of light", Font::serifItalic, bottle));
    maskedText(out, "greet.jpg", "greetmask.jpg", 512, "greetings to", Font::serifItalic, 90);
    maskedText(out, "greet1.jpg", "greet1mask.jpg", 1024, "all demo makers", Font::sansBold, 110);
    maskedText(out, "greet2.jpg", "greet2mask.jpg", 1024, "everyone who still|writes their own tools",
               Font::sans, 90);
    maskedText(out, "greet3.jpg", "greet3mask.jpg", 1024, "every party, big and small", Font::sans, 100);
    maskedText(out, "greet4.jpg", "greet4mask.jpg", 1024, "the keepers of old machines", Font::sans, 100);
    maskedText(out, "greet5.jpg", "greet5mask.jpg", 1024, "and you, for watching", Font::serifItalic, 110);
}

} // namespace

bool bakePictures(std::vector<Member>& out)
{
    std::string missing;
    if (!fontsAvailable(&missing)) {
        std::fprintf(stderr, "rovoza-bake: font %s is missing (Debian package fonts-dejavu-core)\n", missing.c_str());
        return false;
    }
    // Scene textures, named by the scenes' materials.
    add(out, "leaves.jpg", leaves());
    add(out, "bark.jpg", bark());
    add(out, "tunnel.jpg", tunnelTexture());
    add(out, "ring.jpg", gradientTexture(amber, plum, 191));
    add(out, "shell.jpg", shell());
    add(out, "sky.jpg", sky());
    add(out, "blossom.jpg", blossom());
    add(out, "orchard.jpg", orchard());
    add(out, "ribbon.jpg", ribbon());
    add(out, "pearl.jpg", pearl());
    add(out, "sheen.jpg", sheen());
    add(out, "mist.jpg", mistTexture());
    add(out, "planet.jpg", planet());
    add(out, "moon.jpg", moon());
    add(out, "halo.jpg", halo());
    add(out, "comet.jpg", streaks(hex(0x8A5A3A), cream, 201));
    add(out, "trail.jpg", streaks(hex(0x301810), amber, 202));
    add(out, "glass.jpg", glass());
    add(out, "column.jpg", column());

    // The fixed pictures.
    add(out, "licht.jpg", glow(hex(0xFFE8C8), 7.0f, 0.0f));
    add(out, "licht3.jpg", glow(hex(0xFFC8B0), 5.0f, 0.35f));
    add(out, "licht4.jpg", glow(hex(0xE8F0B0), 10.0f, 0.0f));
    Cutout stars = branchFrame(211, "starlit grove");
    add(out, "sternefg.jpg", stars.fg);
    add(out, "sternemask.jpg", stars.mask());
    add(out, "tossi.jpg", tossi());
    add(out, "schwabbel.jpg", marble(amber, cream, 221));
    add(out, "schwabbel2.jpg", marble(hex(0x2E6A4A), paleGreen, 222));
    add(out, "po-7.jpg", orchardLandscape(3, hex(0xDCE8F0), hex(0xFFF0DC), hex(0x6E9A5E)));
    add(out, "po-5.jpg", orchardLandscape(7, hex(0xF4D8D0), hex(0xFFF4E4), hex(0x7E9A6A)));
    Cutout five = branchFrame(231, "dawn");
    add(out, "po-5fg.jpg", five.fg);
    add(out, "po-5mask.jpg", five.mask());
    Cutout four = hillCutout("a comet passes over the orchard");
    add(out, "po4.jpg", four.fg);
    add(out, "po4mask.jpg", four.mask());
    add(out, "black256.jpg", Canvas(256, 256, black));
    Cutout logo = logoCutout();
    add(out, "logo.jpg", logo.fg);
    add(out, "logomask.jpg", logo.mask());
    Cutout six = orbitCutout("a dome of mist");
    add(out, "po-6.jpg", six.fg);
    add(out, "po-6mask.jpg", six.mask());
    add(out, "po-1.jpg", poOne());
    Cutout one = branchFrame(241, "the seed");
    add(out, "po-1fg.jpg", one.fg);
    add(out, "po-1mask.jpg", one.mask());
    add(out, "qvlogo.jpg", closingPicture());

    timingPictures(out);
    return true;
}
