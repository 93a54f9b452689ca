// The soundtrack's instruments (music_voices.h).
#include "music_voices.h"

namespace music {

namespace {

// The share of the pad's unfiltered top mixed back in.
constexpr double padAir = 0.85;

// Noise and six square waves at inharmonic pitches (a cymbal's metallic ring), high-passed
// together and shaped by a fast attack and an exponential decay: the hats and the ride.
void metal(Mix& m, double t0, double decay, double length, double highPass, double ringShare, float gain,
           float pan, float reverb, uint64_t seed)
{
    static const double ring[6] = {587, 845, 1031, 1452, 1776, 2219};
    double phase[6] = {0, 0.3, 0.6, 0.1, 0.8, 0.45};
    BakeRandom rnd(seed);
    HighPass2 hp(highPass);
    const size_t start = frameAt(t0), len = size_t(length * sampleRate);
    for (size_t i = 0; i < len; ++i) {
        const double t = double(i) / sampleRate;
        double sq = 0;
        for (int k = 0; k < 6; ++k) {
            phase[k] += ring[k] * 3.7 / sampleRate;
            phase[k] -= std::floor(phase[k]);
            sq += phase[k] < 0.5 ? 1 : -1;
        }
        const double x = rnd.range(-1, 1) * (1 - ringShare) + sq / 6 * ringShare;
        const double e = std::exp(-t * decay) * std::min(1.0, t / 0.0005);
        m.put(start + i, float(hp.run(x) * e * gain), pan, reverb, 0);
    }
}

// Noise through a low pass whose cutoff moves, and a high pass when highPass is above 0, over
// [t0, t0 + length): the sweeps, risers and reversed cymbals. `shape(f, left)`, at f = 0..1
// through it with `left` samples to go, gives the cutoff, the level and the pan; the cutoff is
// set every 32 samples.
struct SwellPoint {
    double cutoff, level;
    float pan;
};
template <class Shape>
void noiseSwell(Mix& m, double t0, double length, float gain, uint64_t seed, double highPass, double resonance,
                float reverb, Shape shape)
{
    BakeRandom rnd(seed);
    LowPass lp;
    HighPass2 hp(highPass > 0 ? highPass : 1);
    const size_t start = frameAt(t0), len = size_t(length * sampleRate);
    for (size_t i = 0; i < len; ++i) {
        const SwellPoint p = shape(double(i) / double(len), len - i);
        if ((i & 31) == 0) lp.set(p.cutoff, resonance);
        const double low = lp.run(rnd.range(-1, 1));
        m.put(start + i, float((highPass > 0 ? hp.run(low) : low) * p.level * gain), p.pan, reverb, 0);
    }
}

} // namespace

void pad(Mix& m, double t0, double length, const Chord& c, double cutoff, float gain, double attack)
{
    const double detune[3] = {-0.09, 0.0, 0.08};
    Saw saws[4][3];
    for (int n = 0; n < 4; ++n)
        for (int d = 0; d < 3; ++d) saws[n][d].phase = (n * 3 + d) * 0.137;
    LowPass lpL, lpR;
    // The saws' own top above 3.5 kHz, a little of it over the filtered body: air that stays
    // when the filter closes.
    HighPass2 airL(3500), airR(3500);
    size_t start = frameAt(t0), len = size_t((length + 1.2) * sampleRate);
    for (size_t i = 0; i < len; ++i) {
        double t = double(i) / sampleRate;
        if ((i & 31) == 0) {
            double wobble = 1 + 0.15 * std::sin(twoPi * 0.25 * (t0 + t));
            lpL.set(cutoff * wobble, 0.25);
            lpR.set(cutoff * wobble * 1.05, 0.25);
        }
        double sl = 0, sr = 0;
        for (int n = 0; n < 4; ++n) {
            double hz = midiHz(c.notes[n]);
            for (int d = 0; d < 3; ++d) {
                double s = saws[n][d].next(hz * std::pow(2.0, detune[d] / 12.0) / sampleRate);
                // The flat voice to the left, the sharp one to the right, the middle to both.
                if (d != 2) sl += d == 1 ? s * 0.5 : s;
                if (d != 0) sr += d == 1 ? s * 0.5 : s;
            }
        }
        double e = envelope(t, length, attack, 1.0, 1.0, 0.35);
        float l = float((lpL.run(sl) + airL.run(sl) * padAir) * e * gain),
              r = float((lpR.run(sr) + airR.run(sr) * padAir) * e * gain);
        size_t k = start + i;
        if (k >= m.frames) break;
        m.l[k] += l;
        m.r[k] += r;
        m.reverbSend[k] += (l + r) * 0.35f;
    }
}

void pluck(Mix& m, double t0, int note, float gain, float pan, uint64_t seed)
{
    double hz = midiHz(note);
    int period = std::max(2, int(std::lround(sampleRate / hz)));
    std::vector<float> line(static_cast<size_t>(period));
    BakeRandom rnd(seed);
    for (float& s : line) s = rnd.range(-1, 1);
    // Soften the excitation a little for a rounder, harp-like pluck.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 1; i < line.size(); ++i) line[i] = 0.5f * (line[i] + line[i - 1]);
    size_t start = frameAt(t0), len = size_t(0.9 * sampleRate), pos = 0;
    float last = 0;
    for (size_t i = 0; i < len; ++i) {
        float s = line[pos];
        float next = line[(pos + 1) % line.size()];
        line[pos] = 0.996f * 0.5f * (s + next);
        pos = (pos + 1) % line.size();
        float out = 0.7f * s + 0.3f * last;
        last = s;
        float fade = i > len - 2000 ? float(len - i) / 2000.0f : 1.0f;
        m.put(start + i, out * gain * fade, pan, 0.3f, 0.35f);
    }
}

// The kick: a body whose pitch falls fast from 200 Hz to 48 Hz and dies within a quarter of a
// second, and a click of high-passed noise for the attack that cuts through the mix.
void kick(Mix& m, double t0, float gain)
{
    if (m.firstKick < 0 || t0 < m.firstKick) m.firstKick = t0;
    BakeRandom rnd(uint64_t(t0 * 1000) + 17);
    double phase = 0, prevIn = 0, hp = 0;
    const double a = std::exp(-twoPi * 1800.0 / sampleRate);
    size_t start = frameAt(t0), len = size_t(0.4 * sampleRate);
    for (size_t i = 0; i < len; ++i) {
        double t = double(i) / sampleRate;
        phase += twoPi * (48 + 150 * std::exp(-t * 38)) / sampleRate;
        double body = std::sin(phase) * (t < 0.002 ? t / 0.002 : 1) * std::exp(-t * 13);
        double x = rnd.range(-1, 1);
        hp = a * (hp + x - prevIn);
        prevIn = x;
        double click = hp * std::exp(-t * 700) * 1.3 + std::sin(twoPi * 3100 * t) * std::exp(-t * 300) * 0.35;
        m.put(start + i, float((std::tanh(body * 1.6) + click) * gain), 0, 0.02f, 0);
    }
}

// A tom for the fills: a sine falling a little in pitch, with a short inharmonic overtone.
void tom(Mix& m, double t0, double hz, float gain, float pan)
{
    double phase = 0;
    size_t start = frameAt(t0), len = size_t(0.35 * sampleRate);
    for (size_t i = 0; i < len; ++i) {
        double t = double(i) / sampleRate;
        phase += twoPi * hz * (1 + 0.5 * std::exp(-t * 30)) / sampleRate;
        double s = std::sin(phase) * std::exp(-t * 11) + std::sin(phase * 2.7) * 0.25 * std::exp(-t * 40);
        m.put(start + i, float(s * gain), pan, 0.25f, 0);
    }
}

// The hit a new scene starts on: a deep boom falling from 90 to 38 Hz under the crash.
void impact(Mix& m, double t0, float gain)
{
    double phase = 0;
    size_t start = frameAt(t0), len = size_t(1.6 * sampleRate);
    for (size_t i = 0; i < len; ++i) {
        double t = double(i) / sampleRate;
        phase += twoPi * (38 + 52 * std::exp(-t * 9)) / sampleRate;
        double s = std::tanh(1.5 * std::sin(phase)) * std::exp(-t * 3.2) * (t < 0.003 ? t / 0.003 : 1);
        m.put(start + i, float(s * gain), 0, 0.3f, 0);
    }
}

void noiseHit(Mix& m, double t0, double decay, double length, float gain, float pan, float reverb,
              double highPass, double tone, uint64_t seed)
{
    BakeRandom rnd(seed);
    size_t start = frameAt(t0), len = size_t(length * sampleRate);
    double prevIn = 0, hp = 0, phase = 0;
    double a = std::exp(-twoPi * highPass / sampleRate);
    for (size_t i = 0; i < len; ++i) {
        double t = double(i) / sampleRate;
        double x = rnd.range(-1, 1);
        hp = a * (hp + x - prevIn);
        prevIn = x;
        double s = hp * std::exp(-t * decay);
        if (tone > 0) {
            phase += twoPi * tone / sampleRate;
            s += 0.6 * std::sin(phase) * std::exp(-t * 25);
        }
        m.put(start + i, float(s * gain), pan, reverb, 0);
    }
}

void snare(Mix& m, double t0, float gain, uint64_t seed)
{
    // A clap: three short bursts, then the body.
    for (int k = 0; k < 3; ++k) noiseHit(m, t0 + k * 0.009, 60, 0.02, gain * 0.5f, 0.05f, 0.2f, 900, 0, seed + k);
    noiseHit(m, t0 + 0.02, 16, 0.3, gain, 0.05f, 0.3f, 700, 185, seed + 7);
}
void hat(Mix& m, double t0, bool open, float gain, uint64_t seed)
{
    metal(m, t0, open ? 9 : 50, open ? 0.45 : 0.09, 7000, 0.35, gain * 1.8f, 0.35f, open ? 0.2f : 0.1f, seed);
}

// The ride: a long, quiet, bright ring on the beat, for the climax's drive.
void ride(Mix& m, double t0, float gain, uint64_t seed)
{
    metal(m, t0, 4.5, 0.9, 5000, 0.55, gain, -0.4f, 0.25f, seed);
}

// A shaker: high-passed noise with a soft attack, so it rustles rather than ticks.
void shaker(Mix& m, double t0, float gain, float pan, uint64_t seed)
{
    BakeRandom rnd(seed);
    HighPass2 hp(6500);
    const size_t start = frameAt(t0), len = size_t(0.1 * sampleRate);
    for (size_t i = 0; i < len; ++i) {
        const double t = double(i) / sampleRate;
        const double e = std::min(1.0, t / 0.012) * std::exp(-t * 32);
        m.put(start + i, float(hp.run(rnd.range(-1, 1)) * e * gain * 1.35f), pan, 0.15f, 0);
    }
}

// A bright noise sweep over [t0, t0 + length): its band climbs from 2 to 14 kHz as it swells
// and crosses the stereo field, into the next phrase.
void sweep(Mix& m, double t0, double length, float gain, uint64_t seed)
{
    noiseSwell(m, t0, length, gain, seed, 1500, 0.5, 0.6f, [](double f, size_t) {
        return SwellPoint{2000 + 12000 * f * f, f * f * f, float(f * 1.2 - 0.6)};
    });
}

void crash(Mix& m, double t0, float gain, uint64_t seed)
{
    m.crashes.push_back(t0);
    noiseHit(m, t0, 2.2, 2.5, gain, -0.3f, 0.4f, 4500, 0, seed);
}

// Noise rising in pitch and level over [t0, t0 + length): the swell into a section.
void riser(Mix& m, double t0, double length, float gain, uint64_t seed)
{
    noiseSwell(m, t0, length, gain, seed, 0, 0.6, 0.5f, [](double f, size_t) {
        return SwellPoint{300 + 7000 * f * f, f * f, float(std::sin(f * 12)) * 0.4f};
    });
}

// Noise swelling towards t0 + length and stopping dead there: a cymbal played backwards, whose
// peak is the downbeat it leads into. Its band opens from 3 to 12 kHz as it grows.
void reverseCymbal(Mix& m, double t0, double length, float gain, uint64_t seed)
{
    noiseSwell(m, t0, length, gain, seed, 2500, 0.4, 0.35f, [](double f, size_t left) {
        return SwellPoint{3000 + 9000 * f, std::exp(-4.5 * (1 - f)) * std::min(1.0, double(left) / 40.0),
                          float(0.5 - f)};
    });
}

// A warm low note under the quiet sections: a sine with a little of its octave and a soft
// saturation, swelling in and out so that bar follows bar without a seam.
void subPad(Mix& m, double t0, double length, int note, float gain)
{
    const double hz = midiHz(note);
    double phase = 0;
    const size_t start = frameAt(t0), len = size_t((length + 0.6) * sampleRate);
    for (size_t i = 0; i < len; ++i) {
        const double t = double(i) / sampleRate;
        phase += twoPi * hz / sampleRate;
        const double s = std::tanh(1.3 * (std::sin(phase) + 0.3 * std::sin(2 * phase))) / 1.1;
        m.put(start + i, float(s * envelope(t, length, 0.35, 1.0, 1.0, 0.25) * gain), 0, 0.1f, 0);
    }
}

void lead(Mix& m, double t0, double length, int note, float gain, double brightness)
{
    Saw a, b;
    LowPass lp;
    double hz = midiHz(note);
    size_t start = frameAt(t0), len = size_t((length + 0.3) * sampleRate);
    for (size_t i = 0; i < len; ++i) {
        double t = double(i) / sampleRate;
        double vib = 1 + (t > 0.18 ? 0.004 * std::sin(twoPi * 5.2 * t) : 0);
        if ((i & 15) == 0) lp.set(brightness * (0.6 + 0.8 * std::exp(-t * 6)), 0.3);
        double s = a.next(hz * vib / sampleRate) * 0.5 + b.next(hz * vib * 1.004 / sampleRate) * 0.5;
        double e = envelope(t, length, 0.012, 0.25, 0.7, 0.12);
        m.put(start + i, float(lp.run(s) * e * gain), -0.1f, 0.3f, 0.3f);
    }
}

} // namespace music
