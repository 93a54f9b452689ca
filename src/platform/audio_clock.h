// Audio clock arithmetic: turns what the audio callback knows into the position the listener
// hears right now.
//
// The audio device asks for sound in blocks; when it asks, the block handed over on the previous
// request is still queued in front of the speaker. So at a callback the listener hears the stream
// position (frames delivered so far − frames queued), and from there the position moves on at the
// mixing rate until the next callback. Between callbacks the position is interpolated from the
// callback's time stamp on a monotonic clock, never past the end of what has been delivered.
// A reader-side guard keeps the reported position from stepping backwards when the next
// callback's estimate lands a little behind an interpolated value already handed out; a seek or
// a restart starts a new epoch in which the position may go anywhere.
//
// Pure functions and plain structs: no threads, no device. Units: frames (one sample per
// channel) at the mixing rate, nanoseconds of the monotonic clock.
#pragma once

#include <cstdint>

// Taken by the audio callback (or by a seek or a start) for one stream.
struct ClockSnapshot {
    int64_t heardFrames = 0; // position the listener hears at timeNs
    int64_t limitFrames = 0; // farthest the position can get before the next callback
    int64_t timeNs = 0;      // monotonic time the snapshot was taken
    bool running = false;    // false: the position stands still at heardFrames
};

// Heard position after the block queue: frames of this epoch delivered before the callback,
// minus the frames still queued in the device, never before the epoch's start nor past endFrames.
int64_t heardPosition(int64_t epochStartFrames, int64_t deliveredFrames, int64_t queuedFrames,
                      int64_t endFrames);

// Position at nowNs, interpolated from the snapshot at the given rate (frames per second).
int64_t interpolatedPosition(const ClockSnapshot& snapshot, int64_t nowNs, int rate);

// The reader's memory of what it last handed out.
struct ClockGuard {
    int64_t lastFrames = 0;
    uint32_t epoch = 0;
    bool valid = false;
};

// Returns positionFrames, or the last value handed out in the same epoch when that is larger.
int64_t guardedPosition(ClockGuard& guard, int64_t positionFrames, uint32_t epoch);

// Nanoseconds of the monotonic clock.
int64_t monotonicNs();
