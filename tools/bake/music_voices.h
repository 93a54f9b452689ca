// The soundtrack's instruments: each adds one note or hit at a time to the mix, synthesised from
// the blocks of music_mix.h. Noise comes from BakeRandom with the seed given, so the same call
// gives the same samples.
#pragma once

#include "music_mix.h"

#include <cstdint>

namespace music {

// A chord of four MIDI notes, low to high.
struct Chord {
    int notes[4];
};

// Four detuned saws a note through a slowly swaying low-pass, spread wide, into the reverb,
// swelling in over `attack` seconds.
void pad(Mix& m, double t0, double length, const Chord& c, double cutoff, float gain, double attack = 0.45);
// A plucked string (a short noise burst in a tuned delay line), harp-like.
void pluck(Mix& m, double t0, int note, float gain, float pan, uint64_t seed);
void kick(Mix& m, double t0, float gain);
void tom(Mix& m, double t0, double hz, float gain, float pan);
void impact(Mix& m, double t0, float gain);
// High-passed noise decaying at `decay` a second, with a sine of `tone` Hz under it when above 0.
void noiseHit(Mix& m, double t0, double decay, double length, float gain, float pan, float reverb,
              double highPass, double tone, uint64_t seed);
void snare(Mix& m, double t0, float gain, uint64_t seed);
void hat(Mix& m, double t0, bool open, float gain, uint64_t seed);
void ride(Mix& m, double t0, float gain, uint64_t seed);
void shaker(Mix& m, double t0, float gain, float pan, uint64_t seed);
void sweep(Mix& m, double t0, double length, float gain, uint64_t seed);
// A crash, recorded in the mix's crash times for the show's cues.
void crash(Mix& m, double t0, float gain, uint64_t seed);
void riser(Mix& m, double t0, double length, float gain, uint64_t seed);
void reverseCymbal(Mix& m, double t0, double length, float gain, uint64_t seed);
void subPad(Mix& m, double t0, double length, int note, float gain);
void lead(Mix& m, double t0, double length, int note, float gain, double brightness);

} // namespace music
