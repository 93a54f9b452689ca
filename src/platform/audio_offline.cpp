// The audio layer's offline back end: no device and no sound. Positions move on only when
// audioAdvanceOfflineClock steps the clock, by exactly 1/fps each time, so that a capture
// hears the music frame by frame whatever the time a frame takes to draw. The streams are
// still decoded far enough to know their exact length (by the bookkeeping, at open).
//
// Nothing here touches SDL or the decoder.
#include "platform/audio_internal.h"

#include <algorithm>
#include <cmath>

namespace audioimpl {

namespace {

struct OfflineClock {
    double fps = 0;
    int mixRate = 44100;
    int64_t frame = 0; // steps of the clock since audioInit
};

OfflineClock offlineClock; // under the layer's lock once started

int64_t lengthUs(const Stream& s) { return framesToUs(s.decoder.lengthFrames, offlineClock.mixRate); }

int64_t positionUs(const Stream& s)
{
    return offlinePositionUs(s.offline, offlineClock.frame, offlineClock.fps, lengthUs(s));
}

bool openOffline(int mixRate, const AudioSettings& settings)
{
    offlineClock = OfflineClock{settings.offlineFps, mixRate, 0};
    return true;
}

void closeOffline() {}

int noDrivers() { return 0; }

void beginOfflineEpoch(Stream& s, int64_t frame)
{
    s.offline = OfflineEpoch{offlineClock.frame, framesToUs(frame, offlineClock.mixRate)};
}

int64_t offlineHeardMs(Stream& s) { return positionUs(s) / 1000; }

void advanceOffline() { offlineClock.frame++; }

bool offlineHeardToEnd(const Stream& s) { return positionUs(s) >= lengthUs(s); }

} // namespace

int64_t offlinePositionUs(const OfflineEpoch& epoch, int64_t clockFrame, double fps, int64_t lengthUs)
{
    double frames = static_cast<double>(clockFrame - epoch.baseFrame);
    // Rounded down (with a margin for the division's error) so that the ms read is n/fps rounded
    // down, never a ms early.
    int64_t us = epoch.startUs + static_cast<int64_t>(std::floor(frames * 1000000.0 / fps + 1e-6));
    return std::min(us, std::max(lengthUs, epoch.startUs));
}

const AudioBackend offlineBackend = {
    .open = openOffline,
    .close = closeOffline,
    .numDrivers = noDrivers,
    .beginEpoch = beginOfflineEpoch,
    .heardMs = offlineHeardMs,
    .callbackMs = offlineHeardMs, // no callbacks: the same position
    .advance = advanceOffline,
    .heardToEnd = offlineHeardToEnd,
};

} // namespace audioimpl
