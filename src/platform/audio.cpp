// The audio layer's stream bookkeeping and the functions of audio.h: streams, channels, MP3
// decoding (platform/audio_mp3.h), seeks and end calls. Where the sound goes and how positions
// move on is the back end's part (AudioBackend in platform/audio_internal.h): the SDL device
// (audio_device.cpp) or the offline clock (audio_offline.cpp), picked by audioUseOfflineClock.
//
// [SECTION] state        the layer's state and error code
// [SECTION] streams      lookup, start and stop of a stream on a channel, positions
// [SECTION] public       the functions of audio.h
//
// Locking: `audioState.lock` guards the streams and channels. The device callback takes it while
// it mixes and releases it before it calls end callbacks.
#include "platform/audio.h"
#include "platform/audio_internal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace audioimpl {

// ---------------------------------------------------------------------------------------------
// [SECTION] state

AudioState audioState;

namespace {

// Atomic because audioLastError reads it without taking the lock.
std::atomic<int> lastError{AudioOk};
std::string openFailure; // why the last audioStreamOpenMemory failed (main thread only)

// The helpers below store the code and return the failure value of their caller's type, so a
// function can report and leave in one statement.
bool fail(int code)
{
    lastError = code;
    return false;
}

// Clears the code of an earlier failure. The time and length queries call none of these helpers
// and leave the code as it was.
bool succeed()
{
    lastError = AudioOk;
    return true;
}

// 0 can stand for no stream because findStream rejects ids of 0 and below.
AudioStream failStream(int code)
{
    lastError = code;
    return 0;
}

// -1 is used here because 0 is a valid channel index.
int failChannel(int code)
{
    lastError = code;
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] streams (all under the lock)

Stream* findStream(AudioStream id)
{
    // A free channel holds stream 0, so looking up a channel's stream gives null when nobody plays
    // on it. The pointer returned is good only while the lock is held, since audioStreamClose may
    // destroy the stream afterwards.
    if (id <= 0)
        return nullptr;
    for (auto& stream : audioState.streams)
        if (stream->id == id)
            return stream.get();
    return nullptr;
}

// Ends a stream that was heard to its end: the channel becomes free and the position returns to 0,
// so the next audioStreamPlay starts from the beginning. The end call is only queued, because the
// lock is held here and a callback that used the audio functions would try to take it again.
void finishStream(Stream& s)
{
    if (s.channel >= 0)
        audioState.channels[static_cast<size_t>(s.channel)].stream = 0;
    s.channel = -1;
    s.positionFrames = 0;
    mp3Seek(s.decoder, 0);
    s.epoch++;
    // Queues only within the capacity audioInit reserved, so push_back never allocates while the
    // lock is held.
    if (s.onEnd && audioState.endCalls.size() < audioState.endCalls.capacity())
        audioState.endCalls.push_back(EndCall{s.onEnd, s.id});
}

// Call this with the lock released, on a list that nothing else changes meanwhile; a callback may
// then start or stop streams itself.
void runEndCalls(const std::vector<EndCall>& calls)
{
    for (const EndCall& call : calls)
        call.callback(call.stream);
}

namespace {

// Starts a new epoch at `frame` for a playing stream: decoding restarts there and the back end
// moves the heard position there.
void beginEpoch(Stream& s, int64_t frame)
{
    mp3Seek(s.decoder, frame);
    audioState.backend->beginEpoch(s, frame);
    s.epoch++;
}

// Unlike finishStream, this leaves the position and the decoder alone and queues no end call.
// Callers that need the heard position must read it first, because heardMs goes by the channel.
void stopStream(Stream& s)
{
    if (s.channel >= 0)
        audioState.channels[static_cast<size_t>(s.channel)].stream = 0;
    s.channel = -1;
}

// Position the listener hears now, in ms.
int64_t heardMs(Stream& s)
{
    // Off a channel, the stored position is the true one; it is where the next audioStreamPlay
    // begins.
    if (s.channel < 0)
        return framesToMs(s.positionFrames, audioState.mixRate);
    return audioState.backend->heardMs(s);
}

} // namespace

} // namespace audioimpl

using namespace audioimpl;

// ---------------------------------------------------------------------------------------------
// [SECTION] public

bool audioSetBufferSize(int ms)
{
    // The settings are handed to the back end when audioInit opens it, so a later change would
    // have no effect and is refused.
    if (audioState.started)
        return fail(AudioAlreadyInitialised);
    if (ms < 10 || ms > 2000)
        return fail(AudioBadParameter);
    audioState.settings.bufferMs = ms;
    return succeed();
}

int audioNumDrivers() { return audioState.backend->numDrivers(); }

bool audioSetDriver(int driver)
{
    if (audioState.started)
        return fail(AudioAlreadyInitialised);
    if (driver < 0 || driver >= audioNumDrivers())
        return fail(AudioBadParameter);
    audioState.settings.driver = driver;
    return succeed();
}

// Calling this again while started succeeds but keeps the first rate and channel count, whatever
// is passed.
bool audioInit(int mixRate, int maxChannels)
{
    if (audioState.started)
        return succeed();
    if (mixRate < 8000 || mixRate > 192000 || maxChannels < 1 || maxChannels > 1024)
        return fail(AudioBadParameter);
    {
        // The rate and channels must be ready before the back end opens, as its callback may then
        // begin to mix. The block ends first so that the lock is free for that callback.
        std::lock_guard<std::mutex> hold(audioState.lock);
        audioState.mixRate = mixRate;
        audioState.channels.assign(static_cast<size_t>(maxChannels), Channel{});
        audioState.endCalls.clear();
        // Room for one end call per channel, as many as can finish in one step.
        audioState.endCalls.reserve(static_cast<size_t>(maxChannels));
    }
    if (!audioState.backend->open(mixRate, audioState.settings))
        return fail(AudioInitFailed);
    audioState.started = true;
    return succeed();
}

// The lock is taken only after the back end has closed: the device callback takes it too, so
// closing with it held could leave each side waiting for the other. All stream ids become invalid,
// and since nextId is not reset, later streams do not reuse them.
void audioClose()
{
    audioState.backend->close(); // nothing mixes or advances after this
    std::lock_guard<std::mutex> hold(audioState.lock);
    for (auto& stream : audioState.streams)
        mp3Close(stream->decoder);
    audioState.streams.clear();
    audioState.channels.clear();
    audioState.started = false;
}

bool audioStarted() { return audioState.started; }

int audioLastError() { return lastError; }

// The text belongs to openFailure and changes with the next audioStreamOpenMemory; copy it to keep
// it.
const char* audioStreamOpenFailure() { return openFailure.c_str(); }

AudioStream audioStreamOpenMemory(const unsigned char* data, size_t size)
{
    openFailure.clear();
    if (!audioState.started) {
        openFailure = "the sound system is not started";
        return failStream(AudioNotInitialised);
    }
    if (!data || size == 0) {
        openFailure = "no data (an empty file)";
        return failStream(AudioBadParameter);
    }
    auto stream = std::make_unique<Stream>();
    // Opening the decoder happens before the lock is taken, so it does not hold up the mixing.
    // Nobody else can see the stream until it joins the list.
    int code = mp3Open(stream->decoder, data, size, audioState.mixRate);
    if (code != 0) {
        openFailure = stream->decoder.failure.empty() ? "not an MP3 stream" : stream->decoder.failure;
        return failStream(code);
    }
    std::lock_guard<std::mutex> hold(audioState.lock);
    stream->id = audioState.nextId++;
    // The id is copied out because the pointer is empty after the move.
    AudioStream id = stream->id;
    audioState.streams.push_back(std::move(stream));
    succeed();
    return id;
}

bool audioStreamSetEndCallback(AudioStream id, AudioEndCallback callback)
{
    std::lock_guard<std::mutex> hold(audioState.lock);
    Stream* s = findStream(id);
    if (!s)
        return fail(AudioBadParameter);
    // Null turns the end call off. A call already queued keeps the callback it was queued with.
    s->onEnd = callback;
    return succeed();
}

// A stream already playing starts again from 0 on its own channel and keeps its pan. Otherwise it
// takes the first free channel, with the pan reset to stereo, and goes on from its stored
// position: stopped at 2 seconds, it resumes there.
int audioStreamPlay(AudioStream id)
{
    std::lock_guard<std::mutex> hold(audioState.lock);
    Stream* s = findStream(id);
    if (!s)
        return failChannel(AudioBadParameter);
    if (s->channel >= 0) {
        beginEpoch(*s, 0);
        succeed();
        return s->channel;
    }
    auto freeChannel = std::find_if(audioState.channels.begin(), audioState.channels.end(),
                                    [](const Channel& c) { return c.stream == 0; });
    if (freeChannel == audioState.channels.end())
        return failChannel(AudioNoFreeChannel);
    *freeChannel = Channel{id, AudioPanStereo};
    s->channel = static_cast<int>(freeChannel - audioState.channels.begin());
    beginEpoch(*s, s->positionFrames);
    succeed();
    return s->channel;
}

// An unknown id also gives 0, so the result alone does not tell it from a stream at its start.
int audioStreamTimeMs(AudioStream id)
{
    std::lock_guard<std::mutex> hold(audioState.lock);
    Stream* s = findStream(id);
    if (!s)
        return 0;
    return static_cast<int>(heardMs(*s));
}

int audioStreamCallbackTimeMs(AudioStream id)
{
    std::lock_guard<std::mutex> hold(audioState.lock);
    Stream* s = findStream(id);
    if (!s)
        return 0;
    if (s->channel < 0)
        return static_cast<int>(heardMs(*s));
    return static_cast<int>(audioState.backend->callbackMs(*s));
}

bool audioStreamSetTime(AudioStream id, int ms)
{
    std::lock_guard<std::mutex> hold(audioState.lock);
    Stream* s = findStream(id);
    if (!s || ms < 0)
        return fail(AudioBadParameter);
    int64_t frame = msToFrames(ms, audioState.mixRate);
    // The exact end is still allowed; anything beyond is refused before the stream has been
    // touched.
    if (frame > s->decoder.lengthFrames)
        return fail(AudioBadParameter);
    if (s->channel >= 0) {
        beginEpoch(*s, frame);
    } else {
        // No back end is following a stream that is off its channel, so the new place is stored
        // for the next audioStreamPlay.
        mp3Seek(s->decoder, frame);
        s->positionFrames = frame;
        s->epoch++;
    }
    return succeed();
}

bool audioStreamStop(AudioStream id)
{
    std::lock_guard<std::mutex> hold(audioState.lock);
    Stream* s = findStream(id);
    if (!s)
        return fail(AudioBadParameter);
    if (s->channel >= 0) {
        // Takes what the listener has heard, not how far decoding has run ahead, and caps it at
        // the length. This must come before stopStream, which clears the channel. Stopping a
        // stream that is not playing succeeds and changes nothing.
        const int64_t frame = std::min(msToFrames(heardMs(*s), audioState.mixRate), s->decoder.lengthFrames);
        stopStream(*s);
        mp3Seek(s->decoder, frame);
        s->positionFrames = frame;
        s->epoch++;
    }
    return succeed();
}

int audioStreamLengthMs(AudioStream id)
{
    std::lock_guard<std::mutex> hold(audioState.lock);
    Stream* s = findStream(id);
    return s ? static_cast<int>(framesToMs(s->decoder.lengthFrames, audioState.mixRate)) : 0;
}

bool audioStreamClose(AudioStream id)
{
    std::lock_guard<std::mutex> hold(audioState.lock);
    auto it = std::find_if(audioState.streams.begin(), audioState.streams.end(),
                           [id](const std::unique_ptr<Stream>& s) { return s->id == id; });
    if (id <= 0 || it == audioState.streams.end())
        return fail(AudioBadParameter);
    // The channel must be freed before the stream goes, or it would keep an id that no lookup
    // finds and never count as free again. No end call is made for a closed stream.
    stopStream(**it);
    mp3Close((*it)->decoder);
    audioState.streams.erase(it);
    return succeed();
}

// The pan belongs to the channel, not the stream, so it can be set only while something plays
// there and is lost when the next stream takes the channel.
bool audioSetPan(int channel, int pan)
{
    std::lock_guard<std::mutex> hold(audioState.lock);
    if (channel < 0 || static_cast<size_t>(channel) >= audioState.channels.size() ||
        audioState.channels[static_cast<size_t>(channel)].stream == 0)
        return fail(AudioBadParameter);
    if (pan != AudioPanStereo && (pan < 0 || pan > 255))
        return fail(AudioBadParameter);
    audioState.channels[static_cast<size_t>(channel)].pan = pan;
    return succeed();
}

bool audioUseOfflineClock(double fps)
{
    if (audioState.started)
        return fail(AudioAlreadyInitialised);
    // NaN needs its own test: every comparison with it is false, so it would pass the limit and
    // select the device as if it were 0.
    if (std::isnan(fps) || fps > 1000)
        return fail(AudioBadParameter);
    const AudioBackend* next = fps > 0 ? &offlineBackend : &deviceBackend;
    // The device back end may hold SDL's audio open for audioNumDrivers; a switch lets it go.
    if (next != audioState.backend)
        audioState.backend->close();
    audioState.backend = next;
    audioState.settings.offlineFps = fps > 0 ? fps : 0;
    return succeed();
}

// Only a back end moved on by hand has an advance function, so its presence marks the offline
// clock.
bool audioOfflineClock() { return audioState.backend->advance != nullptr; }

void audioAdvanceOfflineClock()
{
    // Static so that its storage is reused from frame to frame. Call this function from one thread
    // only and not from inside an end callback, which would change the list while runEndCalls
    // walks it.
    static std::vector<EndCall> calls;
    {
        std::lock_guard<std::mutex> hold(audioState.lock);
        const AudioBackend& backend = *audioState.backend;
        if (!backend.advance || !audioState.started)
            return;
        backend.advance();
        // Clearing keeps the reserved capacity that finishStream checks.
        audioState.endCalls.clear();
        // finishStream resets entries of this vector but never resizes it, so the loop stays
        // valid.
        for (const Channel& channel : audioState.channels) {
            Stream* s = findStream(channel.stream);
            if (s && backend.heardToEnd(*s))
                finishStream(*s);
        }
        calls.assign(audioState.endCalls.begin(), audioState.endCalls.end());
    }
    runEndCalls(calls);
}
