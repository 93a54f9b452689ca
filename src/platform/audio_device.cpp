// The audio layer's device back end: one SDL2 audio device, fed 16-bit stereo at the mixing rate
// by its callback, which mixes the playing streams.
//
// [SECTION] state     the device and what the callback shares with the readers
// [SECTION] mixing    the device callback
// [SECTION] device    opening and closing SDL's audio
// [SECTION] back end  the table the bookkeeping calls
//
// A stream's position is what the listener hears: the frames still queued in the device are
// taken off, and between two callbacks the position is interpolated on the monotonic clock
// (platform/audio_clock.h).
//
// Locking: the callback takes the layer's lock while it mixes and releases it before it makes
// end calls. SDL calls are never made while it is held, so closing the device (which waits for
// the device thread) cannot deadlock with the callback.
#include "platform/audio_internal.h"
#include "platform/sdl_shutdown.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

namespace audioimpl {

namespace {

// ---------------------------------------------------------------------------------------------
// [SECTION] state

struct DeviceState {
    // Main thread only.
    bool sdlAudioUp = false;
    SDL_AudioDeviceID device = 0;
    // Under the lock, shared with the callback.
    int mixRate = 44100;
    int64_t queuedFrames = 0; // frames the device holds in front of the listener
    std::vector<int16_t> decodeBuffer;
    std::vector<int32_t> mixBuffer;
};

DeviceState dev;

// ---------------------------------------------------------------------------------------------
// [SECTION] mixing (under the lock)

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
    DeviceEpoch& e = s.device;
    int64_t end = e.decodeEnded ? e.endFrames : std::max(e.endFrames, e.decodeFrames);
    int64_t heard = heardPosition(e.startFrame, e.deliveredFrames, dev.queuedFrames, end);
    if (e.decodeEnded && heard >= e.endFrames) {
        finishStream(s);
        return;
    }
    int64_t limit = heardPosition(e.startFrame, e.deliveredFrames + frames, dev.queuedFrames, end);
    e.snapshot = ClockSnapshot{heard, limit, nowNs, true};
    e.deliveredFrames += frames;
    if (e.decodeEnded)
        return;
    int64_t got = mp3Read(s.decoder, dev.decodeBuffer.data(), frames);
    e.decodeFrames += got;
    if (got < frames) {
        e.decodeEnded = true;
        e.endFrames = e.decodeFrames;
    }
    int32_t left, right;
    channelGains(audioState.channels[static_cast<size_t>(s.channel)].pan, left, right);
    for (int64_t i = 0; i < got; i++) {
        dev.mixBuffer[static_cast<size_t>(2 * i)] += dev.decodeBuffer[static_cast<size_t>(2 * i)] * left / 256;
        dev.mixBuffer[static_cast<size_t>(2 * i + 1)] += dev.decodeBuffer[static_cast<size_t>(2 * i + 1)] * right / 256;
    }
}

void SDLCALL mixCallback(void*, Uint8* out, int bytes)
{
    int64_t frames = bytes / static_cast<int>(2 * sizeof(int16_t));
    // Reserved once to the channel count, so mixing does not allocate.
    static thread_local std::vector<EndCall> calls;
    {
        std::lock_guard<std::mutex> hold(audioState.lock);
        size_t samples = static_cast<size_t>(frames * 2);
        if (dev.mixBuffer.size() < samples) {
            dev.mixBuffer.resize(samples);
            dev.decodeBuffer.resize(samples);
        }
        std::fill(dev.mixBuffer.begin(), dev.mixBuffer.begin() + static_cast<std::ptrdiff_t>(samples), 0);
        int64_t nowNs = monotonicNs();
        audioState.endCalls.clear();
        for (const Channel& channel : audioState.channels)
            if (Stream* s = findStream(channel.stream))
                mixStream(*s, frames, nowNs);
        int16_t* pcm = reinterpret_cast<int16_t*>(out);
        for (size_t i = 0; i < samples; i++)
            pcm[i] = static_cast<int16_t>(std::clamp(dev.mixBuffer[i], -32768, 32767));
        calls.assign(audioState.endCalls.begin(), audioState.endCalls.end());
    }
    runEndCalls(calls);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] device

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
    if (dev.sdlAudioUp)
        return true;
    registerSdlShutdown();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    dev.sdlAudioUp = true;
    return true;
}

// Waits for the device thread, so nothing mixes after this.
void stopSdlAudio()
{
    if (dev.device != 0)
        SDL_CloseAudioDevice(dev.device);
    dev.device = 0;
    if (dev.sdlAudioUp)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    dev.sdlAudioUp = false;
}

bool openDevice(int mixRate, const AudioSettings& settings)
{
    if (!startSdlAudio())
        return false;
    SDL_AudioSpec want{};
    want.freq = mixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = blockFrames(mixRate, settings.bufferMs);
    want.callback = mixCallback;
    SDL_AudioSpec have{};
    const char* name = settings.driver >= 0 ? SDL_GetAudioDeviceName(settings.driver, 0) : nullptr;
    // No changes allowed: SDL converts to whatever the hardware wants, so the callback always
    // sees 16-bit stereo at the mixing rate.
    dev.device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (dev.device == 0) {
        stopSdlAudio();
        return false;
    }
    {
        std::lock_guard<std::mutex> hold(audioState.lock);
        dev.mixRate = mixRate;
        dev.queuedFrames = have.samples;
        dev.mixBuffer.assign(static_cast<size_t>(have.samples) * 2, 0);
        dev.decodeBuffer.assign(static_cast<size_t>(have.samples) * 2, 0);
    }
    SDL_PauseAudioDevice(dev.device, 0); // plays silence until a stream starts
    return true;
}

int deviceCount()
{
    if (!startSdlAudio())
        return 0;
    return std::max(0, SDL_GetNumAudioDevices(0));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] back end (under the lock, except open, close and numDrivers)

// The heard position stands at `frame` until the new sound has made its way through the device.
void beginDeviceEpoch(Stream& s, int64_t frame)
{
    DeviceEpoch& e = s.device;
    e.startFrame = frame;
    e.deliveredFrames = 0;
    e.decodeFrames = frame;
    e.decodeEnded = false;
    e.endFrames = s.decoder.lengthFrames;
    e.snapshot = ClockSnapshot{frame, frame, monotonicNs(), true};
}

int64_t deviceHeardMs(Stream& s)
{
    int64_t frames = interpolatedPosition(s.device.snapshot, monotonicNs(), dev.mixRate);
    return framesToMs(guardedPosition(s.device.guard, frames, s.epoch), dev.mixRate);
}

int64_t deviceCallbackMs(Stream& s) { return framesToMs(s.device.snapshot.heardFrames, dev.mixRate); }

} // namespace

const AudioBackend deviceBackend = {
    .open = openDevice,
    .close = stopSdlAudio,
    .numDrivers = deviceCount,
    .beginEpoch = beginDeviceEpoch,
    .heardMs = deviceHeardMs,
    .callbackMs = deviceCallbackMs,
    .advance = nullptr,
    .heardToEnd = nullptr,
};

} // namespace audioimpl
