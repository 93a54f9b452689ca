// The soundtrack's mixing buses and the small signal blocks its voices and its master are built
// from: filters, an oscillator and an envelope. Units: time in seconds, frequencies in Hz, levels
// linear.
#pragma once

#include "bake.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace music {

constexpr int sampleRate = 44100;
constexpr double bar = barSeconds, beat = bar / 4, sixteenth = bar / 16, phrase = 4 * bar;
constexpr double twoPi = 6.283185307179586;

inline double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Mixing buses: the dry stereo mix and mono sends to the delay and the reverb; and the times of
// the crashes, for the cues.
struct Mix {
    size_t frames;
    std::vector<float> l, r, delaySend, reverbSend;
    std::vector<double> crashes;
    double firstKick = -1;
    explicit Mix(size_t n) : frames(n), l(n), r(n), delaySend(n), reverbSend(n) {}
    void put(size_t i, float s, float pan, float reverb, float delay)
    {
        if (i >= frames) return;
        float a = (pan + 1) * 0.25f * 3.14159265f;
        l[i] += s * std::cos(a);
        r[i] += s * std::sin(a);
        reverbSend[i] += s * reverb;
        delaySend[i] += s * delay;
    }
};

inline size_t frameAt(double t) { return size_t(std::max(0.0, std::round(t * sampleRate))); }

// Topology-preserving state-variable low-pass filter.
struct LowPass {
    double ic1 = 0, ic2 = 0, g = 0, k = 1.2;
    void set(double cutoff, double resonance = 0.3)
    {
        cutoff = std::clamp(cutoff, 20.0, sampleRate * 0.45);
        g = std::tan(3.141592653589793 * cutoff / sampleRate);
        k = 2.0 - 2.0 * resonance;
    }
    double run(double x)
    {
        double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        double v3 = x - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return v2;
    }
};

// Band-limited saw (PolyBLEP).
struct Saw {
    double phase = 0;
    double next(double inc)
    {
        double t = phase, y = 2 * t - 1;
        if (t < inc) { t /= inc; y -= t + t - t * t - 1; }
        else if (t > 1 - inc) { t = (t - 1) / inc; y -= t * t + t + t + 1; }
        phase += inc;
        if (phase >= 1) phase -= 1;
        return y;
    }
};

inline double envelope(double t, double length, double attack, double decay, double sustain, double release)
{
    if (t < 0) return 0;
    double e;
    if (t < attack) e = t / attack;
    else e = sustain + (1 - sustain) * std::exp(-(t - attack) / std::max(decay, 1e-4));
    if (t > length) e *= std::exp(-(t - length) / release);
    return e;
}

// Two one-pole high-passes in a row: 12 dB an octave under `hz`, for the bright metal and noise.
struct HighPass2 {
    double a, in1 = 0, out1 = 0, in2 = 0, out2 = 0;
    explicit HighPass2(double hz) : a(std::exp(-twoPi * hz / sampleRate)) {}
    double run(double x)
    {
        out1 = a * (out1 + x - in1);
        in1 = x;
        out2 = a * (out2 + out1 - in2);
        in2 = out1;
        return out2;
    }
};

} // namespace music
