// MP3 decoding from a block in memory, over libmpg123.
//
// Decodes to interleaved signed 16-bit stereo at one fixed output rate, whatever the file's own
// rate and channel count (mono is doubled, other rates are resampled by the decoder), so that
// every position is counted in output frames. The block is read in place and must outlive the
// decoder. Used only by the audio layer (platform/audio*.cpp); one decoder is used by one thread
// at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct mpg123_handle_struct;

struct Mp3Source {
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t offset = 0; // read position in bytes
};

struct Mp3Decoder {
    mpg123_handle_struct* handle = nullptr;
    Mp3Source source;
    int rate = 0;             // output frames per second
    int64_t lengthFrames = 0; // whole track, in output frames
    std::string failure;      // after mp3Open failed: the decoder's reason
};

// Opens the block for decoding at the given output rate. Returns 0 on success or the audio
// layer's error code: 10 (not an MP3 this decoder can read), 12 (out of memory).
int mp3Open(Mp3Decoder& decoder, const unsigned char* data, size_t size, int rate);

// Decodes up to `frames` stereo frames into out (2 × frames samples). Returns the frames
// written; fewer than asked means the track has ended (or cannot be decoded any further).
int64_t mp3Read(Mp3Decoder& decoder, int16_t* out, int64_t frames);

// Moves decoding to an output frame, counted from the start of the track.
bool mp3Seek(Mp3Decoder& decoder, int64_t frame);

// Frees the decoder; harmless on a closed one.
void mp3Close(Mp3Decoder& decoder);
