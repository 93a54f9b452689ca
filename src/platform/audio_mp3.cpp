/*
 * Decodes a memory block through libmpg123, which pulls bytes by calling readSource and seekSource
 * on the decoder's Mp3Source. mp3Open fixes the output format and scans the block, after which
 * mp3Read and mp3Seek both count in output frames. The library keeps the address of
 * decoder.source, so an open Mp3Decoder must stay where it is in memory until mp3Close.
 */
#include "platform/audio_mp3.h"

#include <mpg123.h>

#include <cstring>
#include <mutex>
#include <sys/types.h>

namespace {

// libmpg123 reads the block through these three, so it can scan and seek it like a file.
ssize_t readSource(void* handle, void* buffer, size_t bytes)
{
    Mp3Source* source = static_cast<Mp3Source*>(handle);
    size_t left = source->size - source->offset;
    // The last read may be short, and at the end of the block the count is 0, which the library
    // takes as end of file.
    size_t count = bytes < left ? bytes : left;
    if (count > 0)
        std::memcpy(buffer, source->data + source->offset, count);
    source->offset += count;
    return static_cast<ssize_t>(count);
}

off_t seekSource(void* handle, off_t offset, int whence)
{
    Mp3Source* source = static_cast<Mp3Source*>(handle);
    off_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<off_t>(source->offset);
    else if (whence == SEEK_END)
        base = static_cast<off_t>(source->size);
    else if (whence != SEEK_SET)
        return -1;
    off_t target = base + offset;
    // A target equal to size is accepted, since a seek to the end lands there; the next read then
    // returns 0.
    if (target < 0 || static_cast<size_t>(target) > source->size)
        return -1;
    source->offset = static_cast<size_t>(target);
    return target;
}

void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

int failOpen(Mp3Decoder& decoder, int code, const char* why = nullptr)
{
    decoder.failure = why ? why : decoder.handle ? mpg123_strerror(decoder.handle) : "";
    mp3Close(decoder);
    return code;
}

} // namespace

int mp3Open(Mp3Decoder& decoder, const unsigned char* data, size_t size, int rate)
{
    mp3Close(decoder);
    initLibrary();
    int err = MPG123_OK;
    decoder.failure.clear();
    decoder.handle = mpg123_new(nullptr, &err);
    if (!decoder.handle)
        return failOpen(decoder, err == MPG123_OUT_OF_MEM ? 12 : 10, mpg123_plain_strerror(err));
    // Null data gets size 0, so readSource never copies from it. This must be set before
    // mpg123_open_handle, which may already read through it.
    decoder.source = Mp3Source{data, data ? size : 0, 0};
    decoder.rate = rate;
    mpg123_handle* mh = decoder.handle;
    // Only one output format is allowed, so the decoder converts channels and rate itself.
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_STEREO, 0);
    // A new handle accepts many formats; clearing them first leaves the one added next as the only
    // choice.
    mpg123_format_none(mh);
    if (mpg123_format(mh, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK)
        return failOpen(decoder, 10);
    if (mpg123_replace_reader_handle(mh, readSource, seekSource, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, &decoder.source) != MPG123_OK)
        return failOpen(decoder, 10);
    long fileRate = 0;
    int channels = 0, encoding = 0;
    // The values are not used. The call makes the library look for the first frame, so a block
    // without one is refused here.
    if (mpg123_getformat(mh, &fileRate, &channels, &encoding) != MPG123_OK)
        return failOpen(decoder, 10);
    // Scanning the whole block gives an exact length and an index for exact seeks.
    if (mpg123_scan(mh) != MPG123_OK)
        return failOpen(decoder, 10);
    off_t length = mpg123_length(mh);
    // Negative is the library's error value, so an open decoder has a length of at least one
    // frame.
    if (length <= 0)
        return failOpen(decoder, 10, "no MPEG audio frames in it");
    decoder.lengthFrames = static_cast<int64_t>(length);
    return 0;
}

int64_t mp3Read(Mp3Decoder& decoder, int16_t* out, int64_t frames)
{
    if (!decoder.handle || frames <= 0)
        return 0;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(out);
    const size_t wanted = static_cast<size_t>(frames) * 2 * sizeof(int16_t);
    size_t filled = 0;
    while (filled < wanted) {
        size_t done = 0;
        int result = mpg123_read(decoder.handle, bytes + filled, wanted - filled, &done);
        filled += done;
        // A format change may arrive with no bytes and is not the end. Success with no bytes does
        // end the loop, which could otherwise spin forever.
        if (result == MPG123_NEW_FORMAT || (result == MPG123_OK && done > 0))
            continue;
        if (result != MPG123_OK || done == 0)
            break; // MPG123_DONE at the end, or data that cannot be decoded any further
    }
    // Four bytes make a stereo frame, so 4096 bytes count as 1024 frames.
    return static_cast<int64_t>(filled / (2 * sizeof(int16_t)));
}

bool mp3Seek(Mp3Decoder& decoder, int64_t frame)
{
    if (!decoder.handle || frame < 0)
        return false;
    return mpg123_seek(decoder.handle, static_cast<off_t>(frame), SEEK_SET) >= 0;
}

void mp3Close(Mp3Decoder& decoder)
{
    if (decoder.handle) {
        mpg123_close(decoder.handle);
        mpg123_delete(decoder.handle);
    }
    // Resetting the handle to null makes a second close harmless; the caller's block is only
    // forgotten, not freed.
    decoder = Mp3Decoder{};
}
