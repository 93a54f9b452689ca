// Soundtrack player and demo clock.
//
// The show is timed by its music: this module starts the sound system, reads the soundtrack
// "vell-misty_orchards.mp3" from the working directory whole into memory, plays it as a stream
// from that block and turns the stream's playing position into `demoTime`, the one clock every
// timed effect reads. There is no timer of its own: seeking the stream moves the whole show, a
// stalled stream stalls it.
//
// Owns: the soundtrack stream and its MP3 block (kept until the process ends, the stream reads
// it in place). Writes `demoTime` (updateDemoTime, once per frame) and `soundtrackChannel`
// (startSoundtrack, and soundtrackEnded on the audio thread).
//
// Callers: the shell (start-up, the R-key seek, the exit statistics), the director
// (updateDemoTime at the start of each frame), the star field (streamTimeMs).
//
// Threads: everything runs on the main thread except soundtrackEnded, which the audio layer
// calls on its own thread when the music has been heard to its end; it touches only the
// stream and `soundtrackChannel`.
//
// Closed stream: once the music passes 238 s, updateDemoTime closes the stream, exactly once.
// From then on streamTimeMs holds the last position read (taken at the close), seeks do
// nothing, and demoTime stands still while the show goes on drawing.
//
// Units: demoTime in seconds, stream positions in milliseconds.
#pragma once

#include "state/show_state.h"

#include "platform/audio.h"

#include <atomic>
#include <span>

extern std::atomic<int> soundtrackChannel; // channel of the music, −1 when starting it failed
extern AudioStream soundtrackStream;        // the music's stream, 0 before it was opened

// Starts the sound system: 100 ms mixing buffer, 44100 Hz, 32 channels. On false the caller
// shows soundErrorText(soundLastError()) and ends the process.
bool startSound();

// Starts the sound system again, reads the soundtrack and plays it in stereo. On failure it has
// already reported (message box, or the "Error!" lines on standard output for a stream that
// cannot play) and shut the sound system down.
bool startSoundtrack();

// End-of-stream callback: plays the soundtrack again from its beginning.
bool soundtrackEnded(AudioStream stream);

// The soundtrack's MP3 block as read at the start (empty before startSoundtrack). It never
// changes afterwards, so other threads may read it.
std::span<const unsigned char> soundtrackBlock();

// Playing position in milliseconds (held after the close).
int streamTimeMs();

// demoTime = position × 0.001; closes the soundtrack once it is past 238 s.
void updateDemoTime();

// Stops the music for good; later calls do nothing.
void closeSoundtrack();

// At process end, after the statistics: stops the sound system and releases its decoders, so
// nothing of it outlives the run (and leak checks see only real leaks).
void shutdownSound();

// Moves the music to ms (ignored once the stream is closed or when ms lies outside the music).
void seekSoundtrack(int ms);

// Pause: stops the music where it is heard (the clock stands still) or plays on from there.
// Seeks while paused move the place it goes on from. Nothing happens once the stream is closed.
void pauseSoundtrack(bool paused);
bool soundtrackPaused();

// Rehearsals seek back and forth over the whole show: with this set, updateDemoTime never
// closes the stream at 238 s.
void keepSoundtrackOpen(bool keep);

// Text of a sound error code; "Unknown error" for codes outside the table.
const char* soundErrorText(int code);

// The sound layer's last error code.
int soundLastError();

// Replaying earlier frames (rebuilding the show's state at a time): while ms >= 0, streamTimeMs
// returns ms instead of the stream's position; -1 ends the replay.
void setReplayTimeMs(int ms);
// The position in ms that the offline clock started at 0 gives after `frame` steps at fps
// (what streamTimeMs returns for that frame of a capture).
int offlineFrameMs(long long frame, double fps);

// Offline clock: no audio device; the position moves on by exactly 1/fps per
// advanceOfflineClock call and the music starts at startMs. Call before startSound.
void useOfflineClock(double fps, int startMs);
void advanceOfflineClock();
