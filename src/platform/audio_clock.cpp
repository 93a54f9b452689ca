/*
 * Turns device frame counts into a heard position, carries it forward to the moment of a read, and
 * holds it back from falling within an epoch. Nothing is stored here except in the caller's
 * ClockGuard.
 */
#include "platform/audio_clock.h"

#include <algorithm>
#include <chrono>

int64_t heardPosition(int64_t epochStartFrames, int64_t deliveredFrames, int64_t queuedFrames,
                      int64_t endFrames)
{
    // With 512 frames delivered and 1024 queued, the difference is clamped to 0 and the position
    // stays at the epoch's start.
    int64_t heard = epochStartFrames + std::max<int64_t>(0, deliveredFrames - queuedFrames);
    return std::min(heard, std::max(endFrames, epochStartFrames));
}

int64_t interpolatedPosition(const ClockSnapshot& snapshot, int64_t nowNs, int rate)
{
    if (!snapshot.running || nowNs <= snapshot.timeNs)
        return snapshot.heardFrames;
    // A stalled device stalls the clock: never run past what the device was given.
    int64_t elapsedNs = nowNs - snapshot.timeNs;
    int64_t span = snapshot.limitFrames - snapshot.heardFrames;
    int64_t spanNs = span * 1000000000 / std::max(rate, 1);
    // Beyond capping the position, this bounds the product below: elapsedNs * rate stays under
    // span * 1000000000.
    if (elapsedNs >= spanNs)
        return snapshot.limitFrames;
    return snapshot.heardFrames + elapsedNs * rate / 1000000000;
}

int64_t guardedPosition(ClockGuard& guard, int64_t positionFrames, uint32_t epoch)
{
    if (guard.valid && guard.epoch == epoch && positionFrames < guard.lastFrames)
        return guard.lastFrames;
    guard.lastFrames = positionFrames;
    guard.epoch = epoch;
    guard.valid = true;
    return positionFrames;
}

int64_t monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
