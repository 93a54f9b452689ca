// The soundtrack's effects and master: the delay and the reverb the voices send to, the master's
// equalising, fade and limiter, and the MP3 encoding with its gapless info tag.
#pragma once

#include "music_mix.h"

#include <vector>

namespace music {

// Mixes the delay and the reverb of the sends into the dry mix.
void applyDelay(Mix& m);
void applyReverb(Mix& m);
// Equalises, fades out from fadeFrom to fadeTo seconds, and limits the mix for a party's loudness.
void master(Mix& m, double fadeFrom, double fadeTo);
bool encodeMp3(const Mix& m, std::vector<unsigned char>& out);

} // namespace music
