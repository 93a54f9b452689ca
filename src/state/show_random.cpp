#include "state/show_random.h"

void seedShowRandom(ShowRandom& random, unsigned seed)
{
    std::int32_t* r = random.ring;
    r[0] = std::int32_t(seed == 0 ? 1 : seed);
    for (int i = 1; i < 31; ++i) {
        // 16807 x r mod (2^31 - 1), without overflow (Schrage's method).
        const std::int32_t hi = r[i - 1] / 127773, lo = r[i - 1] % 127773;
        std::int32_t word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        r[i] = word;
    }
    for (int i = 31; i < 34; ++i) r[i] = r[i - 31];
    random.next = 0;
    // The first 310 numbers of the feedback sequence are thrown away.
    for (int i = 0; i < 310; ++i) nextShowRandom(random);
}

int nextShowRandom(ShowRandom& random)
{
    // Word k is word k-31 plus word k-3 (mod 2^32); the ring holds the last 34 words, and
    // `next` is word k-34, whose place word k takes.
    const int k31 = (random.next + 3) % 34, k3 = (random.next + 31) % 34;
    const std::uint32_t word = std::uint32_t(random.ring[k31]) + std::uint32_t(random.ring[k3]);
    random.ring[random.next] = std::int32_t(word);
    random.next = (random.next + 1) % 34;
    return int(word >> 1);
}
