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
#include "comet_stripes.h"
#include "inherited_scroll.h"
#include "tunnel_bands.h"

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

// The canopy's leaves, scrolled round the dome (along u, about a texel a frame): sprays of leaves
// drawn out along the scroll, dark and sunlit. Across the scroll (v) the detail may be fine, for
// it holds still; along it every change spreads over tens of texels, so that each pixel brightens
// and darkens by several levels a frame as the light passes, never in jumps.
Canvas leaves()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        float n = fbm2(u, v, 3, 8, 2, 11);
        float spray = fbm2(u, v, 5, 20, 2, 12);
        float light = smooth(0.36f, 0.82f, spray * 0.75f + n * 0.4f);
        Rgb base = mix(hex(0x2E5A34), hex(0x7EAA66), smooth(0.2f, 0.8f, n));
        return mix(base, hex(0xDCECB8), light * 0.85f);
    });
    return lowPassTiled(c, 1);
}

// The wreath's bark. It scrolls along the ring (u, nearly two texels a frame), so the fine grain
// runs that way and varies only round the tube (v): it holds still on the screen, while broad
// ridges across the ring, dark furrow to sunlit crest, glide round it; its flanks fade into moss.
Canvas bark()
{
    Canvas ridges(256, 256);
    paint(ridges, [](float u, float v, Rgb) {
        float n = fbm(u, v, 2, 2, 22);
        float ridge = 0.5f + 0.5f * std::sin((u * 3 + n * 0.6f) * 2 * pi);
        float knots = smooth(0.55f, 0.9f, fbm2(u, v, 3, 4, 2, 23));
        return Rgb{ridge, knots, 0};
    });
    ridges = lowPassTiled(ridges, 3);
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float v = (float(y) + 0.5f) / 256;
            const float grain = fbm2(0.0f, v, 1, 24, 4, 21);
            const Rgb r = ridges.at(x, y);
            Rgb base = mix(hex(0x3A2418), hex(0xC89060), r.r * 0.65f + grain * 0.35f);
            // Round the tube (v) the bark is lit from above the ring: its top, facing the
            // viewer, full; its inner and outer flanks falling into shade; so the tube reads round.
            const float facing = -std::sin(v * 2 * pi - 0.35f); // the texture's rows run round the tube backwards
            const float lit = 0.5f + 0.5f * smooth(-0.9f, 0.85f, facing);
            // Where the tube turns away, towards the ring's outline and the hole's, the bark
            // takes on a pale sheen of moss near the leaves' own colour behind it, so the
            // outline stands in little contrast and its steps do not show.
            const float rim = smooth(0.8f, 0.2f, facing);
            c.at(x, y) = mix(mix(base, amber, r.g * 0.45f) * lit, hex(0x9CC084), 0.75f * rim);
        }
    return c;
}

// The colours of one stretch of the tube: its crests and hollows (two tints each, one plate in
// two a little warmer), the soft valleys between the plates, and how far crest and hollow stand
// apart (1: fully).
struct TubeColours {
    Rgb crest, crestWarm, hollow, hollowWarm, seam;
    float contrast;
};
TubeColours operator+(const TubeColours& a, const TubeColours& b)
{
    return {a.crest + b.crest, a.crestWarm + b.crestWarm, a.hollow + b.hollow, a.hollowWarm + b.hollowWarm,
            a.seam + b.seam, a.contrast + b.contrast};
}
TubeColours operator*(const TubeColours& a, float s)
{
    return {a.crest * s, a.crestWarm * s, a.hollow * s, a.hollowWarm * s, a.seam * s, a.contrast * s};
}

// The stretches of the tube by band (tunnel_bands.h says which the eye passes when), each
// colour held from its band to the next and blended smoothly into it over the bands between:
// amber over green where the flight starts and hops at the end; warming to peach and sage as
// the eye drifts in; mauve over violet, a dusk, where it creeps (128-132 s), turning back most of
// the way to the amber of the start by the creep's end, where the eye is sent back to the start,
// so the race back begins in the colours the creep ended in; gold over ember red where it races
// hardest (138-139.5 s), and back to amber and green by band 17, where it stands before the hop.
// The colours hold over bands 4.6-10.2, where the jumps at 128.06, 134.289 and 134.8 s land the
// eye one or two bands on. Where the others land it (bands 11-11.6 at 132.06 s, 13.5-15 at
// 137.55 s) crest and hollow stand closer, so the jump changes little. Every colour is low in one channel
// (blue, or green in the dusk): near the misty hole the fog and the stars born there lift the
// wall towards white, and a wall light in all three channels would turn it pure white.
// How far crest and hollow of a band stand apart, against the stretch's own colours. In the races
// the eye passes a band every eight frames or so at 30 fps, and every pixel runs through its
// crest and hollow: a wide swing there flashes the frame from one hue to the other and back. So
// the swing is narrow over bands 9-16.6, which only the races cross, a quick ripple over each
// stretch's colour; wider before them, where the slow drift must still change a pixel by more
// than a level or two a frame, and where the eye stands and hops at the end.
float bandSwing(float band)
{
    constexpr float drift = 1.0f, race = 0.55f;
    return drift + (race - drift) * smooth(7.5f, 9.0f, band) * smooth(17.4f, 16.6f, band);
}

TubeColours tubeStretchAt(float band)
{
    const TubeColours orchard{hex(0xC88A40), hex(0xD69C4C), hex(0x3E8A48), hex(0x4C9450), hex(0x123020), 1};
    const TubeColours blossom{hex(0xE0904C), hex(0xE89C54), hex(0x5E7E48), hex(0x6A8850), hex(0x2E1C18), 1};
    const TubeColours dusk{hex(0xA06C98), hex(0xA8729C), hex(0x6C5A8C), hex(0x745E94), hex(0x1A1230), 1};
    const TubeColours ember{hex(0xF0B048), hex(0xF6C058), hex(0xCC7034), hex(0xD47838), hex(0x341006), 1};
    struct Stop {
        float band;
        TubeColours colours;
    };
    const Stop stops[] = {{0, orchard},
                          {3.2f, orchard},
                          {4.6f, blossom},
                          {10.2f, blossom},
                          {10.8f, dusk},
                          {11.0f, dusk},
                          {11.5f, dusk * 0.3f + orchard * 0.7f},
                          {11.7f, dusk * 0.3f + orchard * 0.7f},
                          {12.4f, dusk},
                          {14.4f, ember * 0.6f + dusk * 0.4f},
                          {15.0f, ember},
                          {15.5f, ember},
                          {17.2f, orchard},
                          {float(tunnelBandsPerTile), orchard}};
    // How far crest and hollow stand apart along the tube: closer where the jumps land.
    const float landing = 1 - 0.35f * smooth(10.6f, 11.1f, band) * smooth(12.0f, 11.6f, band) -
                          0.6f * smooth(13.0f, 13.8f, band) * smooth(15.8f, 15.0f, band);
    TubeColours c = orchard;
    for (size_t i = 0; i + 1 < std::size(stops); ++i)
        if (band >= stops[i].band && band < stops[i + 1].band) {
            const float t = smooth(stops[i].band, stops[i + 1].band, band);
            c = stops[i].colours * (1 - t) + stops[i + 1].colours * t;
        }
    c.contrast *= landing * bandSwing(band);
    return c;
}

// The tube's texture, once along tunnelBandsPerTile bands: each band runs from a crest (its
// edge) over the hollow between two crests (its middle) to the next crest, a quarter round the
// tube vertically. Every pixel sees the wall glide past it, so along u the light rises and falls
// as a rounded triangle: a pixel changes by the same few levels every frame and only turns at the
// crest and the hollow, the least second difference any profile of that period can have (a
// cosine slows and speeds up all the time). Crest and hollow differ in hue more than in
// lightness, so the bands flow by rather than flash. Round the tube the wall is plated: domed
// plates between soft valleys, winding into a vortex that turns as the eye drifts on, and
// carrying the tunnel's detail. Where they wind, a pixel sees them pass at one plate a band however
// many there are, so narrower plates give more detail for the same change a frame; nothing finer
// than a plate runs round the tube: at the far end its whole circumference shrinks into a few
// pixels, and without mipmaps fine streaks there would break into a moire of spokes.

// How far the plates have wound round the tube by a band, in plates. They turn by a plate a band
// over the bands the eye drifts through (2.0-10.9), so the slow flight there reads as a vortex
// turning, and stand still elsewhere: in the hop the eye flies a band every 0.4 s, and spokes
// turning at that pace churned the whole frame. The turn comes to eight whole plates, so every
// jump of the eye (a whole number of bands within the turning stretch, or from past it back to
// the start) and the texture's wrap land on the same pattern.
float plateWinding(float band)
{
    auto rise = [band](float from, float to) {
        const float t = std::clamp((band - from) / (to - from), 0.0f, 1.0f);
        return (to - from) * (t * t * t - 0.5f * t * t * t * t) + std::max(0.0f, band - to);
    };
    return rise(2.0f, 2.8f) - rise(9.9f, 10.9f);
}

// Where the eye stands and hops at the end (bands 17 on, and the first two and a half, which
// the tile repeats): there the bands' hollows stand a little darker than their crests, so with
// the plates standing still the hop keeps light flowing out of the misty hole.
float hopWeight(float band) { return 1 - smooth(2.6f, 3.6f, band) + smooth(16.6f, 17.4f, band); }

// How deep the plates' relief stands, by band. In the bands the eye drifts over slowly the
// relief stands deep, so the turn of the wall reads; in the bands only the races cross (two or
// three times as fast) it stands shallow, so the spokes do not strobe; where the eye stands and
// hops at the end deeper again, so the hop has spokes to fly between and the tunnel keeps the
// detail of the scenes round it.
float plateRelief(float band)
{
    constexpr float hop = 0.44f, drift = 0.36f, race = 0.28f;
    const float hopToDrift = hop + (drift - hop) * smooth(2.2f, 3.4f, band);
    const float driftToRace = hopToDrift + (race - hopToDrift) * smooth(8.4f, 9.6f, band);
    return driftToRace + (hop - driftToRace) * smooth(16.6f, 17.4f, band);
}

Canvas tunnelTexture()
{
    constexpr int texelsPerBand = 64;
    Canvas c(tunnelBandsPerTile * texelsPerBand, 256);
    paint(c, [](float u, float v, Rgb) {
        const float plates = 8;
        const float band = u * float(tunnelBandsPerTile);
        // The plates wind where the eye drifts (plateWinding): between the jumps of the eye the
        // wall turns as it flies on, and every jump lands on the same pattern.
        const float turned = v + plateWinding(band) / plates;
        const float across = turned * plates - std::floor(turned * plates); // 0..1 over one plate
        const float relief = plateRelief(band);
        // A soft valley between the plates rather than a drawn line: the view sways as the tube
        // bends, and a seam a few pixels wide swinging past would flip pixels from frame to frame.
        const float seam = 0.5f + 0.5f * std::cos(across * 2 * pi);
        // Each plate domed, lit at its middle; a shallower dome keeps the same mean light.
        const float bevel = 0.74f + 0.42f * (relief * std::sin(across * pi) + (1 - relief) * (2 / pi));
        // One plate in two a little warmer; the warmth turns with the plates, so it is faint
        // where the relief is shallow.
        const float tint = 0.5f + 0.5f * std::cos(turned * 2 * pi) * std::min(1.0f, relief * 4);
        const float ramp = std::fabs(2 * (band - std::floor(band)) - 1); // 1 at the crest, 0 in the hollow
        const TubeColours at = tubeStretchAt(band);
        const Rgb crest = mix(at.crest, at.crestWarm, tint), hollow = mix(at.hollow, at.hollowWarm, tint);
        const float ring = 1 - 0.04f * hopWeight(band) * at.contrast * (1 - ramp);
        const Rgb out = mix(mix(crest, hollow, 0.5f), mix(hollow, crest, ramp), at.contrast) * (bevel * ring);
        // Most of the valleys' darkening kept on average where they are shallow (seam cubed
        // averages 5/16 over a plate): the wall next to the misty hole must not turn pure white,
        // nor the cut into the tunnel darken too far.
        const float valley = relief * seam * seam * seam + (1 - relief) * 0.22f;
        return mix(out, at.seam, valley * 0.92f);
    });
    return lowPassTiled(c, 2); // rounds the triangle's turns over a thirtieth of the band
}

// The bloom's petals (scene 6): u runs round the corolla, v from its rim to its heart, and both
// scroll. Two families of six spirals cross in a staggered lattice of soft lozenges, six petals
// a ring, two rings a tile, each petal offset by half from the ring before. Only the lowest
// frequencies the tiling allows, so as the petals turn and flow outwards every pixel brightens
// and darkens smoothly by several levels a frame; broad amber and gold petals with cream hearts,
// indigo between them: the see-through shells glow warm over a dark, cool ground, and the
// shells behind show through the gaps in depth. Six petals a ring, not more: the fewer the
// petals, the less each pixel changes a frame for the same contrast. The indigo is no darker
// than keeps the bloom within 60 levels of the brighter scene before it.
Canvas shell()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        float a = 0.5f + 0.5f * std::cos((6 * u + 2 * v) * 2 * pi);
        float b = 0.5f + 0.5f * std::cos((6 * u - 2 * v) * 2 * pi);
        float petal = smooth(0.0f, 0.45f, a * b);
        float n = fbm(u, v, 2, 2, 41);
        Rgb gap = mix(hex(0x404A90), hex(0x4C3E8A), n);
        Rgb body = mix(mix(hex(0xFF8434), hex(0xFFBC48), n), cream, smooth(0.4f, 1.0f, petal) * 0.5f);
        return mix(gap, body, petal);
    });
    return c;
}

// The dusk sky behind the credits (scene 9), scrolled across the whole frame: broad soft banks
// of lilac and rose on deep blue, only the lowest frequencies, in strong bands, so that as it
// slides every pixel changes smoothly by a few levels a frame.
Canvas sky()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        // Waves across the scroll's direction (u 0.2, v 0.17 a second), gently warped: nowhere
        // flat, so every pixel keeps changing; cloud banks where two of them crest together.
        float warp = 0.3f * std::sin((u - v) * 2 * pi) + 0.15f * fbm(u, v, 2, 1, 51);
        float w1 = 0.5f + 0.5f * std::cos(((2 * u + v) + warp) * 2 * pi);
        float w2 = 0.5f + 0.5f * std::cos(((u + 2 * v) - warp) * 2 * pi + 1.3f);
        Rgb dusk = mix(hex(0x2A3266), hex(0x7068A8), w1 * 0.7f + w2 * 0.3f);
        Rgb banks = mix(dusk, hex(0xDCB4CC), smooth(0.4f, 1.0f, w1 * 0.75f + w2 * 0.25f) * 0.75f);
        // A few warm lanterns of mist drifting with the banks, wide soft glows (a twelfth of the
        // tile across), so each moves as a broad gradient and the eye has lights to follow
        // past the blossom.
        static constexpr float lanterns[][2] = {{0.12f, 0.2f}, {0.46f, 0.08f}, {0.8f, 0.34f}, {0.3f, 0.58f},
                                                {0.66f, 0.7f}, {0.92f, 0.86f}, {0.08f, 0.9f}};
        float glow = 0;
        for (const auto& l : lanterns) {
            float du = std::remainder(u - l[0], 1.0f), dv = std::remainder(v - l[1], 1.0f);
            glow += std::exp(-(du * du + dv * dv) / (2 * 0.035f * 0.035f));
        }
        return mix(banks, hex(0xFFD4B0), 0.8f * std::min(glow, 1.0f));
    });
    return c;
}

// The blossom of scene 9: u round it (two petals a tile, three tiles round), v from its far side
// to its heart (one tile). Two rows of petals a tile, each row offset by half a petal from the
// one before, overlapping like a rose's: each petal's rounded lobe faces the far side, pale at
// its edge and deepening to rose towards its base, where the next row's lobes lie over it. The
// lobes' edges are soft (over a quarter of a row), as the v scroll carries the rows out from the heart
// over the body at a few pixels a frame, and only the lowest frequencies are used, so the
// pattern runs on smoothly over the nested rims. A broad swell of apricot light flows with them.
Canvas blossom()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        auto edge = [](float x) { return 0.2f + 0.7f * (2 * x) * (2 * x); }; // x in -0.5..0.5
        const float rows = 2 * v, row = std::floor(rows), y = rows - row;
        const float x = std::fmod(2 * u + 0.5f * row + 10.5f, 1.0f) - 0.5f;
        const float xBehind = std::fmod(2 * u + 0.5f * (row - 1) + 10.5f, 1.0f) - 0.5f;
        // Height above the lobe's edge, in rows: on the petal in front, and on the one behind.
        const float front = y - edge(x), behind = y + 1 - edge(xBehind);
        auto shade = [](float t) {
            return mix(hex(0xFAD4D4), hex(0xC25C74), smooth(0.0f, 1.3f, t));
        };
        const float n = fbm2(u, 0.0f, 1, 1, 2, 61);
        Rgb petal = mix(shade(behind) * 0.92f, shade(std::max(front, 0.0f)), smooth(-0.14f, 0.14f, front));
        petal = mix(petal, hex(0xF2B0C0), 0.15f * n);
        const float swell = 0.5f + 0.5f * std::cos(v * 4 * pi);
        return mix(petal, hex(0xFFD0A8), 0.35f * swell);
    });
    return lowPassTiled(c, 3);
}

// The opening's atlas. Top three quarters: the lying torus, leafy green with broad amber bands,
// the same at its top and bottom edge (the tube's seam). Bottom quarter: the sky dome, from the
// misty ground (bottom rows) over a wide peach horizon to the dusky plum zenith, with narrow soft
// shafts of light in the sky and rows of trees in the mist. The eye's orbit sweeps the whole view
// sideways a few pixels a frame: the shafts are narrow enough (a slope of a few levels a pixel)
// that what sweeps past changes by several levels a frame instead of creeping by single levels,
// and nothing is finer than a few texels. The horizon, which lies behind the tori, is light and
// warm and the shafts' shade a mid plum, so the tori's outlines stand against tones near their
// own, with no dark stair-stepped rim. The sky's shafts and the tree rows are faint: the eye's
// walk halts on one frame in ten, and the less the orbit sweeps past, the less that frame
// stands out from the continuous drift of the light over it. The atlas is not blurred: it is seen magnified many
// times, and blurring it only flattens those slopes.
Canvas orchard()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        if (v < 0.75f) {
            float w = v / 0.75f;
            float n = fbm(u, w, 2, 2, 71);
            float stripe = 0.5f + 0.5f * std::cos(u * 2 * pi * 2 + n * 1.5f);
            float shade = 0.75f + 0.25f * std::cos(w * 2 * pi);
            Rgb leaf = mix(hex(0x3E6E48), hex(0x9CC27E), n);
            // A fifth of the way to the dusk behind the tori, so their outlines stand against
            // the sky by fewer levels and show no stair-steps.
            return mix(mix(leaf, amber, stripe * 0.85f) * shade, hex(0xB08A80), 0.3f);
        }
        float h = (v - 0.75f) / 0.25f; // 0 zenith, 1 ground
        // Round the dome, which addresses u from 0.1 to 0.9: everything repeats a whole number
        // of times round it, so its seam, a curve across the frame, does not show.
        float x = (u - 0.1f) / 0.8f;
        float n = fbm(x, h, 2, 2, 72);
        float ray = 0.5f + 0.5f * std::sin((x * 16 + n * 1.0f) * 2 * pi);
        float rows = 0.5f + 0.5f * std::sin((x * 16 + n * 1.6f + h * 2) * 2 * pi);
        Rgb sky = mix(hex(0x523462), hex(0xA07088), smooth(0.0f, 0.4f, h));
        sky = mix(sky, peach * 0.9f, smooth(0.22f, 0.45f, h) * smooth(0.62f, 0.5f, h));
        sky = mix(sky, hex(0x4A2E58), (1 - ray) * 0.36f * smooth(0.05f, 0.35f, h));
        // Ground: rows of dark trees against the mist lying between them.
        Rgb ground = mix(hex(0x2E4034), hex(0x84907E), (1 - rows) * 0.6f * smooth(0.98f, 0.62f, h));
        return mix(sky, ground, smooth(0.52f, 0.6f, h));
    });
    return c;
}

// The standing torus's ribbon: a few broad soft bands round the ring (it scrolls along them),
// rose to pale peach, deep enough that the scroll changes them by several levels a frame. The
// show draws the ring twice, blended and then added, so it comes out at about 1.4 times this:
// dim enough that its light bands stop short of white and its outline stays near the sky's tone.
Canvas ribbon()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        float s = 0.5f + 0.5f * std::sin((u * 4 + v) * 2 * pi);
        return mix(hex(0x986878), hex(0xF0D4C4), s) * 0.66f;
    });
    return c;
}

Canvas pearl()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        // Eight broad ribs a tile (sixteen round the seed head, lying on its ribs), shaded from the
        // rim (v a little above 0) to a warm heart (v = 1), and no fine grain: the head turns
        // slowly, and only a bold, smooth pattern changes by whole levels a frame. The rim is a
        // warm tan close to the evening sky behind it, so the outline, which the spin holds still
        // but which crosses pixels at a slant, has little to flicker with; the heart is a soft
        // rose, for the shafts of light are added over it and must not burn it to white.
        float n = fbm2(u, v, 2, 3, 2, 91);
        // The ribs die away at the heart, where they would crowd into fewer pixels than texels,
        // and at the rim, where they would bead the outline as they roll round.
        float rib = smooth(0.95f, 0.7f, v) * smooth(0.04f, 0.3f, v) * 0.5f * (1 - std::cos(u * 8 * 2 * pi));
        Rgb base = mix(mix(hex(0xA07058), hex(0xC8A0A4), smooth(0.08f, 0.6f, v)), hex(0xD8B4A4), smooth(0.7f, 1.0f, v));
        base = mix(base, paleGreen, 0.15f * n);
        return mix(base, hex(0x9A5E66), 0.4f * rib) * (0.95f - 0.6f * rib);
    });
    return c;
}

// The seed head's sheen, added over the pearl. The show sphere-maps it with the head's one
// normal, which turns with the head, so the spot it reads wanders across the picture as the head
// spins: any shading in it would brighten and darken the whole head by a fraction of a level a
// frame, in steps. So it is one even, faint light.
Canvas sheen() { return Canvas(64, 64, hex(0x16161C)); }

// The dome's mist, domeMistRepeats times across (the dome wraps it round once): see
// inherited_scroll.h.
Canvas mistTexture()
{
    Canvas c(1024, 256);
    paint(c, [](float u, float v, Rgb) {
        const float cell = u * float(domeMistRepeats) - std::floor(u * float(domeMistRepeats));
        float n = fbm(cell, v, 5, 2, 101);
        // Deep swirls: the dome scrolls slowly, and a faint one would change by less than a level
        // a frame, in steps. Twilight blue in the deep, rose-pearl in the light, which warms to
        // peach in broad patches, so the dome holds colour rather than grey, at the same lightness.
        const float warm = smooth(0.35f, 0.75f, fbm(cell, v, 3, 2, 131));
        const Rgb light = mix(hex(0xF2D8E8), hex(0xF4D4BC), warm);
        return mix(hex(0x5462A6), light, smooth(0.25f, 0.8f, n));
    });
    return c;
}

Canvas planet()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        // Broad swirls round the planet, so the u scroll moves nothing fine across its rim, where
        // the texture is seen squeezed.
        float n = fbm2(u, v, 2, 4, 2, 111);
        float band = 0.5f + 0.5f * std::sin((v * 7 + n * 0.8f) * 2 * pi);
        // The dark bands no darker than sage-green: the planet's rim sweeps across its bright halo
        // as the eye glides round it.
        // A little of the mist's pale lilac in every band, so the outline stands against the
        // halo by a few levels fewer and its stair-steps do not show; the darkest band is lifted
        // towards sage for the same reason, where the rim crosses it.
        return mix(mix(mix(bottle, sage, 0.6f), mix(sage, amber, n), band), hex(0xE4DCEA), 0.3f);
    });
    return c;
}

Canvas moon()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        float n = fbm(u, v, 4, 2, 121);
        // Shallow, soft-edged craters, and the whole a shade below cream, close to the mist behind
        // it: the moon turns and drifts across the frame all the time.
        float crater = smooth(0.6f, 0.95f, tileNoise(u, v, 6, 122));
        return mix(mix(hex(0xC8C0B0), cream, n), hex(0x9A9488), crater * 0.4f) * 0.88f;
    });
    return c;
}

// The planet's halo: one band of rows for each of its haloShells shells (the scene maps shell k
// into band k), fading from the innermost to nothing at the outermost. Where the eye sees one
// shell's outline the light steps by that shell's share, so the outer shells' steps shrink to a
// fraction of a level and the halo runs out in a smooth ramp, with no rings standing in the mist.
Canvas halo()
{
    Canvas c(256, 256);
    paint(c, [](float u, float v, Rgb) {
        const int k = std::min(int(v * float(haloShells)), haloShells - 1);
        const float share = 1 - (float(k) + 0.5f) / float(haloShells);
        float n = fbm(u, v, 4, 2, 131);
        return mix(hex(0x201008), peach, n) * (0.024f * share);
    });
    return c;
}

// The comet's picture (1024 wide, so that one stripe spans some sixty texels and the scrolling
// samples it smoothly): the comet's dusky sky up to cometBackdrop, then through amber and cream
// to a warm white towards cometShadeTop and back to the sky above it, so that it runs on smoothly
// where the shade wraps round. Ripples along the stripes dim the comet's glow towards a dusky
// mauve.
Canvas cometPicture()
{
    Canvas c(1024, 1024);
    paint(c, [](float u, float row, Rgb) {
        const float v = 1 - row; // the picture's first row is at the texture's top, v = 1
        const float across = float(cometStripes[0]) * u - float(cometStripes[1]) * v;
        const float along = float(cometStripes[1]) * u + float(cometStripes[0]) * v;
        const float w = across - std::floor(across);
        const float k = w < cometShadeTop ? w / cometShadeTop : (1 - w) / (1 - cometShadeTop);
        const float g = smooth(cometBackdrop, 1.0f, k);
        const Rgb sky = hex(0xA8ACCC);
        Rgb colour = mix(sky, hex(0xE89848), smooth(0.0f, 0.35f, g));
        colour = mix(colour, hex(0xFFD890), smooth(0.3f, 0.7f, g));
        colour = mix(colour, hex(0xFFF6E8), smooth(0.72f, 1.0f, g));
        const float ripple = 0.5f + 0.5f * std::sin(2 * pi * along);
        return mix(colour, hex(0x6C5C78), 0.85f * smooth(0.1f, 0.5f, g) * ripple);
    });
    return c;
}

// The grove's stars: a pale heart in a broad golden body whose colour thins out evenly to white
// by the circle their outline is mapped to. The stars roll with the view, and white is the fog
// and the sky under the dusk tint, so their outline has nothing to show and only the soft glow
// inside it moves; the gold deepens and fades again over wide bands, with no narrow ring that
// would turn as a line.
// The picture repeats in groveStarCellsU by groveStarCellsV cells, each star mapped onto one
// (inherited_scroll.h).
Canvas glass()
{
    Canvas c(1024, 512);
    paint(c, [](float u, float v, Rgb) {
        const float cu = u * float(groveStarCellsU), cv = v * float(groveStarCellsV);
        float x = (cu - std::floor(cu)) * 2 - 1, y = (cv - std::floor(cv)) * 2 - 1, r = std::sqrt(x * x + y * y);
        Rgb heart = mix(cream, hex(0xF4A838), smooth(0.05f, 0.5f, r));
        return mix(heart, white, smooth(0.7f, 0.9f, r));
    });
    return c;
}

// Trunks of the grove, laid across each trunk as the eye sees it (the rows, from one outline to
// the other): white at both outlines, like the fog and the sky behind them, deepening through a
// pale lilac-grey into a dusky bark down the middle, lit a little from one side so the trunk
// reads round, with soft bands of moonlight along it that the show's scroll carries up the trunk.
// The picture repeats groveStarCellsV times across, each trunk mapped onto one repeat
// (inherited_scroll.h).
constexpr int barkBands = 4; // along the picture, a whole number so that it tiles
Canvas column()
{
    Canvas c(256, 1024);
    paint(c, [](float u, float v, Rgb) {
        const float row = v * float(groveStarCellsV) - std::floor(v * float(groveStarCellsV));
        const float across = 1 - 2 * row;
        const float body = smooth(1.0f, 0.0f, std::fabs(across));
        Rgb bark = mix(hex(0x6C5E84), hex(0xA89CB8), smooth(-0.8f, 0.9f, across));
        // Broad bands of shade along the trunk, which the show's scroll slides up it: a
        // smooth swell of several levels a frame, never an edge.
        const float band = 0.5f + 0.5f * std::sin(u * float(barkBands) * 2 * pi);
        bark = mix(bark, hex(0x3E3258), 0.9f * band);
        return mix(white, bark, body);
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

// A garland hung between two points tied outside the frame, sagging by `sag` at its middle:
// its vine is stamped at every pixel along it, so it stays one unbroken line from end to end,
// thicker towards the ties and thinner in the sag, with leaves hanging in pairs below it and
// fruit at even steps along it; drawn into the coverage masks of the leaves/vine and of the fruit.
struct Swag {
    float x0, y0, x1, y1, sag;
};
void garland(Mask& wood, Mask& fruit, Swag g, int seed, float leafEvery, float fruitEvery, float fruitSize)
{
    BakeRandom rnd(static_cast<uint64_t>(seed));
    const float length = std::hypot((g.x1 - g.x0) / layerAspect, g.y1 - g.y0) + 2 * g.sag;
    const int steps = int(length) + 1;
    float nextLeaf = leafEvery * 0.5f, nextFruit = fruitEvery * 0.5f;
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / float(steps), along = t * length;
        const float x = g.x0 + (g.x1 - g.x0) * t, y = g.y0 + (g.y1 - g.y0) * t + g.sag * std::sin(t * pi);
        softDisc(wood, x, y, 2.6f + 1.6f * std::fabs(2 * t - 1), 1.5f, layerAspect);
        if (along >= nextLeaf) {
            nextLeaf += leafEvery;
            for (int side = -1; side <= 1; side += 2) {
                const float lx = x + float(side) * rnd.range(6, 14), ly = y + rnd.range(5, 13);
                softDisc(wood, lx, ly, rnd.range(5, 8), 2.0f, layerAspect * 0.6f);
            }
        }
        if (along >= nextFruit) {
            nextFruit += fruitEvery;
            softDisc(fruit, x + rnd.range(-4, 4), y + rnd.range(13, 18), fruitSize * rnd.range(0.85f, 1.1f), 2.0f,
                     layerAspect);
        }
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

// The seed head's frame: one garland across the top, tied outside the frame at both ends and
// sagging over the head, and a short one across the lower left corner.
Cutout seedFrame()
{
    Cutout cut;
    Mask wood(layerSize, layerSize), fruit(layerSize, layerSize);
    garland(wood, fruit, {-14, 14, 526, 20, 64}, 241, 17, 66, 9);
    garland(wood, fruit, {-14, 428, 240, 530, 16}, 243, 17, 66, 9);
    cut.put(wood, bottle);
    cut.put(fruit, amber);
    return cut;
}

// The grove's frame, a moonlit one: two short garlands across the upper corners, tight in them,
// clear of the column of stars however far the roll and the glide carry it, and one across the
// lower left; slate leaves and pale
// lilac lanterns, so it is none of the seed head's green and amber under the stars' gold.
Cutout groveFrame()
{
    Cutout cut;
    Mask wood(layerSize, layerSize), fruit(layerSize, layerSize);
    garland(wood, fruit, {-14, 126, 116, -14, 18}, 211, 15, 58, 7.5f);
    garland(wood, fruit, {526, 112, 404, -14, 16}, 212, 15, 58, 7.5f);
    garland(wood, fruit, {-14, 396, 196, 530, 22}, 213, 15, 58, 7.5f);
    cut.put(wood, hex(0x2C4658));
    cut.put(fruit, hex(0xE4D6EC));
    return cut;
}

// The starlit grove's layer pair. The grove's fog and clear colour are white; the mask tints
// that white into a blue-lilac dusk, lighter towards the ground, and the foreground adds small
// twinkling stars to it, with its garlands over all.
void groveLayers(Pictures& out)
{
    Cutout frame = groveFrame(); // its title is a picture of the timing script
    Canvas mask = frame.mask();
    paint(mask, [](float u, float v, Rgb old) {
        float n = fbm(u, v, 4, 3, 213);
        Rgb dusk = mix(hex(0x8C94C8), hex(0xD8CCD4), smooth(0.1f, 0.95f, v)) * (0.95f + 0.08f * n);
        // A broad warm glow about the middle, where the stars turn: under the lilac the gold
        // would go brown, so the dusk opens up round them and they keep their colour.
        const float x = (u - 0.5f) / layerAspect, y = v - 0.48f;
        const float glow = std::exp(-(x * x + y * y) / 0.09f);
        return old * mix(dusk, hex(0xFFF4E8), 0.75f * glow);
    });
    Canvas fg = frame.fg;
    Mask sparkle(layerSize, layerSize);
    BakeRandom rnd(214);
    for (int i = 0; i < 70; ++i) {
        float x = rnd.range(0, 512), y = rnd.range(0, 380), r = rnd.range(0.8f, 2.2f);
        softDisc(sparkle, x, y, r, 1.2f, layerAspect);
    }
    for (size_t i = 0; i < sparkle.v.size(); ++i) sparkle.v[i] *= 1 - std::clamp(frame.cover.v[i], 0.0f, 1.0f);
    addMask(fg, sparkle, cream * 0.45f);
    addMask(fg, blurMask(sparkle, 3), amber * 0.25f);
    add(out, "sternefg.jpg", fg);
    add(out, "sternemask.jpg", mask);
}

Canvas tossi()
{
    Canvas c(layerSize, layerSize);
    paint(c, [](float u, float v, Rgb) {
        float n = fbm(u, v, 3, 4, 151);
        // A deep, cool dusk, indigo at the top into a teal blue below, so the warm shells glow
        // against it; broad and soft, so the shells' edges sweep over a ground with no detail.
        return mix(hex(0x2E3A78), hex(0x2E6286), smooth(0.1f, 1.0f, v)) * (0.9f + 0.2f * n);
    });
    Mask bokeh(layerSize, layerSize);
    BakeRandom rnd(152);
    for (int i = 0; i < 28; ++i) softDisc(bokeh, rnd.range(0, 512), rnd.range(0, 512), rnd.range(8, 36), 6, layerAspect);
    blendMask(c, bokeh, lilac * 0.6f, 0.25f);
    return c;
}

// The press's wobbling sheets: folds of silk, two colours in soft waves across the sheet (v, round
// the lathe's axis), gently warped. The sheets sway sideways several pixels a frame, and waves
// across them slide by with the sway, so every pixel changes smoothly by several levels a frame;
// along the sheet (u, down the screen) the colour stays the same. The opaque sheet shows about v
// 0.15 to 0.5, where the waves run at full depth, dark to light, so that every pixel there
// changes by several levels a frame; past v 0.45 they die out into a pale tone: that is where
// the sheet turns edge-on behind the veils and squeezes the across direction into a few pixels,
// and waves there would alias.
Canvas marble(Rgb a, Rgb b, int seed)
{
    Canvas c(256, 256);
    paint(c, [&](float u, float v, Rgb) {
        float n = fbm(u, v, 2, 2, seed);
        float wave = std::sin((v * 20 + n * 3.0f) * pi);
        // The waves rise out of the pale tone over the first rows too, so both ends of v meet in
        // it: the lathe's first and last rings share an edge, and a dark row wrapping onto a
        // pale one drew a dark hairline along the sheet.
        const float fade = smooth(0.65f, 0.45f, v) * smooth(0.0f, 0.1f, v);
        float s = (0.5f + 0.5f * wave) * fade + 0.8f * (1 - fade);
        return mix(a, b, s);
    });
    return lowPassTiled(c, 1);
}

// The logo stands high in the frame (the layer spans it, 512 pixels either way), so the tori
// turn in the room below it, above the subtitle.
Mask logoWord() { return layerText("rovoza", Font::sansBold, 104, 256, 74); }

Cutout logoCutout()
{
    Cutout cut;
    Mask word = logoWord();
    Mask halo = blurMask(dilate(word, 10), 10);
    for (size_t i = 0; i < halo.v.size(); ++i) halo.v[i] *= 0.55f;
    cut.put(halo, amber * 0.9f);
    outlinedText(cut, word, cream, plum, 4);
    return cut;
}

// The breakdown's backdrop, multiplied onto a 0.6 grey: an evening sky, deep plum at the rim and
// rose-amber light behind the pod, so the darkened picture stays warm instead of grey.
Canvas poOne()
{
    Canvas c(layerSize, layerSize);
    paint(c, [](float u, float v, Rgb) {
        float x = (u - 0.5f) * 1.33f, y = v - 0.45f, r = std::sqrt(x * x + y * y);
        float n = fbm(u, v, 4, 4, 161);
        Rgb centre = mix(hex(0xFFD8A0), hex(0xFFB090), n);
        Rgb rim = mix(hex(0x5A2A6A), hex(0x7A3A70), n);
        return mix(centre, rim, smooth(0.2f, 0.8f, r));
    });
    Mask bokeh(layerSize, layerSize);
    BakeRandom rnd(162);
    for (int i = 0; i < 22; ++i) softDisc(bokeh, rnd.range(0, 512), rnd.range(0, 512), rnd.range(6, 24), 5, layerAspect);
    blendMask(c, bokeh, peach, 0.3f);
    return c;
}

// One orchard tree standing on the ground at (x, ground): a trunk that tapers as it rises and forks
// into two boughs, under a crown of overlapping soft lobes of different sizes, wider than high and
// never quite round, so no two trees on a ridge share an outline. `size` is the crown's radius.
void orchardTree(Mask& m, float x, float ground, float size, int seed)
{
    BakeRandom rnd(static_cast<uint64_t>(seed));
    const float lean = rnd.range(-0.25f, 0.25f), height = size * rnd.range(1.2f, 1.6f);
    const float cx = x + lean * height, cy = ground - height - size * 0.35f;
    for (float y = ground + 2; y > cy; y -= 0.5f) {
        const float t = (ground - y) / (ground - cy); // 0 at the ground, 1 in the crown
        const float w = size * (0.13f - 0.06f * t) + (t < 0.08f ? size * 0.12f * (0.08f - t) / 0.08f : 0);
        const float at = x + lean * height * t;
        softDisc(m, at, y, w, 1.2f, layerAspect);
        if (t > 0.55f) // the boughs part from the trunk
            for (int side = -1; side <= 1; side += 2)
                softDisc(m, at + float(side) * size * 0.9f * (t - 0.55f), y, w * 0.7f, 1.2f, layerAspect);
    }
    const int lobes = 5 + int(rnd.range(0, 4));
    for (int k = 0; k < lobes; ++k) {
        const float a = float(k) / float(lobes) * 2 * pi + rnd.range(-0.4f, 0.4f);
        const float r = size * rnd.range(0.45f, 0.62f);
        const float dx = std::cos(a) * size * 0.55f, dy = std::sin(a) * size * 0.32f - size * 0.08f;
        softDisc(m, cx + dx * layerAspect, cy + dy, r, 2.5f, layerAspect);
    }
    softDisc(m, cx, cy - size * 0.15f, size * 0.62f, 2.5f, layerAspect);
}

// The comet's hills: a far ridge of small trees paled by the haze between, only half covering the
// sky, and a near ridge of larger ones in the dusky plum, unevenly spaced and sized, whose crowns
// catch a warm rim of the comet's light along their upper edges.
Cutout hillCutout(const char* caption)
{
    Cutout cut;
    auto ridge = [](float base, float wave, int seed) {
        Mask land(layerSize, layerSize);
        for (int x = 0; x < layerSize; ++x) {
            const float u = float(x) / layerSize;
            const float h = base - wave * std::sin(u * 7 + float(seed)) - 0.02f * fbm(u, 0.5f, 4, 3, seed);
            for (int y = int(h * layerSize); y < layerSize; ++y) land.at(x, y) = 1;
        }
        return land;
    };
    auto groundAt = [](float u, float base, float wave, int seed) {
        return (base - wave * std::sin(u * 7 + float(seed))) * layerSize;
    };
    // The far ridge.
    Mask far = ridge(0.83f, 0.02f, 173);
    for (int t = 0; t < 19; ++t) {
        const float u = (float(t) + 0.5f + 0.7f * (bakeHash(t, 174) - 0.5f)) / 19.0f;
        orchardTree(far, u * layerSize, groundAt(u, 0.83f, 0.02f, 173) + 3, 9 + 5 * bakeHash(t, 175), 176 + t);
    }
    for (float& v : far.v) v *= 0.55f;
    cut.put(far, hex(0x8A5C7C));
    // The near ridge.
    Mask land = ridge(0.87f, 0.03f, 171);
    for (int t = 0; t < 9; ++t) {
        const float u = (float(t) + 0.5f + 0.6f * (bakeHash(t, 172) - 0.5f)) / 9.0f;
        orchardTree(land, u * layerSize, groundAt(u, 0.87f, 0.03f, 171) + 4, 15 + 11 * bakeHash(t, 177), 200 + t);
    }
    cut.put(land, plum);
    // The warm rim: the near crowns less themselves moved down and to the left.
    Mask rim(layerSize, layerSize);
    for (int y = 0; y < layerSize; ++y)
        for (int x = 0; x < layerSize; ++x) {
            const int sx = std::max(x - 2, 0), sy = std::min(y + 3, layerSize - 1);
            rim.at(x, y) = std::max(land.at(x, y) - land.at(sx, sy), 0.0f);
        }
    rim = blurMask(rim, 1);
    for (size_t i = 0; i < rim.v.size(); ++i) rim.v[i] *= 0.6f * land.v[i];
    blendMask(cut.fg, rim, mix(plum, hex(0xE8A070), 0.7f));
    if (caption) outlinedText(cut, layerText(caption, Font::serifItalic, 30, 256, 40), plum, cream, 2);
    return cut;
}

// The comet's sky: the scene clears to white, and its masked layer turns that white into a dusk
// haze, deep blue above and warm over the hills (the frame times the mask, plus the picture),
// so the comet shines against an evening sky rather than a white page, and the shafts of light
// added over it later still leave it blue.
void duskHaze(Canvas& fg, Canvas& mask, const Mask& cover)
{
    for (int y = 0; y < layerSize; ++y)
        for (int x = 0; x < layerSize; ++x) {
            const size_t i = size_t(y) * layerSize + size_t(x);
            const float open = 1 - std::clamp(cover.v[i], 0.0f, 1.0f), v = smooth(0.0f, 0.86f, float(y) / layerSize);
            mask.px[i] = mask.px[i] * (0.42f + 0.5f * v);
            fg.px[i] = fg.px[i] + mix(hex(0x1E3070), hex(0x2A1408), v) * open;
        }
}

// The closing card's tree, painted as a small lit orchard tree rather than a flat sign: a warm
// glow in the dusk behind it, a soft shadow on the ground, a trunk tapering up from a flared
// foot into two boughs, and a crown of leafy clumps, each lit from the upper left like a ball
// and as part of the whole crown (sunlit sage on top, deep green in its shade, a warm rim of
// dusk light on its lower right) with a
// leafy grain, the clumps at the front overlapping those behind. A few apples hang in the
// front clumps, each with a highlight. Laid out in screen-shaped units (x over layerAspect).
void paintTree(Canvas& c)
{
    struct Clump {
        float x, y, r;
    };
    // Back to front: the upper and outer clumps first, the lower middle ones over them.
    const Clump clumps[] = {{256, 84, 26},  {222, 96, 24},  {292, 94, 25},  {196, 122, 22}, {318, 120, 22},
                            {240, 108, 27}, {275, 110, 27}, {212, 142, 23}, {302, 142, 23}, {256, 128, 29},
                            {234, 150, 22}, {280, 152, 22}, {256, 158, 19}};
    const Clump apples[] = {{238, 118, 5}, {284, 128, 5}, {252, 150, 5}, {214, 140, 4.5f}, {300, 148, 4.5f}};
    const float lx = -0.5f, ly = -0.65f, lz = 0.57f; // towards the light, unit length
    auto sx = [](int x) { return 256 + (float(x) + 0.5f - 256) / layerAspect; };
    for (int y = 0; y < layerSize; ++y)
        for (int x = 0; x < layerSize; ++x) {
            const float px = sx(x), py = float(y) + 0.5f;
            Rgb col = c.at(x, y);
            // The glow behind the crown and the shadow under the tree.
            const float glow = std::hypot(px - 256, (py - 130) * 1.1f) / 120;
            col = col + hex(0x6A4A58) * (0.55f * std::exp(-glow * glow));
            const float shadow = std::hypot((px - 258) / 70, (py - 226) / 9);
            col = mix(col, hex(0x1C1426), 0.55f * smooth(1.0f, 0.2f, shadow));
            // The trunk: its half width narrows from the foot (y 226) up to the crown (y 150),
            // flaring at the foot; shaded across from its lit left side.
            const float t = std::clamp((226 - py) / 76, 0.0f, 1.0f);
            const float centre = 256 + 2.5f * std::sin(t * 2.4f);
            const float half = 5.5f - 2.5f * t + 5.0f * std::exp(-t * 14);
            if (py > 140 && py < 228) {
                const float a = std::clamp(half - std::abs(px - centre) + 0.5f, 0.0f, 1.0f) * smooth(228, 224, py);
                const float across = std::clamp((px - centre) / half, -1.0f, 1.0f);
                const Rgb bark = mix(hex(0x8A6446), hex(0x3A2418), smooth(-0.8f, 0.9f, across)) * (0.9f + 0.2f * fbm(px / 40, py / 12, 8, 3, 301));
                col = mix(col, bark, a);
            }
            // Two boughs from the trunk up into the crown.
            const float boughs[][4] = {{256, 178, 226, 140}, {257, 170, 288, 136}};
            for (const auto& b : boughs) {
                const float bx = b[2] - b[0], by = b[3] - b[1], k = std::clamp(((px - b[0]) * bx + (py - b[1]) * by) / (bx * bx + by * by), 0.0f, 1.0f);
                const float d = std::hypot(px - b[0] - k * bx, py - b[1] - k * by), w = 3.2f - 1.8f * k;
                col = mix(col, hex(0x4A3020), std::clamp(w - d + 0.5f, 0.0f, 1.0f));
            }
            // The crown, clump over clump.
            for (const Clump& k : clumps) {
                const float dx = (px - k.x) / k.r, dy = (py - k.y) / k.r, d2 = dx * dx + dy * dy;
                // A leafy edge: the clump's outline wavers a little with the grain.
                const float grain = fbm(px / 64, py / 64, 8, 4, 302);
                const float edge = 1 + 0.12f * (grain - 0.5f);
                const float a = std::clamp((edge - std::sqrt(d2)) * k.r / 1.6f + 0.5f, 0.0f, 1.0f);
                if (a <= 0) continue;
                const float dz = std::sqrt(std::max(0.0f, 1 - std::min(d2, 1.0f)));
                // Lit half as its own ball, half as part of the crown as a whole, so the clumps
                // read as one round crown and not as a heap of balls.
                const float cx = (px - 256) / 82, cy = (py - 120) / 66;
                const float cz = std::sqrt(std::max(0.0f, 1 - std::min(cx * cx + cy * cy, 1.0f)));
                const float own = dx * lx + dy * ly + dz * lz, whole = cx * lx + cy * ly + cz * lz;
                const float lit = std::clamp(0.15f + 0.85f * (0.5f * own + 0.5f * whole), 0.0f, 1.0f);
                Rgb leaf = mix(hex(0x24482E), hex(0x6E9A62), smooth(0.0f, 0.7f, lit));
                leaf = mix(leaf, hex(0xC4DCA6), smooth(0.65f, 1.0f, lit));
                leaf = leaf * (0.82f + 0.36f * grain);
                // The dusk's warm light along each clump's lower right rim.
                leaf = leaf + hex(0x5A3A34) * (0.6f * smooth(0.55f, 1.0f, std::sqrt(d2)) * smooth(-0.2f, 0.8f, dx + 0.4f * dy));
                col = mix(col, leaf, a);
            }
            for (const Clump& k : apples) {
                const float d = std::hypot(px - k.x, py - k.y);
                const float a = std::clamp(k.r - d + 0.7f, 0.0f, 1.0f);
                if (a <= 0) continue;
                const float hi = std::hypot(px - (k.x - 0.35f * k.r), py - (k.y - 0.4f * k.r)) / (0.45f * k.r);
                const Rgb apple = mix(hex(0x9A3022), hex(0xE0704A), smooth(1.0f, -0.4f, (px - k.x + py - k.y) / k.r)) +
                                  hex(0x604030) * std::exp(-hi * hi);
                col = mix(col, apple, a);
            }
            c.at(x, y) = col;
        }
}

// The closing card: the tree and the thanks on a dusk that darkens to black at the edges.
Canvas closingPicture()
{
    Canvas c(layerSize, layerSize, white);
    paint(c, [](float u, float v, Rgb) {
        float x = (u - 0.5f) * 1.33f, y = v - 0.45f;
        return mix(hex(0x8A7494), hex(0x1C1426), smooth(0.15f, 0.95f, std::sqrt(x * x + y * y)));
    });
    paintTree(c);
    blendMask(c, layerText("rovoza", Font::sansBold, 96, 256, 285), cream * 0.92f);
    blendMask(c, layerText("thanks for watching", Font::serifItalic, 34, 256, 370), peach);
    blendMask(c, layerText("the rovoza crew", Font::sans, 28, 256, 440), mix(paleGreen, cream, 0.5f));
    return c;
}

// ---------------------------------------------------------------------------------------------
// Text pictures of the timing script (whole 256-pixel tiles, shown as squares)

// Lines of text set on a picture of whole tiles, centred on the tiles (which start 255 pixels
// apart, so four tiles show 1021 columns).
struct TextSpec {
    std::vector<std::string> lines;
    Font font;
    int size;
    float middle = 128; // the row the block of lines is centred on
};

// One line centred across the picture at height cy.
Mask setLine(int w, const std::string& line, Font font, int size, float cy)
{
    return textMask(w, 256, line, font, size, float(255 * (w / 256)) / 2.0f, cy);
}

// The coverage of the lines: one line on the picture's middle row, two above and below it.
Mask setText(int w, const TextSpec& t)
{
    Mask all(w, 256);
    const int n = int(t.lines.size());
    for (int i = 0; i < n; ++i) {
        float cy = t.middle + (float(i) - float(n - 1) / 2.0f) * float(t.size) * 1.2f;
        all = maxMask(all, setLine(w, t.lines[size_t(i)], t.font, t.size, cy));
    }
    return all;
}

// The largest size up to maxSize at which every line fits into the picture with a margin.
int fitLines(int w, const std::vector<std::string>& lines, Font font, int maxSize)
{
    int size = maxSize;
    for (const std::string& l : lines) size = std::min(size, fitTextSize(l, font, maxSize, float(255 * (w / 256)) * 0.86f));
    return size;
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (true) {
        size_t bar = text.find('|', pos);
        lines.push_back(text.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos));
        if (bar == std::string::npos) break;
        pos = bar + 1;
    }
    return lines;
}

TextSpec fitted(int w, const std::string& text, Font font, int maxSize)
{
    std::vector<std::string> lines = splitLines(text);
    return {lines, font, fitLines(w, lines, font, maxSize)};
}

// The same lines centred on row `middle` of the picture: a title that stands near the frame's
// edge sets its letters towards that edge of its tiles, for the margin holds the tiles inside.
TextSpec onRow(TextSpec t, float middle)
{
    t.middle = middle;
    return t;
}

// How far the glow of glowText is held off its letters, in pixels of the picture.
constexpr int rimWidth = 5;

// Light text on black with a soft glow, for `add` pictures. An added picture can only brighten,
// so the glow is held off the letters by a narrow rim where nothing is added: there the scene
// shows unlit, a darker edge between each thin stroke and the light round it, and the letters
// read over a light scene as well as a dark one.
Canvas glowText(int w, const TextSpec& t, Rgb colour, float glowLevel = 0.45f)
{
    Canvas c(w, 256);
    Mask m = setText(w, t);
    const Mask wide = blurMask(dilate(m, 10), 9), rim = blurMask(dilate(m, rimWidth), 2);
    Mask halo(m.w, m.h);
    for (size_t i = 0; i < halo.v.size(); ++i) halo.v[i] = wide.v[i] * (1 - std::clamp(rim.v[i], 0.0f, 1.0f));
    addMask(c, halo, amber * glowLevel);
    blendMask(c, m, colour);
    return c;
}

// Dark text on white, for `multiply` pictures.
Canvas inkText(int w, const TextSpec& t, Rgb colour)
{
    Canvas c(w, 256, white);
    Mask m = setText(w, t);
    blendMask(c, blurMask(m, 3), mix(colour, white, 0.6f), 0.5f);
    blendMask(c, m, colour);
    return c;
}

// A text/mask pair for `masked` pictures from the letters' coverage: cream letters in a plum
// edge `edgeWidth` wide, legible on any scene.
void maskedLetters(Pictures& out, const char* name, const char* maskName, const Mask& m, int edgeWidth)
{
    Canvas fg(m.w, m.h), mask(m.w, m.h, white);
    Mask edge = dilate(m, edgeWidth);
    blendMask(fg, edge, plum);
    blendMask(fg, m, cream);
    blendMask(mask, edge, black);
    add(out, name, fg);
    add(out, maskName, mask);
}

void maskedText(Pictures& out, const char* name, const char* maskName, int w, const TextSpec& t)
{
    maskedLetters(out, name, maskName, setText(w, t), std::max(3, t.size / 14));
}

// The coverage moved sideways so that its last covered column is `right`.
Mask alignRight(const Mask& m, int right)
{
    int last = -1;
    for (int x = 0; x < m.w; ++x)
        for (int y = 0; y < m.h && last < x; ++y)
            if (m.at(x, y) > 0.01f) last = x;
    Mask out(m.w, m.h);
    const int shift = last < 0 ? 0 : right - last;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (x - shift >= 0 && x - shift < m.w) out.at(x, y) = m.at(x - shift, y);
    return out;
}

// The credits: light lines on an even plum card, blended with its opacity. The card has no
// frame, so every tile edge is the same plum. It is a low strip under the blossom, the roles and
// the crew each on a line of their own as wide as the strip allows, so both read at 640x480 and
// the blossom keeps the frame above it.
Canvas creditsCard()
{
    Canvas c(1024, 256, plum);
    const char* roles = "code · music · graphics";
    const char* crew = "the rovoza crew";
    blendMask(c, setLine(1024, roles, Font::serifItalic, fitTextSize(roles, Font::serifItalic, 92, 900), 78),
              mix(peach, cream, 0.6f));
    blendMask(c, setLine(1024, crew, Font::sansBold, fitTextSize(crew, Font::sansBold, 100, 900), 182), cream);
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
            float ring = std::clamp(5.0f - std::fabs(r - 100), 0.0f, 1.0f);
            float petals = std::clamp(4.5f - std::fabs(r - (55 + 25 * std::cos(a * 6))), 0.0f, 1.0f);
            m.at(x, y) = std::max(ring, petals);
        }
    for (int k = 0; k < 12; ++k) {
        float a = float(k) / 12 * 2 * pi;
        softDisc(m, 127.5f + 112 * std::cos(a), 127.5f + 112 * std::sin(a), 5, 1.5f);
    }
    // Soft lines: the rosette turns all through the build, and thin crisp lines sweeping round
    // would flip the pixels they cross.
    // Faint: it turns over the dome's mist beside the planet and stays a watermark, not a
    // second subject.
    blendMask(c, blurMask(m, 4), plum, 0.5f);
    return c;
}

// Fireflies over the closing picture (one tile, added): soft amber and cream glows on black,
// all inside the tile's inscribed circle, so the tile can turn without its corners showing.
Canvas fireflies()
{
    Canvas c(256, 256, black);
    Mask glow(256, 256), core(256, 256);
    BakeRandom rnd(222);
    for (int i = 0; i < 70; ++i) {
        // None within 66 pixels of the middle, which turns about itself over the closing card's
        // name and thanks, so the letters stand clear of the glows however far they have turned
        // and spread.
        float a = rnd.range(0, 2 * pi), r = 120.0f * std::sqrt(rnd.range(0.3f, 0.9f));
        float x = 128 + r * std::cos(a), y = 128 + r * std::sin(a), size = rnd.range(3, 7);
        softDisc(glow, x, y, size * 1.6f, size, 1.0f);
        // A heart as soft as its glow is wide: the glows sweep round by several pixels a frame.
        softDisc(core, x, y, size * 0.5f, size * 0.7f, 1.0f);
    }
    addMask(c, glow, amber * 0.45f);
    addMask(c, core, cream * 0.5f);
    return c;
}

// Where point (u, v) of a one-tile picture shown centred at picsize `size` falls on a 1024 x 768
// frame, in pixels (the visible frame spans 0.5523 by 0.4142 either way at depth 1).
std::pair<float, float> framePixel(float size, float u, float v)
{
    constexpr float frameX = 0.5523f, frameY = 0.4142f;
    const float x = (u - 0.5f) * 2 * size, y = (0.5f - v) * 2 * size;
    return {(x + frameX) / (2 * frameX) * 1024, (frameY - y) / (2 * frameY) * 768};
}

// The logo's light, added over the whole frame where the opening's logo stands, shown centred at
// logoGlowSize: as the show takes the logo away, its letters flare in this glow, which fades out
// over a beat, so the logo dissolves into light instead of vanishing in one frame.
Canvas logoGlow()
{
    const Mask word = logoWord();
    const Mask soft = blurMask(dilate(word, 4), 6), wide = blurMask(dilate(word, 12), 14);
    Canvas c(256, 256, black);
    paint(c, [&](float u, float v, Rgb) {
        const auto [sx, sy] = framePixel(logoGlowSize, u, v);
        // The layer spans the frame: 512 pixels across its width and down its height.
        const int lx = int(sx / 1024 * float(layerSize)), ly = int(sy / 768 * float(layerSize));
        if (lx < 0 || ly < 0 || lx >= word.w || ly >= word.h) return black;
        return amber * (0.45f * wide.at(lx, ly)) + cream * (0.4f * soft.at(lx, ly));
    });
    return c;
}

// The greetings' night, cut over the whole frame by its mask (drawn as frame × mask + night):
// a deep blue sky turning violet towards a soft glow of dusk along the ground, a few large soft
// stars, and a window with a wide soft edge where the knot of lights turns. The knot turns over
// the canopy's bark ring, and the window is an ellipse lying wholly inside the ring's outline:
// through it the leaves show in the ring's opening, the bark round it fading into the night
// before its outer edge, so the ring reads as a round portal the knot turns in, and no outline
// of it is cut across by the window. The picture holds still, so its soft stars and the
// window's edge never move. It is shown at nightSize (one tile, centred), so only the middle of
// the canvas is on screen; the shapes are laid out in screen pixels of a 1024 × 768 frame and
// mapped back to the canvas.
constexpr float nightWindowInner = 240, nightWindowOuter = 380; // open inside, closed outside
constexpr float nightWindowFlat = 1.75f; // the window's width over its height
// The ring's opening as it stands on a 1024 x 768 frame: an ellipse (centre, half axes, and its
// long axis turned up to the right by holeTurn). Its rim is the wreath's inner outline, a hard
// edge of the geometry between the leaves seen through the opening and the wreath's inner wall;
// the night dims the frame along it and lays a band of soft lilac mist there instead, so the
// opening reads as a glowing portal and the knot's lights pass through mist at its rim.
constexpr float holeX = 503, holeY = 408.5f, holeA = 184, holeB = 82, holeTurn = 7.1f * pi / 180;
constexpr float holeRimWidth = 36, holeRimDip = 0.9f;
// How far (screen pixels, near enough) a point lies from the opening's rim.
float fromHoleRim(float sx, float sy)
{
    const float dx = sx - holeX, dy = sy - holeY;
    const float x = dx * std::cos(holeTurn) - dy * std::sin(holeTurn);
    const float y = dx * std::sin(holeTurn) + dy * std::cos(holeTurn);
    const float f = std::hypot(x / holeA, y / holeB);
    const float slope = std::hypot(x / (holeA * holeA), y / (holeB * holeB)) / std::max(f, 1e-3f);
    return (f - 1) / std::max(slope, 1e-4f);
}
// The mist over the rim, from 1 on it to 0 a few widths off.
float holeRim(float sx, float sy)
{
    const float d = fromHoleRim(sx, sy) / holeRimWidth;
    return std::exp(-d * d);
}
void nightFrame(Pictures& out)
{
    auto screen = [](float u, float v) { return framePixel(nightSize, u, v); };
    // A few large stars in the sky about the window, none over the header at the top left.
    struct Star {
        float x, y, radius, light;
    };
    const Star stars[] = {{870, 70, 16, 0.55f}, {960, 230, 11, 0.4f}, {70, 250, 13, 0.45f},
                          {185, 40, 10, 0.35f}, {640, 32, 9, 0.3f},   {910, 420, 10, 0.3f},
                          {40, 420, 9, 0.3f},   {455, 28, 7, 0.25f}};
    Canvas fg(256, 256), mask(256, 256);
    // The window closes sooner below its centre, so the greetings under it stand on the night.
    auto open = [](float sx, float sy) {
        const float dy = (sy - knotScreenY) * nightWindowFlat;
        return smooth(nightWindowOuter, nightWindowInner, std::hypot(sx - knotScreenX, dy > 0 ? dy * 1.45f : dy));
    };
    paint(mask, [&](float u, float v, Rgb) {
        const auto [sx, sy] = screen(u, v);
        const float level = open(sx, sy) * (1 - holeRimDip * holeRim(sx, sy));
        return Rgb{level * 0.94f, level * 0.95f, level};
    });
    paint(fg, [&](float u, float v, Rgb) {
        const auto [sx, sy] = screen(u, v);
        const float down = std::clamp(sy / 768, 0.0f, 1.0f);
        Rgb sky = mix(hex(0x26347A), hex(0x5A4496), smooth(0.05f, 0.85f, down));
        sky = sky + hex(0x8A4A4A) * (0.7f * smooth(0.78f, 1.08f, down)); // the dusk along the ground, below the greetings
        // A soft shade of deep indigo where the greetings stand, so their pale letters read.
        // A rounded oblong, its edge spread over a hundred pixels or more, so it shows no rim.
        const float shadeX = std::abs(sx - 512) / 470, shadeY = std::abs(sy - 630) / 150;
        const float shade = smooth(1.05f, 0.5f, std::sqrt(std::sqrt(std::pow(shadeX, 4.0f) + std::pow(shadeY, 4.0f))));
        sky = mix(sky, hex(0x0E0A28), 0.92f * shade);
        for (const Star& s : stars) {
            const float d = std::hypot(sx - s.x, sy - s.y) / s.radius;
            sky = sky + hex(0xE8E4FF) * (s.light * std::exp(-d * d));
        }
        // A haze of violet about the window, its edge spread over hundreds of pixels, so the
        // night brightens towards the knot and the window's edge shows no rim.
        const float haze = std::hypot(sx - knotScreenX, (sy - knotScreenY) * 1.4f) / 420;
        const Rgb night = (sky * 1.21f + hex(0x3A2A60) * (0.6f * std::exp(-haze * haze))) * (1 - open(sx, sy));
        return night + hex(0xA88CC0) * (0.85f * holeRim(sx, sy) * open(sx, sy));
    });
    add(out, "dusk.jpg", fg);
    add(out, "duskmask.jpg", mask);
}

// The greetings' swirl of night mist (one tile, added): swirlArms soft arms of violet and rose
// light winding out from the knot, shown centred on it and turned by the timing script, so the
// whole night turns with the knot. Dark inside swirlHole, where the knot's own lights turn, and
// at the tile's inscribed circle, so the turning tile shows no edge. The arms are broad, and
// turned fast enough that each pixel they pass changes by a few levels a frame, never in single
// steps.
constexpr int swirlArms = 7;
constexpr float swirlHole = 0.3f;
Canvas nightSwirl()
{
    Canvas c(256, 256, black);
    paint(c, [](float u, float v, Rgb) {
        const float x = u * 2 - 1, y = v * 2 - 1, r = std::hypot(x, y), a = std::atan2(y, x);
        // A rounded triangle across the arms, not a cosine: turned, every pixel then rises and
        // falls by the same few levels a frame and only turns at an arm's crest and between arms.
        const float phase = (float(swirlArms) * a + 5.0f * r + 1.5f * fbm(u, v, 2, 2, 251)) / (2 * pi);
        const float arm = smooth(-0.1f, 1.1f, std::fabs(2 * (phase - std::floor(phase)) - 1));
        const float reach = smooth(swirlHole, swirlHole + 0.3f, r) * smooth(0.98f, 0.8f, r);
        // Violet to a deep rose, little green in either: the greetings' letters add over it, and
        // stay short of white.
        const Rgb tint = mix(hex(0xA040D8), hex(0xD04898), smooth(0.4f, 0.9f, r));
        return tint * (0.55f * arm * reach);
    });
    return c;
}

// Shafts of evening light for the breakdown, 1024 x 256, shown as four tiles side by side and
// drawn added: broad warm bands leaning a little, of different widths and strengths, soft at
// both sides (their edges rise over tens of pixels on the screen), which the timing script slides
// across the frame a few pixels a frame. Dark at the top and bottom rows, so the tiles' upper and
// lower edges show nothing; no band near the picture's two ends, which pass the frame's edges.
Canvas seedLight()
{
    Canvas c(1024, 256, black);
    struct Shaft {
        float at, width, strength;
    };
    const Shaft shafts[] = {{0.16f, 0.035f, 0.5f}, {0.27f, 0.06f, 1.0f}, {0.36f, 0.025f, 0.6f}, {0.47f, 0.05f, 0.8f},
                            {0.6f, 0.07f, 1.0f},   {0.7f, 0.03f, 0.55f}, {0.8f, 0.05f, 0.85f}};
    paint(c, [&](float u, float v, Rgb) {
        // Leaning to the right at the top (v = 0 is the picture's top row); 4 tiles wide, 1 high.
        const float x = u + (0.5f - v) * 0.03f;
        float light = 0;
        for (const Shaft& s : shafts) {
            const float d = (x - s.at) / s.width;
            light += s.strength * std::exp(-d * d);
        }
        const float ends = smooth(0.02f, 0.1f, u) * smooth(0.98f, 0.9f, u);
        const float fall = 0.55f + 0.45f * smooth(1.0f, 0.1f, v); // brighter towards the top
        const float rows = smooth(0.0f, 0.03f, v) * smooth(1.0f, 0.97f, v);
        return mix(amber, peach, 0.4f) * (0.7f * std::min(light, 1.3f) * ends * fall * rows);
    });
    return c;
}

// Shafts of dusk light drifting over the opening, added over the whole frame: two tiles side by
// side, the show sliding them right across the frame for the whole opening. The shafts are soft
// enough for two tiles drawn large, which leaves the texture table room for a picture of the
// demo maker's own. The eye's walk
// halts on one frame in ten; the shafts keep moving on it, so that frame is not still. Each shaft
// is narrow and bright enough for a slope of about a level a pixel, so at a few pixels a frame
// it changes by whole levels, and soft enough that it never reads as an edge. Amber with little
// blue, so added over the cream logo it warms it short of white.
Canvas duskShafts()
{
    Canvas c(512, 256, black);
    struct Shaft {
        float at, width, strength;
    };
    std::vector<Shaft> shafts;
    unsigned seed = 9173;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (float at = 0.02f; at < 0.98f; at += 0.022f + 0.02f * next())
        shafts.push_back({at, 0.006f + 0.008f * next(), 0.45f + 0.55f * next()});
    paint(c, [&](float u, float v, Rgb) {
        // Leaning to the right at the top (v = 0 is the picture's top row).
        const float x = u + (0.5f - v) * 0.02f;
        float light = 0;
        for (const Shaft& s : shafts) {
            const float d = (x - s.at) / s.width;
            if (std::fabs(d) < 4) light += s.strength * std::exp(-d * d);
        }
        const float ends = smooth(0.0f, 0.02f, u) * smooth(1.0f, 0.98f, u);
        const float fall = 0.6f + 0.4f * smooth(1.0f, 0.15f, v); // brighter towards the top
        return hex(0xE89048) * (0.5f * std::min(light, 1.4f) * ends * fall);
    });
    return c;
}

// The press's hills behind the swaying sheets (a layer, so in the frame's own coordinates). The
// sheets fill the left third; in the other two a low morning sun stands behind the far row of
// trees: a warm glow in the mist round it, faint rays fanning up from it into the sky, and a
// golden light on the hills that fades towards the near rows, which stay in their own green.
// All of it is soft and still, so it gives the eye depth and light without adding any shimmer.
// The press's hills: like orchardLandscape, but each tree a cluster of round lobes shaded as
// solids, lit from the sun's side and darker underneath, with a soft shadow at its foot and a
// rim of haze where it faces the light; nearer rows are larger and hold more contrast, farther
// ones sink into the mist. Every edge falls off over a few texels, for the veil sways across
// them and a hard one would flip as it passes.
Canvas pressHills(float sunU)
{
    constexpr int seed = 3;
    const Rgb skyTop = hex(0xA8BCCC), skyLow = hex(0xE4CCB4), hills = hex(0x6E9A5E);
    const Rgb leafLit = hex(0xA8C47E), leafShade = hex(0x3E6248), haze = hex(0xF4DCB4);
    Canvas c(layerSize, layerSize);
    paint(c, [&](float, float v, Rgb) { return mix(skyTop, skyLow, smooth(0.0f, 0.7f, v)); });
    const float n = float(layerSize);
    for (int row = 0; row < 3; ++row) {
        const float depth = float(row) / 2.0f; // 0 far, 1 near
        const float base = 0.55f + 0.13f * float(row);
        const float keep = 0.45f + 0.55f * depth; // how much of its own colour a row keeps from the mist
        const Rgb ground = mix(mix(skyLow, hills, 0.35f), hills * 0.75f, depth);
        auto groundAt = [&](float u) {
            return base - 0.04f * std::sin(u * 5 + float(row + seed)) - 0.03f * fbm(u, 0.3f * float(row), 4, 3, seed + row);
        };
        // The ground, its ridge softened over three texels, darker towards the foot of the row.
        paint(c, [&](float u, float v, Rgb old) {
            const float h = groundAt(u), cover = smooth(h - 1.5f / n, h + 1.5f / n, v);
            const Rgb g = mix(ground * 1.06f, ground * 0.86f, smooth(h, h + 0.12f, v));
            return mix(old, g, cover);
        });
        const int trees = 9 + row * 4;
        for (int t = 0; t < trees; ++t) {
            const float u = (float(t) + 0.5f + 0.4f * (bakeHash(seed, row, t) - 0.5f)) / float(trees);
            const float h = base - 0.04f * std::sin(u * 5 + float(row + seed));
            const float crown = (0.025f + 0.02f * depth) * n * (0.85f + 0.35f * bakeHash(seed + 5, row, t));
            const float cx = u * n, cy = h * n - crown * 1.1f;
            // Light from the sun's side, across the frame and a little from above.
            float lx = (sunU - u) * 3.0f, ly = -0.6f;
            const float ll = std::sqrt(lx * lx + ly * ly + 0.5f);
            lx /= ll;
            ly /= ll;
            const float lz = std::sqrt(0.5f) / ll;
            // A soft shadow on the ground at the foot, and the trunk.
            paint(c, [&](float pu, float pv, Rgb old) {
                const float x = (pu * n - cx) * layerAspect, y = pv * n - h * n;
                const float d = (x * x) / (crown * crown * 1.6f) + (y * y) / (crown * crown * 0.08f);
                Rgb out = mix(old, old * 0.78f, 0.6f * std::exp(-d) * keep);
                const float trunk = smooth(crown * 0.12f, crown * 0.05f, std::abs(x)) *
                                    smooth(cy - 0.2f * crown, cy + 0.3f * crown, pv * n) *
                                    smooth(h * n + 2.0f, h * n, pv * n);
                return mix(out, mix(ground, hex(0x4A3C30), 0.5f * keep), trunk);
            });
            // Three lobes, back to front: two shoulders and the crown's top.
            struct Lobe {
                float dx, dy, r;
            };
            const float tilt = bakeHash(seed + 9, row, t) - 0.5f;
            const Lobe lobes[] = {{-0.55f, 0.25f, 0.62f}, {0.55f, 0.2f, 0.66f}, {0.1f * tilt, -0.25f, 0.8f}};
            for (const Lobe& l : lobes) {
                const float lcx = cx + l.dx * crown / layerAspect, lcy = cy + l.dy * crown, r = l.r * crown * 1.15f;
                paint(c, [&](float pu, float pv, Rgb old) {
                    const float x = (pu * n - lcx) * layerAspect, y = pv * n - lcy;
                    const float d = std::sqrt(x * x + y * y);
                    if (d > r + 3.0f) return old;
                    const float cover = smooth(r + 3.0f, r - 3.0f, d);
                    const float nx = x / r, ny = y / r, nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
                    const float lit = std::clamp(nx * lx + ny * ly + nz * lz, 0.0f, 1.0f);
                    // Leafy grain over the lobe, broad enough to stay still under the veil.
                    const float grain = fbm(pu * 6, pv * 6, 8, 2, seed + row * 31 + t) - 0.5f;
                    Rgb leaf = mix(leafShade, leafLit, std::clamp(0.15f + 0.85f * lit + 0.08f * grain, 0.0f, 1.0f));
                    // Haze catches the rim that faces the sun.
                    const float rim = std::pow(std::clamp(1 - nz, 0.0f, 1.0f), 2.0f) * std::max(0.0f, nx * lx + ny * ly);
                    leaf = mix(leaf, haze, 0.5f * rim);
                    const Rgb tone = mix(mix(skyLow, ground, 0.6f), leaf, keep);
                    return mix(old, tone, cover);
                });
            }
        }
        // Mist settles in front of each row.
        paint(c, [&](float, float v, Rgb old) {
            return mix(old, mist, 0.35f * smooth(base + 0.1f, base - 0.05f, v) * (1 - depth * 0.5f));
        });
    }
    return c;
}

Canvas pressLandscape()
{
    constexpr float sunU = 0.74f, sunV = 0.5f;
    Canvas c = pressHills(sunU);
    const Rgb sunlight = hex(0xFFE2AE), haze = hex(0xF4C89A);
    paint(c, [&](float u, float v, Rgb old) {
        const float dx = (u - sunU) / layerAspect, dy = v - sunV;
        const float d2 = dx * dx + dy * dy;
        // Nearer rows stand in front of the light and keep their colour.
        const float far = smooth(0.82f, 0.6f, v);
        const float core = std::exp(-d2 / 0.012f), glow = std::exp(-d2 / 0.09f);
        // Rays only above the sun, spreading out and fading with distance from it.
        const float angle = std::atan2(dy, dx);
        const float ray = std::pow(0.5f + 0.5f * std::cos(angle * 11.0f + 0.6f), 3.0f);
        const float rays = ray * smooth(0.02f, -0.12f, dy) * std::exp(-d2 / 0.2f);
        Rgb out = mix(old, haze, 0.4f * glow * far);
        out = mix(out, sunlight, std::min(0.85f * core + 0.3f * rays, 1.0f) * far);
        return out;
    });
    return c;
}

// The green veil of the press, seen at a third of its colour and folding over itself: an even
// tint down each line of the sheet, for waves that faint would change by less than a level a
// frame and flip where it folds. Its texture's u runs down the sheet, and so down the frame:
// the tint follows the hills behind it at each height, half-way to sage, so the veil's outline,
// sweeping over them as it sways, stands out by a fraction of what an even sage would.
Canvas pressVeil()
{
    const Canvas hills = pressLandscape();
    const Rgb sageVeil = mix(hex(0x2E6A4A), paleGreen, 0.5f);
    Canvas c(256, 256);
    paint(c, [&](float u, float, Rgb) {
        // The veil's copy: its axis 4.988 above the eye, 7.09 in front, and 9.3 long.
        const float y = (4.988f - 9.3f * u) / (7.0889f * 0.41421f);
        const int row = std::clamp(int((1 - y) / 2 * float(hills.h)), 0, hills.h - 1);
        Rgb behind{0, 0, 0};
        const int from = hills.w / 4, to = hills.w * 3 / 5;
        for (int x = from; x < to; ++x) behind = behind + hills.at(x, row) * (1.0f / float(to - from));
        return mix(behind, sageVeil, 0.45f);
    });
    return c;
}

// The light that pulses on the kick (one tile, added): a soft warm glow on black, black at the
// tile's inscribed circle, so it scales up without an edge showing.
Canvas pulseLight()
{
    Canvas c(256, 256, black);
    paint(c, [](float u, float v, Rgb) {
        float x = u * 2 - 1, y = v * 2 - 1, r2 = x * x + y * y;
        float edge = std::clamp(1 - r2, 0.0f, 1.0f);
        return cream * (0.8f * std::exp(-r2 * 3.0f) * edge * edge);
    });
    return c;
}

void timingPictures(Pictures& out)
{
    // Added over the opening's dusk: peach letters in an amber haze held off their strokes, dim
    // enough that over the lit tori they warm the colour rather than burn it white.
    // Set low in its tiles, so the letters stand on the dark band of trees under the tori.
    add(out, "misty.jpg", glowText(1024, onRow(fitted(1024, "misty orchards", Font::sansLight, 150), 160), peach * 0.86f, 0.3f));
    maskedText(out, "canopy.jpg", "canopymask.jpg", 1024, fitted(1024, "under the canopy", Font::serifItalic, 130));
    // Two lines on two tiles, so the title stands over the open sky right of the sheets.
    add(out, "press.jpg", inkText(512, fitted(512, "the cider|press", Font::serifItalic, 110), plum));
    // Cut in by its mask over the shells: cream letters with a plum edge read on gold and blue.
    maskedText(out, "bloom.jpg", "bloommask.jpg", 512, fitted(512, "in bloom", Font::serifItalic, 150));
    add(out, "credits.jpg", creditsCard());
    add(out, "emblem.jpg", emblem());
    add(out, "fireflies.jpg", fireflies());
    add(out, "nightfall.jpg", Canvas(256, 256, black));
    add(out, "daybreak.jpg", Canvas(256, 256, black));
    add(out, "logoglow.jpg", logoGlow());
    nightFrame(out);
    add(out, "pulse.jpg", pulseLight());
    add(out, "seedlight.jpg", seedLight());
    add(out, "duskshafts.jpg", duskShafts());
    // Cut in by its mask over the racing tunnel: cream letters in a plum edge read on the light
    // wall and on its dark valleys alike.
    maskedText(out, "faster.jpg", "fastermask.jpg", 512, fitted(512, "faster", Font::sansBold, 140));
    // Cut in over the comet's pale sky like the other titles: cream letters in a plum edge, which
    // reads against the sky and the light shafts drifting over it. Two tiles wide, shown at twice
    // the size of a four-tile one, so that with its mask it takes no more slots than one picture;
    // set high in its tiles, so that the tiles end inside the frame's margin above.
    maskedText(out, "tails.jpg", "tailsmask.jpg", 512, onRow(fitted(512, "tails of light", Font::serifItalic, 140), 76));
    maskedText(out, "greet.jpg", "greetmask.jpg", 512, onRow(fitted(512, "greetings to", Font::serifItalic, 110), 100));
    add(out, "swirl.jpg", nightSwirl());
    // The titles of the seed head, the dome and the grove: cream letters in a plum edge, cut in
    // by their masks, all at one size, large enough to read at 640x480. Set low in their tiles
    // and flush with their right end, they stand in the frame's lower right, one under another
    // of the scenes' subjects in the middle, and end where the frame's margin does.
    const char* const cornerTitles[][3] = {{"the seed", "seed.jpg", "seedmask.jpg"},
                                           {"a dome of mist", "dome.jpg", "domemask.jpg"},
                                           {"starlit grove", "grove.jpg", "grovemask.jpg"}};
    int cornerSize = 130;
    for (const auto& c : cornerTitles) cornerSize = std::min(cornerSize, fitLines(512, {c[0]}, Font::serifItalic, 130));
    for (const auto& c : cornerTitles) {
        const TextSpec t{{c[0]}, Font::serifItalic, cornerSize, 184};
        const int edge = std::max(3, cornerSize / 14);
        maskedLetters(out, c[1], c[2], alignRight(setText(512, t), 511 - 6 - edge), edge);
    }
    // The greetings all at one size: two lines each, the size the longest line allows, cream
    // letters in a plum edge cut in by their masks like the titles, so they read crisply over
    // the night, its swirl and the knot's glow alike. Two tiles wide, shown at twice the size of
    // a four-tile picture, so that with its mask each takes the slots of one; set low in their
    // tiles, whose lower edge stands on the frame's margin.
    const char* const greetings[] = {"all demo|makers", "everyone who still|writes their own tools",
                                     "every party,|big and small", "the keepers of|old machines",
                                     "and you,|in the audience"};
    int size = 42;
    for (const char* g : greetings) size = std::min(size, fitLines(512, splitLines(g), Font::sans, 42));
    for (int i = 0; i < 5; ++i) {
        char name[32], maskName[32];
        std::snprintf(name, sizeof name, "greet%d.jpg", i + 1);
        std::snprintf(maskName, sizeof maskName, "greet%dmask.jpg", i + 1);
        maskedText(out, name, maskName, 512, {splitLines(greetings[i]), Font::sans, size, 184});
    }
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
    add(out, "shell.jpg", lowPassTiled(shell(), 2)); // the bloom's shells, seen small and edge-on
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
    add(out, "comet.jpg", cometPicture(), 100);
    // The comet's second, glowing layer adds nothing: drawn a little lower over the same mesh, it
    // would cut through the comet along the line where the two cross.
    add(out, "trail.jpg", Canvas(256, 256, black));
    add(out, "glass.jpg", lowPassTiled(glass(), 2)); // the grove's stars and columns, rolling
    add(out, "column.jpg", lowPassTiled(column(), 2));

    // The fixed pictures.
    // The star field's sprite and the glows of scenes 9 and 17: a small bright heart in a soft
    // halo, so that ninety of them over the tunnel read as stars, not as fog.
    add(out, "licht.jpg", glow(hex(0xFFB840) * 0.42f, 16.0f, 0.0f));
    // Glows added in clouds: peaks at about half, so overlapping sprites do not burn to white; the
    // dome's necklace of lights (licht3) soft all round, without rays to sweep across the frame.
    add(out, "licht3.jpg", glow(hex(0xFFC8B0) * 0.45f, 3.0f, 0.0f));
    // The seed head's glows: none. The show puts one on a corner of every face of the head, and
    // its mesh is fine enough for a smooth profile, so any light at all there would stand in
    // dotted rings over the whole head, like the grooves of a record.
    Canvas dew(128, 128, black);
    add(out, "licht4.jpg", dew);
    groveLayers(out);
    add(out, "tossi.jpg", tossi());
    add(out, "schwabbel.jpg", marble(hex(0x38180A), hex(0xFFF6E6), 221)); // deep folds: the wobble shows
    add(out, "schwabbel2.jpg", pressVeil());
    add(out, "po-7.jpg", pressLandscape()); // a hazy morning, not a white sky
    add(out, "po-5.jpg", orchardLandscape(7, hex(0xF4D8D0), hex(0xFFF4E4), hex(0x7E9A6A)));
    Cutout five = branchFrame(231, "dawn");
    add(out, "po-5fg.jpg", five.fg);
    add(out, "po-5mask.jpg", five.mask());
    Cutout four = hillCutout(nullptr);
    Canvas fourMask = four.mask();
    duskHaze(four.fg, fourMask, four.cover);
    add(out, "po4.jpg", four.fg);
    add(out, "po4mask.jpg", fourMask);
    add(out, "black256.jpg", Canvas(256, 256, black));
    Cutout logo = logoCutout();
    add(out, "logo.jpg", logo.fg);
    add(out, "logomask.jpg", logo.mask());
    // The dome's overlay is left empty: the planet, its moon and its lights are the scene, and
    // its title is a picture of the timing script.
    Cutout six;
    add(out, "po-6.jpg", six.fg);
    add(out, "po-6mask.jpg", six.mask());
    add(out, "po-1.jpg", poOne());
    Cutout one = seedFrame(); // its title is a picture of the timing script
    add(out, "po-1fg.jpg", one.fg);
    add(out, "po-1mask.jpg", one.mask());
    add(out, "qvlogo.jpg", closingPicture());

    timingPictures(out);
    return true;
}
