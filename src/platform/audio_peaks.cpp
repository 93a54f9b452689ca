/*
 * Reduces an MP3 held in memory to a loudness curve: it decodes at 44100 Hz, one block per peak,
 * and keeps each block's loudest sample as 0..1.
 */
#include "platform/audio.h"
#include "platform/audio_mp3.h"

#include <algorithm>
#include <cstdlib>

bool audioDecodePeaks(const unsigned char* data, size_t size, int perSecond, std::vector<float>& peaks,
                      const std::atomic<bool>& stop)
{
    constexpr int rate = 44100;
    peaks.clear();
    if (perSecond <= 0 || perSecond > rate) return false;
    Mp3Decoder decoder;
    if (mp3Open(decoder, data, size, rate) != 0) return false;
    // Rounds down: 100 a second gives 441 frames, 1000 gives 44 and so slightly more peaks than
    // asked for.
    const int64_t framesPerPeak = rate / perSecond;
    std::vector<int16_t> block(size_t(framesPerPeak) * 2);
    bool ok = true;
    for (;;) {
        if (stop.load()) {
            ok = false;
            break;
        }
        const int64_t got = mp3Read(decoder, block.data(), framesPerPeak);
        if (got <= 0) break;
        int peak = 0;
        // Widened to int first, so that -32768 becomes 32768 and scales to exactly 1.
        for (int64_t i = 0; i < got * 2; ++i) peak = std::max(peak, std::abs(int(block[size_t(i)])));
        peaks.push_back(float(peak) / 32768.0f);
        if (got < framesPerPeak) break;
    }
    mp3Close(decoder);
    return ok;
}
