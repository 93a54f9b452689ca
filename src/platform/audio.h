// Audio: a small stream player for MP3 blocks held in memory, with a clock.
//
// What it does
//   Decodes MP3 streams (libmpg123) and mixes them into one SDL2 audio device as 16-bit stereo
//   at the mixing rate given to audioInit. Each playing stream sits on a channel (0 up to the
//   channel count − 1). A stream's position is the music the listener hears: the frames still
//   queued in the device are taken off, and between two device callbacks the position is
//   interpolated on a monotonic clock, so that it moves on evenly and never steps backwards
//   except on a seek or a restart.
//
// Two back ends, picked before audioInit
//   device   SDL2 audio (the driver comes from SDL, e.g. SDL_AUDIODRIVER=dummy in tests).
//   offline  no device and no sound: positions move on only when audioAdvanceOfflineClock is
//            called, by exactly 1/fps each time. Used for capturing frames and in tests. Streams
//            are still decoded far enough to know their exact length.
//
// Errors
//   Every call that can fail sets the last error code (audioLastError); a call that succeeds
//   sets it to AudioOk. The codes are the numbers of the show's sound error table.
//
// Ownership
//   Streams are named by handles that are never reused, so using a closed handle is a harmless
//   failure (AudioBadParameter). A stream reads its MP3 block in place: the caller keeps the
//   block alive until the stream is closed. audioClose closes every stream.
//
// Threads
//   Every function is called from the main thread, except that an end callback may call
//   audioStreamPlay. End callbacks run on the audio device's thread (device back end) or inside
//   audioAdvanceOfflineClock (offline back end), with the layer's lock released.
//   audioClose must not be called from an end callback.
//
// Units
//   Rates in frames per second (one sample per channel), buffer lengths and positions in
//   milliseconds.
#pragma once

#include <cstddef>
#include <atomic>
#include <vector>

enum AudioError {
    AudioOk = 0,
    AudioAlreadyInitialised = 1, // the call is only allowed before audioInit
    AudioNotInitialised = 2,
    AudioInitFailed = 3,       // the output device could not be opened
    AudioPlayFailed = 5,
    AudioUnknownFormat = 10,   // the block is not an MP3 stream that can be decoded
    AudioOutOfMemory = 12,
    AudioBadParameter = 14,    // unknown or closed handle, bad channel, value out of range
    AudioNoFreeChannel = 17,
};

// Stream handle; 0 is never a stream.
using AudioStream = int;

// Called once when a playing stream has been heard to its end. The stream is then stopped and
// rewound; the callback may start it again with audioStreamPlay. The result is not used.
using AudioEndCallback = bool (*)(AudioStream stream);

// Pan value: play the stream's two sides as they are, both at full level.
constexpr int AudioPanStereo = -1;

// Length of the device's mixing buffer; before audioInit only. 10 to 2000 ms (default 100).
bool audioSetBufferSize(int ms);

// Number of output devices the SDL driver offers (0 for the offline back end).
int audioNumDrivers();
// Picks an output device by index (0 to audioNumDrivers() − 1); before audioInit only.
bool audioSetDriver(int driver);

// Starts the sound system: mixing rate 8000 to 192000 Hz, 1 to 1024 channels. Opens the output
// device (device back end) and starts it playing silence. Calling it again while started
// changes nothing and succeeds.
bool audioInit(int mixRate, int maxChannels);
// Stops the device, closes every stream and shuts the sound system down. Harmless when not
// started or already closed.
void audioClose();
bool audioStarted();

int audioLastError();

// Opens a stream over an MP3 block (read in place, not copied). Returns 0 on failure.
AudioStream audioStreamOpenMemory(const unsigned char* data, size_t size);
// Why the last audioStreamOpenMemory failed, in the decoder's words (empty after a success).
const char* audioStreamOpenFailure();
bool audioStreamSetEndCallback(AudioStream stream, AudioEndCallback callback);
// Plays the stream from its current position on the lowest free channel and returns that
// channel, or −1 on failure. A stream that is already playing starts again from the beginning
// on its channel.
int audioStreamPlay(AudioStream stream);
// Position the listener hears, in ms from the start of the stream; 0 for an unknown handle.
int audioStreamTimeMs(AudioStream stream);
// Moves the stream to ms (0 up to its length). Playing streams go on playing from there.
bool audioStreamSetTime(AudioStream stream, int ms);
// Stops a playing stream where the listener is, freeing its channel; audioStreamPlay goes on
// from there (a pause). Harmless for a stream that is not playing.
bool audioStreamStop(AudioStream stream);
// Length of the decoded stream in ms; 0 for an unknown handle.
int audioStreamLengthMs(AudioStream stream);
// Stops the stream and frees it. False (and harmless) for an unknown or closed handle.
bool audioStreamClose(AudioStream stream);

// Pan of a playing channel: AudioPanStereo, or 0 (left) to 255 (right) as a balance.
bool audioSetPan(int channel, int pan);

// Offline back end: positions move on by exactly 1/fps per audioAdvanceOfflineClock call.
// fps <= 0 picks the device back end again. Only while the sound system is not started.
bool audioUseOfflineClock(double fps);
bool audioOfflineClock();
// One frame of the offline clock; calls the end callbacks of streams that reached their end.
void audioAdvanceOfflineClock();

// Measurement seam for the clock benchmark: the heard position as of the last device callback,
// with no interpolation (device back end; the offline back end returns audioStreamTimeMs).
int audioStreamCallbackTimeMs(AudioStream stream);

// The loudness of an MP3 block over time, for drawing its waveform: the peak level (0..1) of each
// 1/perSecond of a second. Decodes with a decoder of its own, so any thread may call it; gives
// up (false) when `stop` becomes true or the block cannot be decoded.
bool audioDecodePeaks(const unsigned char* data, size_t size, int perSecond, std::vector<float>& peaks,
                      const std::atomic<bool>& stop);
