#include "sound/soundtrack.h"

#include "platform/message.h"
#include "state/show_files.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

std::atomic<int> soundtrackChannel{-1};
AudioStream soundtrackStream = 0;

namespace {

constexpr int mixRate = 44100;
constexpr int channelCount = 32;
constexpr int bufferMs = 100;
constexpr float closeAfterSeconds = 238.0f;

std::vector<unsigned char> soundtrackBytes; // the whole MP3; the stream reads it in place
bool soundtrackClosed = false;
int heldTimeMs = 0;   // position read at the close, returned from then on
int offlineStartMs = 0;
int replayTimeMs = -1; // set while earlier frames are replayed
bool paused = false;
bool neverClose = false;

// Reads the whole file into the block. Reading to the end instead of trusting a seek to the
// end keeps a file that is not a regular one (a directory reports a huge size) from asking
// for an absurd block: it simply reads as empty.
void readWhole(std::FILE* file, std::vector<unsigned char>& block)
{
    block.clear();
    unsigned char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        block.insert(block.end(), chunk, chunk + got);
}

bool failStart()
{
    audioClose();
    return false;
}

} // namespace

bool startSound()
{
    audioSetBufferSize(bufferMs);
    return audioInit(mixRate, channelCount);
}

bool startSoundtrack()
{
    // The driver count is passed as the driver number; with the sound system already started
    // the call is refused, and its result does not matter.
    audioSetDriver(audioNumDrivers());
    if (!audioInit(mixRate, channelCount)) {
        showMessage(soundErrorText(audioLastError()));
        return failStart();
    }
    std::FILE* file = std::fopen(soundtrackFileName, "rb");
    if (!file) {
        showMessage("da musi was not found\n");
        return failStart();
    }
    // A stream left from an earlier start reads the old block: close it before the block goes.
    if (soundtrackStream != 0)
        audioStreamClose(soundtrackStream);
    readWhole(file, soundtrackBytes);
    std::fclose(file);
    soundtrackClosed = false;
    heldTimeMs = 0;

    // Not tested here: a stream that failed to open fails to play below.
    soundtrackStream = audioStreamOpenMemory(soundtrackBytes.data(), soundtrackBytes.size());
    audioStreamSetEndCallback(soundtrackStream, soundtrackEnded);
    const std::string openFailure = soundtrackStream == 0 ? audioStreamOpenFailure() : "";
    soundtrackChannel = audioStreamPlay(soundtrackStream);
    if (soundtrackChannel == -1) {
        const int error = audioLastError();
        std::printf("Error!\n");
        std::printf("%s\n", soundErrorText(error));
        std::fflush(stdout);
        // The lines above are the show's own; this one says which file and why.
        std::fprintf(stderr, "rovoza: cannot play %s: %s\n", soundtrackFileName,
                     openFailure.empty() ? soundErrorText(error) : openFailure.c_str());
        return failStart();
    }
    audioSetPan(soundtrackChannel, AudioPanStereo);
    if (audioOfflineClock() && offlineStartMs > 0)
        audioStreamSetTime(soundtrackStream, offlineStartMs);
    return true;
}

bool soundtrackEnded(AudioStream stream)
{
    // The pan is not set again: a new channel starts in stereo anyway.
    soundtrackChannel = audioStreamPlay(stream);
    return true;
}

std::span<const unsigned char> soundtrackBlock() { return soundtrackBytes; }

int streamTimeMs()
{
    if (replayTimeMs >= 0)
        return replayTimeMs;
    if (soundtrackClosed)
        return heldTimeMs;
    return audioStreamTimeMs(soundtrackStream);
}

void updateDemoTime()
{
    // Single-precision product: from a position of 238000 ms on, demoTime is above 238.
    demoTime = static_cast<float>(streamTimeMs()) * 0.001f;
    if (demoTime > closeAfterSeconds && !neverClose)
        closeSoundtrack();
}

void closeSoundtrack()
{
    if (soundtrackClosed)
        return;
    heldTimeMs = streamTimeMs();
    audioStreamClose(soundtrackStream);
    soundtrackClosed = true;
}

void seekSoundtrack(int ms)
{
    if (!soundtrackClosed)
        audioStreamSetTime(soundtrackStream, ms);
}

void pauseSoundtrack(bool pause)
{
    if (soundtrackClosed || pause == paused)
        return;
    if (pause) {
        audioStreamStop(soundtrackStream);
        soundtrackChannel = -1;
    } else {
        soundtrackChannel = audioStreamPlay(soundtrackStream);
        if (soundtrackChannel >= 0)
            audioSetPan(soundtrackChannel, AudioPanStereo);
    }
    paused = pause;
}

bool soundtrackPaused() { return paused; }

void keepSoundtrackOpen(bool keep) { neverClose = keep; }

const char* soundErrorText(int code)
{
    static const char* const texts[] = {
        "No errors",
        "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
        "This command failed because FSOUND_Init was not called",
        "Error initializing output device.",
        "The output device is already in use and cannot be reused.",
        "Playing the sound failed.",
        "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
        "Error setting cooperative level for hardware.",
        "Error creating hardware sound buffer.",
        "File not found",
        "Unknown file format",
        "Error loading file",
        "Not enough memory ",
        "The version number of this file format is not supported",
        "An invalid parameter was passed to this function",
        "Tried to use an EAX command on a non EAX enabled channel or output.",
        "Tried to use an advanced EAX2 command on a non EAX2 enabled channel or output.",
        "Failed to allocate a new channel",
        "Recording not supported on this device",
        "Required Mediaplayer codec is not installed",
    };
    constexpr int count = static_cast<int>(sizeof texts / sizeof texts[0]);
    if (code < 0 || code >= count)
        return "Unknown error";
    return texts[code];
}

int soundLastError() { return audioLastError(); }

void useOfflineClock(double fps, int startMs)
{
    audioUseOfflineClock(fps);
    offlineStartMs = startMs;
}

void setReplayTimeMs(int ms) { replayTimeMs = ms < 0 ? -1 : ms; }

int offlineFrameMs(long long frame, double fps)
{
    // The offline back end counts whole microseconds, floor(frames x 10^6 / fps), and reports
    // whole milliseconds of that.
    const long long us = static_cast<long long>(std::floor(static_cast<double>(frame) * 1000000.0 / fps + 1e-6));
    return static_cast<int>(us / 1000);
}

void advanceOfflineClock() { audioAdvanceOfflineClock(); }

void shutdownSound() { audioClose(); }
