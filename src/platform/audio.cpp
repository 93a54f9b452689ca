// Audio layer over SDL2 audio and libmpg123.
//
// [SECTION] state        streams, channels, settings, the lock
// [SECTION] streams      lookup, start and stop of a stream on a channel, positions
// [SECTION] mixing       the device callback
// [SECTION] public       the functions of audio.h
//
// Locking: `audio.lock` guards everything below it. The device callback takes it while it mixes
// and releases it before it calls end callbacks. SDL calls are never made while it is held, so
// closing the device (which waits for the device thread) cannot deadlock with the callback.
#include "platform/audio.h"
#include "platform/sdl_shutdown.h"

#include "platform/audio_clock.h"
#include "platform/audio_mp3.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// ---------------------------------------------------------------------------------------------
// [SECTION] state

namespace {

struct Stream {
    AudioStream id = 0;
    Mp3Decoder decoder;
    AudioEndCallback onEnd = nullptr;
    int channel = -1;            // channel it plays on, −1 when stopped
    int64_t positionFrames = 0;  // where a stopped stream stands (and will start playing)
    // Playing: the epoch runs from the last start or seek.
    int64_t epochStart = 0;      // frame the epoch started at
    int64_t deliveredFrames = 0; // frames handed to the device in this epoch (silence included)
    int64_t decodeFrames = 0;    // next frame the decoder produces
    bool decodeEnded = false;    // the decoder has run out; endFrames is where
    int64_t endFrames = 0;
    ClockSnapshot snapshot;      // device back end, taken by the callback
    int64_t offlineBase = 0;     // offline back end: the offline frame the epoch started at
    int64_t epochStartUs = 0;    // offline back end: where the epoch started
    uint32_t epoch = 0;          // bumped on every start, seek and end
    ClockGuard guard;
};

struct Channel {
    AudioStream stream = 0; // 0 when free
    int pan = AudioPanStereo;
};

struct EndCall {
    AudioEndCallback callback;
    AudioStream stream;
};

struct AudioState {
    std::mutex lock;
    // Settings, main thread only.
    int bufferMs = 100;
    int driver = -1; // −1: SDL's default device
    bool offline = false;
    double offlineFps = 0;
    bool sdlAudioUp = false;
    SDL_AudioDeviceID device = 0;
    // Shared with the device callback, under the lock.
    bool started = false;
    int mixRate = 44100;
    int64_t queuedFrames = 0; // frames the device holds in front of the listener
    int64_t offlineFrame = 0; // frames of the offline clock so far
    AudioStream nextId = 1;
    std::vector<std::unique_ptr<Stream>> streams;
    std::vector<Channel> channels;
    std::vector<int16_t> decodeBuffer;
    std::vector<int32_t> mixBuffer;
    std::vector<EndCall> endCalls; // reserved to the channel count, filled under the lock
};

AudioState audio;
std::atomic<int> lastError{AudioOk};

bool fail(int code)
{
    lastError = code;
    return false;
}

bool succeed()
{
    lastError = AudioOk;
    return true;
}

AudioStream failStream(int code)
{
    lastError = code;
    return 0;
}

int failChannel(int code)
{
    lastError = code;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] streams (all under the lock)

Stream* findStream(AudioStream id)
{
    if (id <= 0)
        return nullptr;
    for (auto& stream : audio.streams)
        if (stream->id == id)
            return stream.get();
    return nullptr;
}

// Frames → ms and µs round down, ms → frames rounds up, so that a position set in ms reads back
// as the same ms.
int64_t msToFrames(int64_t ms) { return (ms * audio.mixRate + 999) / 1000; }
int64_t framesToMs(int64_t frames) { return frames * 1000 / audio.mixRate; }
int64_t framesToUs(int64_t frames) { return frames * 1000000 / audio.mixRate; }

// Offline back end: the epoch's start plus exactly n/fps seconds after n frames, in µs (finer
// than any reader needs, and computed from the frame count so that no error piles up).
int64_t offlineUs(const Stream& s)
{
    double frames = static_cast<double>(audio.offlineFrame - s.offlineBase);
    // Rounded down (with a margin for the division's error) so that the ms read is n/fps rounded
    // down, never a ms early.
    int64_t us = s.epochStartUs + static_cast<int64_t>(std::floor(frames * 1000000.0 / audio.offlineFps + 1e-6));
    return std::min(us, std::max(framesToUs(s.decoder.lengthFrames), s.epochStartUs));
}

bool offlineAtEnd(const Stream& s) { return offlineUs(s) >= framesToUs(s.decoder.lengthFrames); }

// Starts a new epoch at `frame` for a playing stream: decoding restarts there, and the heard
// position stands at `frame` until the new sound has made its way through the device.
void beginEpoch(Stream& s, int64_t frame)
{
    mp3Seek(s.decoder, frame);
    s.epochStart = frame;
    s.deliveredFrames = 0;
    s.decodeFrames = frame;
    s.decodeEnded = false;
    s.endFrames = s.decoder.lengthFrames;
    s.snapshot = ClockSnapshot{frame, frame, monotonicNs(), true};
    s.offlineBase = audio.offlineFrame;
    s.epochStartUs = framesToUs(frame);
    s.epoch++;
}

// The stream was heard to its end: stop it, rewind it and queue its end callback.
void finishStream(Stream& s)
{
    if (s.channel >= 0)
        audio.channels[static_cast<size_t>(s.channel)].stream = 0;
    s.channel = -1;
    s.positionFrames = 0;
    mp3Seek(s.decoder, 0);
    s.epoch++;
    if (s.onEnd && audio.endCalls.size() < audio.endCalls.capacity())
        audio.endCalls.push_back(EndCall{s.onEnd, s.id});
}

void stopStream(Stream& s)
{
    if (s.channel >= 0)
        audio.channels[static_cast<size_t>(s.channel)].stream = 0;
    s.channel = -1;
}

// Position the listener hears now, in ms.
int64_t heardMs(Stream& s)
{
    if (audio.offline)
        return (s.channel >= 0 ? offlineUs(s) : framesToUs(s.positionFrames)) / 1000;
    int64_t frames = s.positionFrames;
    if (s.channel >= 0)
        frames = interpolatedPosition(s.snapshot, monotonicNs(), audio.mixRate);
    return framesToMs(guardedPosition(s.guard, frames, s.epoch));
}

// Calls the queued end callbacks; the lock must not be held.
void runEndCalls(std::vector<EndCall>& calls)
{
    for (const EndCall& call : calls)
        call.callback(call.stream);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] mixing

void channelGains(int pan, int32_t& left, int32_t& right)
{
    left = right = 256;
    if (pan == AudioPanStereo)
        return;
    left = std::min(256, (255 - pan) * 512 / 255);
    right = std::min(256, pan * 512 / 255);
}

// One stream's share of a device block of `frames` frames.
void mixStream(Stream& s, int64_t frames, int64_t nowNs)
{
    int64_t end = s.decodeEnded ? s.endFrames : std::max(s.endFrames, s.decodeFrames);
    int64_t heard = heardPosition(s.epochStart, s.deliveredFrames, audio.queuedFrames, end);
    if (s.decodeEnded && heard >= s.endFrames) {
        finishStream(s);
        return;
    }
    int64_t limit = heardPosition(s.epochStart, s.deliveredFrames + frames, audio.queuedFrames, end);
    s.snapshot = ClockSnapshot{heard, limit, nowNs, true};
    s.deliveredFrames += frames;
    if (s.decodeEnded)
        return;
    int64_t got = mp3Read(s.decoder, audio.decodeBuffer.data(), frames);
    s.decodeFrames += got;
    if (got < frames) {
        s.decodeEnded = true;
        s.endFrames = s.decodeFrames;
    }
    int32_t left, right;
    channelGains(audio.channels[static_cast<size_t>(s.channel)].pan, left, right);
    for (int64_t i = 0; i < got; i++) {
        audio.mixBuffer[static_cast<size_t>(2 * i)] += audio.decodeBuffer[static_cast<size_t>(2 * i)] * left / 256;
        audio.mixBuffer[static_cast<size_t>(2 * i + 1)] +=
            audio.decodeBuffer[static_cast<size_t>(2 * i + 1)] * right / 256;
    }
}

void SDLCALL mixCallback(void*, Uint8* out, int bytes)
{
    int64_t frames = bytes / static_cast<int>(2 * sizeof(int16_t));
    // Reserved once to the channel count, so mixing does not allocate.
    static thread_local std::vector<EndCall> calls;
    {
        std::lock_guard<std::mutex> hold(audio.lock);
        size_t samples = static_cast<size_t>(frames * 2);
        if (audio.mixBuffer.size() < samples) {
            audio.mixBuffer.resize(samples);
            audio.decodeBuffer.resize(samples);
        }
        std::fill(audio.mixBuffer.begin(), audio.mixBuffer.begin() + static_cast<std::ptrdiff_t>(samples), 0);
        int64_t nowNs = monotonicNs();
        audio.endCalls.clear();
        for (const Channel& channel : audio.channels)
            if (Stream* s = findStream(channel.stream))
                mixStream(*s, frames, nowNs);
        int16_t* pcm = reinterpret_cast<int16_t*>(out);
        for (size_t i = 0; i < samples; i++)
            pcm[i] = static_cast<int16_t>(std::clamp(audio.mixBuffer[i], -32768, 32767));
        calls.assign(audio.endCalls.begin(), audio.endCalls.end());
    }
    runEndCalls(calls);
}

// Device block length: the power of two nearest to the buffer length at the mixing rate.
Uint16 blockFrames(int mixRate, int bufferMs)
{
    double wanted = static_cast<double>(mixRate) * bufferMs / 1000.0;
    int frames = 16;
    while (frames < 32768 && std::abs(frames * 2 - wanted) <= std::abs(frames - wanted))
        frames *= 2;
    return static_cast<Uint16>(frames);
}

bool startSdlAudio()
{
    if (audio.sdlAudioUp)
        return true;
    registerSdlShutdown();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    audio.sdlAudioUp = true;
    return true;
}

void stopSdlAudio()
{
    if (audio.device != 0)
        SDL_CloseAudioDevice(audio.device);
    audio.device = 0;
    if (audio.sdlAudioUp)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio.sdlAudioUp = false;
}

bool openDevice(int mixRate)
{
    if (!startSdlAudio())
        return false;
    SDL_AudioSpec want{};
    want.freq = mixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = blockFrames(mixRate, audio.bufferMs);
    want.callback = mixCallback;
    SDL_AudioSpec have{};
    const char* name = audio.driver >= 0 ? SDL_GetAudioDeviceName(audio.driver, 0) : nullptr;
    // No changes allowed: SDL converts to whatever the hardware wants, so the callback always
    // sees 16-bit stereo at the mixing rate.
    audio.device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (audio.device == 0) {
        stopSdlAudio();
        return false;
    }
    std::lock_guard<std::mutex> hold(audio.lock);
    audio.queuedFrames = have.samples;
    audio.mixBuffer.assign(static_cast<size_t>(have.samples) * 2, 0);
    audio.decodeBuffer.assign(static_cast<size_t>(have.samples) * 2, 0);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] public

bool audioSetBufferSize(int ms)
{
    if (audio.started)
        return fail(AudioAlreadyInitialised);
    if (ms < 10 || ms > 2000)
        return fail(AudioBadParameter);
    audio.bufferMs = ms;
    return succeed();
}

int audioNumDrivers()
{
    if (audio.offline || !startSdlAudio())
        return 0;
    return std::max(0, SDL_GetNumAudioDevices(0));
}

bool audioSetDriver(int driver)
{
    if (audio.started)
        return fail(AudioAlreadyInitialised);
    if (driver < 0 || driver >= audioNumDrivers())
        return fail(AudioBadParameter);
    audio.driver = driver;
    return succeed();
}

bool audioInit(int mixRate, int maxChannels)
{
    if (audio.started)
        return succeed();
    if (mixRate < 8000 || mixRate > 192000 || maxChannels < 1 || maxChannels > 1024)
        return fail(AudioBadParameter);
    {
        std::lock_guard<std::mutex> hold(audio.lock);
        audio.mixRate = mixRate;
        audio.channels.assign(static_cast<size_t>(maxChannels), Channel{});
        audio.endCalls.clear();
        audio.endCalls.reserve(static_cast<size_t>(maxChannels));
        audio.offlineFrame = 0;
    }
    if (!audio.offline && !openDevice(mixRate))
        return fail(AudioInitFailed);
    audio.started = true;
    if (audio.device != 0)
        SDL_PauseAudioDevice(audio.device, 0);
    return succeed();
}

void audioClose()
{
    stopSdlAudio(); // waits for the device thread, so nothing mixes after this
    std::lock_guard<std::mutex> hold(audio.lock);
    for (auto& stream : audio.streams)
        mp3Close(stream->decoder);
    audio.streams.clear();
    audio.channels.clear();
    audio.started = false;
}

bool audioStarted() { return audio.started; }

int audioLastError() { return lastError; }

AudioStream audioStreamOpenMemory(const unsigned char* data, size_t size)
{
    if (!audio.started)
        return failStream(AudioNotInitialised);
    if (!data || size == 0)
        return failStream(AudioBadParameter);
    auto stream = std::make_unique<Stream>();
    int code = mp3Open(stream->decoder, data, size, audio.mixRate);
    if (code != 0)
        return failStream(code);
    std::lock_guard<std::mutex> hold(audio.lock);
    stream->id = audio.nextId++;
    stream->endFrames = stream->decoder.lengthFrames;
    AudioStream id = stream->id;
    audio.streams.push_back(std::move(stream));
    succeed();
    return id;
}

bool audioStreamSetEndCallback(AudioStream id, AudioEndCallback callback)
{
    std::lock_guard<std::mutex> hold(audio.lock);
    Stream* s = findStream(id);
    if (!s)
        return fail(AudioBadParameter);
    s->onEnd = callback;
    return succeed();
}

int audioStreamPlay(AudioStream id)
{
    std::lock_guard<std::mutex> hold(audio.lock);
    Stream* s = findStream(id);
    if (!s)
        return failChannel(AudioBadParameter);
    if (s->channel >= 0) {
        beginEpoch(*s, 0);
        succeed();
        return s->channel;
    }
    auto freeChannel = std::find_if(audio.channels.begin(), audio.channels.end(),
                                    [](const Channel& c) { return c.stream == 0; });
    if (freeChannel == audio.channels.end())
        return failChannel(AudioNoFreeChannel);
    *freeChannel = Channel{id, AudioPanStereo};
    s->channel = static_cast<int>(freeChannel - audio.channels.begin());
    beginEpoch(*s, s->positionFrames);
    succeed();
    return s->channel;
}

int audioStreamTimeMs(AudioStream id)
{
    std::lock_guard<std::mutex> hold(audio.lock);
    Stream* s = findStream(id);
    if (!s)
        return 0;
    return static_cast<int>(heardMs(*s));
}

int audioStreamCallbackTimeMs(AudioStream id)
{
    std::lock_guard<std::mutex> hold(audio.lock);
    Stream* s = findStream(id);
    if (!s)
        return 0;
    if (s->channel < 0 || audio.offline)
        return static_cast<int>(heardMs(*s));
    return static_cast<int>(framesToMs(s->snapshot.heardFrames));
}

bool audioStreamSetTime(AudioStream id, int ms)
{
    std::lock_guard<std::mutex> hold(audio.lock);
    Stream* s = findStream(id);
    if (!s || ms < 0)
        return fail(AudioBadParameter);
    int64_t frame = msToFrames(ms);
    if (frame > s->decoder.lengthFrames)
        return fail(AudioBadParameter);
    if (s->channel >= 0) {
        beginEpoch(*s, frame);
    } else {
        mp3Seek(s->decoder, frame);
        s->positionFrames = frame;
        s->epoch++;
    }
    return succeed();
}

bool audioStreamStop(AudioStream id)
{
    std::lock_guard<std::mutex> hold(audio.lock);
    Stream* s = findStream(id);
    if (!s)
        return fail(AudioBadParameter);
    if (s->channel >= 0) {
        const int64_t frame = std::min(msToFrames(heardMs(*s)), s->decoder.lengthFrames);
        stopStream(*s);
        mp3Seek(s->decoder, frame);
        s->positionFrames = frame;
        s->epoch++;
    }
    return succeed();
}

int audioStreamLengthMs(AudioStream id)
{
    std::lock_guard<std::mutex> hold(audio.lock);
    Stream* s = findStream(id);
    return s ? static_cast<int>(framesToMs(s->decoder.lengthFrames)) : 0;
}

bool audioStreamClose(AudioStream id)
{
    std::lock_guard<std::mutex> hold(audio.lock);
    auto it = std::find_if(audio.streams.begin(), audio.streams.end(),
                           [id](const std::unique_ptr<Stream>& s) { return s->id == id; });
    if (id <= 0 || it == audio.streams.end())
        return fail(AudioBadParameter);
    stopStream(**it);
    mp3Close((*it)->decoder);
    audio.streams.erase(it);
    return succeed();
}

bool audioSetPan(int channel, int pan)
{
    std::lock_guard<std::mutex> hold(audio.lock);
    if (channel < 0 || static_cast<size_t>(channel) >= audio.channels.size() ||
        audio.channels[static_cast<size_t>(channel)].stream == 0)
        return fail(AudioBadParameter);
    if (pan != AudioPanStereo && (pan < 0 || pan > 255))
        return fail(AudioBadParameter);
    audio.channels[static_cast<size_t>(channel)].pan = pan;
    return succeed();
}

bool audioUseOfflineClock(double fps)
{
    if (audio.started)
        return fail(AudioAlreadyInitialised);
    if (std::isnan(fps) || fps > 1000)
        return fail(AudioBadParameter);
    audio.offline = fps > 0;
    audio.offlineFps = audio.offline ? fps : 0;
    return succeed();
}

bool audioOfflineClock() { return audio.offline; }

void audioAdvanceOfflineClock()
{
    static std::vector<EndCall> calls;
    {
        std::lock_guard<std::mutex> hold(audio.lock);
        if (!audio.offline || !audio.started)
            return;
        audio.offlineFrame++;
        audio.endCalls.clear();
        for (const Channel& channel : audio.channels) {
            Stream* s = findStream(channel.stream);
            if (s && offlineAtEnd(*s))
                finishStream(*s);
        }
        calls.assign(audio.endCalls.begin(), audio.endCalls.end());
    }
    runEndCalls(calls);
}
