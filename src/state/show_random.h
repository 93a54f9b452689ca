// The show's random numbers: the star field's births and the pictures' jitter draw from one
// generator whose whole state is a plain value, so that a checkpoint of the show can keep it and
// put it back. It gives the same numbers as the C library's rand() after srand() on the GNU
// system (an additive feedback generator of 34 words, seeded by a multiplicative congruential
// one), so a capture with a seed looks as it always did. Main thread only.
#pragma once

#include <cstdint>

struct ShowRandom {
    std::int32_t ring[34] = {};
    int next = 0; // ring index of the oldest word, the next one replaced
};

// Seeds the generator as srand(seed) seeds rand() (seed 0 acts as 1).
void seedShowRandom(ShowRandom& random, unsigned seed);
// The next number, 0 .. 2147483647, as rand() gives it.
int nextShowRandom(ShowRandom& random);
