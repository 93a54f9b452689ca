// Internals of the audio layer shared by its source files; only src/platform/audio*.cpp and the
// tests include it.
//
//   audio.cpp          the stream bookkeeping and the functions of audio.h: streams, channels,
//                      MP3 decoding, seeks, end calls, the lock
//   audio_device.cpp   the device back end: the SDL device, its callback and mixing, and the
//                      position interpolated between callbacks
//   audio_offline.cpp  the offline back end: a clock that moves on by 1/fps per step; needs
//                      neither SDL nor the decoder, so it sits in the SDL-free platform library
//
// The bookkeeping reaches the back end that runs only through AudioBackend. Each back end keeps
// its own record of a playing stream's epoch in the stream (`device`, `offline`); the
// bookkeeping stores them and never reads them.
#pragma once

#include "platform/audio.h"
#include "platform/audio_clock.h"
#include "platform/audio_mp3.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace audioimpl {

// Device back end: a playing stream's epoch, from its last start or seek.
struct DeviceEpoch {
    int64_t startFrame = 0;      // frame the epoch started at
    int64_t deliveredFrames = 0; // frames handed to the device in this epoch (silence included)
    int64_t decodeFrames = 0;    // next frame the decoder produces
    bool decodeEnded = false;    // the decoder has run out; endFrames is where
    int64_t endFrames = 0;
    ClockSnapshot snapshot;      // taken by the callback
    ClockGuard guard;            // what the reader last handed out, kept across epochs
};

// Offline back end: where a playing stream's epoch started.
struct OfflineEpoch {
    int64_t baseFrame = 0; // frames of the offline clock when it started
    int64_t startUs = 0;   // stream position it started at
};

struct Stream {
    AudioStream id = 0;
    Mp3Decoder decoder;
    AudioEndCallback onEnd = nullptr;
    int channel = -1;           // channel it plays on, −1 when stopped
    int64_t positionFrames = 0; // where a stopped stream stands (and will start playing)
    uint32_t epoch = 0;         // bumped on every start, seek and end
    DeviceEpoch device;
    OfflineEpoch offline;
};

struct Channel {
    AudioStream stream = 0; // 0 when free
    int pan = AudioPanStereo;
};

struct EndCall {
    AudioEndCallback callback;
    AudioStream stream;
};

// What audioSetBufferSize, audioSetDriver and audioUseOfflineClock set before audioInit.
struct AudioSettings {
    int bufferMs = 100;
    int driver = -1;       // −1: SDL's default device
    double offlineFps = 0; // frames per second of the offline clock
};

// Where the mixed sound goes and how the heard position moves on.
struct AudioBackend {
    // Opens the output at the mixing rate and starts it; false when it cannot. Called from
    // audioInit without the lock, with the channels set up and no stream open.
    bool (*open)(int mixRate, const AudioSettings& settings);
    // Stops the output: once it returns nothing mixes and no end call starts. Harmless when
    // not open. Called without the lock.
    void (*close)();
    // Output devices on offer.
    int (*numDrivers)();
    // Under the lock, for a playing stream: a new epoch starts at `frame` (start, restart, seek).
    // The decoder has already been moved there.
    void (*beginEpoch)(Stream& s, int64_t frame);
    // Under the lock, for a playing stream: the position the listener hears now, in ms.
    int64_t (*heardMs)(Stream& s);
    // Under the lock, for a playing stream: the position as of the last device callback, with no
    // interpolation, in ms (the clock benchmark's baseline).
    int64_t (*callbackMs)(Stream& s);
    // A clock moved on by hand (audioAdvanceOfflineClock); null for a back end whose clock runs
    // by itself. Under the lock: one step of the clock, then, for every playing stream, whether
    // it has now been heard to its end.
    void (*advance)();
    bool (*heardToEnd)(const Stream& s);
};

extern const AudioBackend deviceBackend;  // audio_device.cpp
extern const AudioBackend offlineBackend; // audio_offline.cpp

struct AudioState {
    std::mutex lock;
    // Main thread only.
    AudioSettings settings;
    const AudioBackend* backend = &deviceBackend; // changed only while not started
    bool started = false;
    // Under the lock (the device callback reads them).
    int mixRate = 44100;
    AudioStream nextId = 1;
    std::vector<std::unique_ptr<Stream>> streams;
    std::vector<Channel> channels;
    std::vector<EndCall> endCalls; // reserved to the channel count, filled under the lock
};

extern AudioState audioState; // audio.cpp

// Frames → ms and µs round down, ms → frames rounds up, so that a position set in ms reads back
// as the same ms.
inline int64_t msToFrames(int64_t ms, int rate) { return (ms * rate + 999) / 1000; }
inline int64_t framesToMs(int64_t frames, int rate) { return frames * 1000 / rate; }
inline int64_t framesToUs(int64_t frames, int rate) { return frames * 1000000 / rate; }

// Under the lock (audio.cpp).
Stream* findStream(AudioStream id);
// The stream was heard to its end: stop it, rewind it and queue its end call.
void finishStream(Stream& s);

// Makes end calls taken out of audioState.endCalls; the lock must not be held (audio.cpp).
void runEndCalls(const std::vector<EndCall>& calls);

// Offline clock arithmetic: the epoch's start plus exactly n/fps seconds after n steps of the
// clock since the epoch started, in µs (finer than any reader needs, and computed from the step
// count so that no error piles up), rounded down; never past lengthUs, except that an epoch
// started past it stays where it started (audio_offline.cpp).
int64_t offlinePositionUs(const OfflineEpoch& epoch, int64_t clockFrame, double fps, int64_t lengthUs);

} // namespace audioimpl
