// MP3 decoding of arbitrary bytes: open, decode a while, seek, decode again.
#include "platform/audio_mp3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Mp3Decoder decoder;
    if (mp3Open(decoder, data, size, 44100) != 0)
        return 0;
    std::vector<int16_t> pcm(4096 * 2);
    int64_t total = 0;
    // At most 64 reads of 4096, 262144 in all, so a long stream cannot stall the run.
    for (int i = 0; i < 64; i++) {
        int64_t got = mp3Read(decoder, pcm.data(), 4096);
        total += got;
        if (got < 4096)
            break;
    }
    // The first input byte places the seek: 0 is the start, 51 a fifth of the length, 255 its very
    // end; empty input has no byte to read.
    int64_t target = size > 0 ? decoder.lengthFrames * data[0] / 255 : 0;
    if (mp3Seek(decoder, target))
        mp3Read(decoder, pcm.data(), 4096);
    mp3Close(decoder);
    return total >= 0 ? 0 : 1;
}
