#include "shell/rehearsal/rehearsal_waveform.h"

#include "platform/audio.h"
#include "sound/soundtrack.h"

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {
std::thread decoder;
std::atomic<bool> stopDecoding{false};
std::atomic<bool> decoded{false};
std::vector<float> peaks; // written by the decoder until `decoded`, read-only afterwards
} // namespace

void startWaveform()
{
    // A run ended by a signal leaves through exit(): the thread is stopped before it is destroyed.
    static const bool stopAtExit = std::atexit(stopWaveform) == 0;
    (void)stopAtExit;
    stopWaveform();
    const std::span<const unsigned char> block = soundtrackBlock();
    if (block.empty()) return;
    stopDecoding = false;
    decoder = std::thread([block] {
        if (audioDecodePeaks(block.data(), block.size(), waveformPeaksPerSecond, peaks, stopDecoding))
            decoded = true;
    });
}

void stopWaveform()
{
    stopDecoding = true;
    if (decoder.joinable()) decoder.join();
    decoded = false;
    peaks.clear();
    peaks.shrink_to_fit();
}

std::span<const float> waveformPeaks()
{
    if (!decoded.load()) return {};
    return peaks;
}
