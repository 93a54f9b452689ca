// rovoza-mp3-probe FILE FROM COUNT: decodes FILE with the show's MP3 layer at 44.1 kHz and
// prints its length in frames, then COUNT mono samples (full scale 1) from frame FROM, one a
// line. The soundtrack check holds them against the baked mix.
#include "platform/audio_mp3.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: rovoza-mp3-probe FILE FROM COUNT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const long long from = std::atoll(argv[2]), count = std::atoll(argv[3]);
    if (bytes.empty() || from < 0 || count < 0 || count > 1 << 20) {
        std::fprintf(stderr, "rovoza-mp3-probe: bad file or range\n");
        return 1;
    }
    Mp3Decoder decoder;
    if (mp3Open(decoder, bytes.data(), bytes.size(), 44100) != 0) {
        std::fprintf(stderr, "rovoza-mp3-probe: %s does not decode\n", argv[1]);
        return 1;
    }
    std::printf("frames %lld\n", static_cast<long long>(decoder.lengthFrames));
    // Decoded from the start, not sought: the samples a listener hears from the beginning.
    std::vector<int16_t> pcm(size_t(from + count) * 2);
    const int64_t got = mp3Read(decoder, pcm.data(), from + count);
    for (long long i = from; i < got; ++i) std::printf("%.6f\n", (pcm[size_t(i) * 2] + pcm[size_t(i) * 2 + 1]) / 65536.0);
    mp3Close(decoder);
    return 0;
}
