// The soundtrack's effects and master (music_master.h).
#include "music_master.h"

#include <cstdio>

#include <lame.h>

namespace music {

namespace {

// How far the master drives the mix's peak over full scale into the limiter, in dB.
constexpr float masterDriveDb = 1.4f;

// A biquad filter in direct form I, its coefficients normalised by a0.
struct Biquad {
    double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float run(float x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return float(y);
    }
};

// Peaking equaliser (the audio cookbook's biquad): gainDb at hz, bandwidth set by q.
Biquad peaking(double hz, double q, double gainDb)
{
    const double a = std::pow(10.0, gainDb / 40), w = twoPi * hz / sampleRate, alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha / a;
    const double b1 = -2 * std::cos(w) / a0;
    return {(1 + alpha * a) / a0, b1, (1 - alpha * a) / a0, b1, (1 - alpha / a) / a0};
}

// High shelf (the audio cookbook's biquad): gainDb above about hz, for the air of hats and tails.
Biquad highShelf(double hz, double gainDb)
{
    const double a = std::pow(10.0, gainDb / 40), w = twoPi * hz / sampleRate, cw = std::cos(w);
    const double alpha = std::sin(w) / 2 * std::sqrt(2.0), sa = 2 * std::sqrt(a) * alpha;
    const double a0 = (a + 1) - (a - 1) * cw + sa;
    return {a * ((a + 1) + (a - 1) * cw + sa) / a0, -2 * a * ((a - 1) + (a + 1) * cw) / a0,
            a * ((a + 1) + (a - 1) * cw - sa) / a0, 2 * ((a - 1) - (a + 1) * cw) / a0,
            ((a + 1) - (a - 1) * cw - sa) / a0};
}

// The highest of |x| at frame i and halfway to the next frame (a cubic through the four frames
// around), so that the limiter sees the peaks between frames that a decoder's output reaches.
float peakNear(const std::vector<float>& x, size_t i)
{
    float p = std::fabs(x[i]);
    if (i >= 1 && i + 2 < x.size()) p = std::max(p, std::fabs((9 * (x[i] + x[i + 1]) - x[i - 1] - x[i + 2]) / 16));
    return p;
}

// Stereo-linked peak limiter, worked out over the whole mix at once: the gain each frame needs to
// keep it and the way to the next frame under `ceiling`, released back towards unity over `release` seconds going forwards, and
// ramped down over `attack` seconds going backwards, so it is already down when a peak arrives.
// The gain never exceeds what a frame needs, so no frame passes the ceiling.
void limit(Mix& m, float ceiling, double attack, double release)
{
    std::vector<float> g(m.frames);
    for (size_t i = 0; i < m.frames; ++i) {
        const float peak = std::max(peakNear(m.l, i), peakNear(m.r, i));
        g[i] = peak > ceiling ? ceiling / peak : 1.0f;
    }
    const float rel = float(1 - std::exp(-1 / (release * sampleRate))), att = float(1 - std::exp(-1 / (attack * sampleRate)));
    for (size_t i = 1; i < m.frames; ++i) g[i] = std::min({g[i], g[i - 1] + (1 - g[i - 1]) * rel, i + 1 < m.frames ? g[i + 1] : 1.0f});
    for (size_t i = m.frames - 1; i-- > 0;) g[i] = std::min(g[i], g[i + 1] + (1 - g[i + 1]) * att);
    for (size_t i = 0; i < m.frames; ++i) {
        m.l[i] = std::clamp(m.l[i] * g[i], -ceiling, ceiling);
        m.r[i] = std::clamp(m.r[i] * g[i], -ceiling, ceiling);
    }
}

} // namespace

// Ping-pong delay of three sixteenths, fed back into the reverb send.
void applyDelay(Mix& m)
{
    size_t d = size_t(3 * sixteenth * sampleRate);
    std::vector<float> bufL(m.frames), bufR(m.frames);
    for (size_t i = 0; i < m.frames; ++i) {
        float inL = m.delaySend[i] + (i >= d ? bufR[i - d] * 0.45f : 0);
        float inR = i >= d ? bufL[i - d] * 0.9f : 0;
        bufL[i] = inL;
        bufR[i] = inR;
        float outL = i >= d ? bufL[i - d] : 0, outR = i >= d ? bufR[i - d] : 0;
        m.l[i] += outL * 0.35f;
        m.r[i] += outR * 0.35f;
        m.reverbSend[i] += (outL + outR) * 0.15f;
    }
}

// Schroeder-Moorer reverb: parallel damped combs, then allpasses, slightly different per side.
void applyReverb(Mix& m)
{
    const int combLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const int allpassLengths[4] = {556, 441, 341, 225};
    for (int side = 0; side < 2; ++side) {
        int spread = side * 23;
        std::vector<std::vector<float>> combs(8), allpasses(4);
        std::vector<size_t> cpos(8, 0), apos(4, 0);
        std::vector<float> damp(8, 0);
        for (int k = 0; k < 8; ++k) combs[size_t(k)].assign(size_t(combLengths[k] + spread), 0);
        for (int k = 0; k < 4; ++k) allpasses[size_t(k)].assign(size_t(allpassLengths[k] + spread), 0);
        std::vector<float>& out = side ? m.r : m.l;
        for (size_t i = 0; i < m.frames; ++i) {
            float in = m.reverbSend[i] * 0.015f, acc = 0;
            for (size_t k = 0; k < 8; ++k) {
                float y = combs[k][cpos[k]];
                damp[k] = y * 0.7f + damp[k] * 0.3f;
                combs[k][cpos[k]] = in + damp[k] * 0.86f;
                cpos[k] = (cpos[k] + 1) % combs[k].size();
                acc += y;
            }
            for (size_t k = 0; k < 4; ++k) {
                float b = allpasses[k][apos[k]];
                allpasses[k][apos[k]] = acc + b * 0.5f;
                apos[k] = (apos[k] + 1) % allpasses[k].size();
                acc = b - acc;
            }
            out[i] += acc * 2.2f;
        }
    }
}

// Master: presence lifted around 2.5 kHz, where hats, clicks and the lead's edge sit, a broad lift
// around 4.5 kHz, air above
// 7 kHz (above the hats' sting, so it opens the top without harshness), a gentle saturation, the final fade (from the outro's start until the closing picture is
// black), then driven into the limiter for a party's loudness, its ceiling 3.7 dB under full scale
// so that the encoded MP3's true peaks stay below -1 dBTP.
void master(Mix& m, double fadeFrom, double fadeTo)
{
    float rawPeak = 0;
    for (size_t i = 0; i < m.frames; ++i) rawPeak = std::max({rawPeak, std::fabs(m.l[i]), std::fabs(m.r[i])});
    std::fprintf(stderr, "rovoza-bake: mix peak %.2f before the master\n", double(rawPeak));
    Biquad presenceL = peaking(2500, 0.7, 6), presenceR = presenceL;
    Biquad airL = highShelf(7000, 9), airR = airL;
    // A broad lift over 3.5-6 kHz, between the presence and the air, where the pads' and the
    // lead's upper harmonics open the top end.
    Biquad upperL = peaking(4500, 0.8, 2.0), upperR = upperL;
    // Nothing above 16 kHz, which the encoder would cut anyway and so move the limited peaks.
    LowPass topL, topR;
    topL.set(16000, 0.29);
    topR.set(16000, 0.29);
    for (size_t i = 0; i < m.frames; ++i) {
        m.l[i] = float(topL.run(airL.run(upperL.run(presenceL.run(m.l[i])))));
        m.r[i] = float(topR.run(airR.run(upperR.run(presenceR.run(m.r[i])))));
    }
    for (size_t i = 0; i < m.frames; ++i) {
        double t = double(i) / sampleRate;
        double fade = t < fadeFrom ? 1
                      : t < fadeTo ? 0.5 + 0.5 * std::cos((t - fadeFrom) / (fadeTo - fadeFrom) * 3.141592653589793)
                                   : 0;
        if (t < 0.05) fade *= t / 0.05;
        m.l[i] = float(std::tanh(m.l[i] * 1.2) * fade);
        m.r[i] = float(std::tanh(m.r[i] * 1.2) * fade);
    }
    float peak = 0;
    for (size_t i = 0; i < m.frames; ++i) peak = std::max({peak, std::fabs(m.l[i]), std::fabs(m.r[i])});
    // The mix's peak to full scale, then the drive into the limiter.
    const float drive = std::pow(10.0f, masterDriveDb / 20);
    float gain = peak > 0 ? drive / peak : 1;
    for (size_t i = 0; i < m.frames; ++i) {
        m.l[i] *= gain;
        m.r[i] *= gain;
    }
    limit(m, std::pow(10.0f, -3.7f / 20), 0.002, 0.12);
}

bool encodeMp3(const Mix& m, std::vector<unsigned char>& out)
{
    lame_global_flags* gf = lame_init();
    if (!gf) return false;
    lame_set_in_samplerate(gf, sampleRate);
    lame_set_out_samplerate(gf, sampleRate);
    lame_set_num_channels(gf, 2);
    lame_set_mode(gf, JOINT_STEREO);
    lame_set_brate(gf, 192);
    lame_set_quality(gf, 5);
    lame_set_write_id3tag_automatic(gf, 0);
    // The first frame carries the encoder's info tag (its delay and padding), so a gapless
    // decoder gives back exactly the mixed samples, the first kick on the show clock's beat.
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return false;
    }
    const size_t chunk = 44100;
    std::vector<unsigned char> buf(chunk * 5 / 4 + 7200);
    bool ok = true;
    for (size_t i = 0; i < m.frames && ok; i += chunk) {
        int n = int(std::min(chunk, m.frames - i));
        int got = lame_encode_buffer_ieee_float(gf, m.l.data() + i, m.r.data() + i, n, buf.data(), int(buf.size()));
        if (got < 0) ok = false;
        else out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    int got = lame_encode_flush(gf, buf.data(), int(buf.size()));
    if (got < 0) ok = false;
    else out.insert(out.end(), buf.begin(), buf.begin() + got);
    // The tag frame is written in place of the empty frame the encoder reserved at the start.
    const size_t tag = ok ? lame_get_lametag_frame(gf, buf.data(), buf.size()) : 0;
    if (tag == 0 || tag > buf.size() || tag > out.size()) ok = false;
    else std::copy(buf.begin(), buf.begin() + long(tag), out.begin());
    lame_close(gf);
    return ok;
}

} // namespace music
