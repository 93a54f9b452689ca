// The soundtrack's waveform for the panel's ruler, decoded on a thread of its own at the
// rehearsal's start so that the window never waits for it.
#pragma once

#include <span>

constexpr int waveformPeaksPerSecond = 50;

void startWaveform();
// Stops the decoding (if still running) and frees the peaks.
void stopWaveform();
// The peaks, once decoded (empty until then, or when the music could not be decoded).
std::span<const float> waveformPeaks();
