// Smoothness of the audio clock over real playback (SDL's dummy driver unless SDL_AUDIODRIVER
// says otherwise).
//
// For 10 s the position is sampled about every 16 ms of wall time, as a frame loop would. Two
// positions are read at each sample: the clock the show uses (queue taken off, interpolated
// between device callbacks, never backwards) and, as the baseline, the bare position of the last
// device callback. For each, the frame-to-frame position step minus the wall-clock step is the
// error a frame sees; its spread (standard deviation, 99th percentile of its size) and the
// largest backwards step are printed, with the baseline's figures divided by the clock's.
#include "platform/audio.h"
#include "platform/audio_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct Sample {
    double wallMs;
    int clockMs;
    int callbackMs;
};

struct Figures {
    double stddevMs = 0;
    double p99Ms = 0;
    double largestBackMs = 0; // size of the largest backwards step, 0 when none
    double driftMs = 0;       // position travelled minus wall time, over the whole run
};

// Silent MPEG-1 layer III frames (32 kbit/s, 44100 Hz, mono), 1152 samples each.
std::vector<unsigned char> silentMp3(int seconds)
{
    std::vector<unsigned char> bytes;
    int frames = seconds * 44100 / 1152 + 1;
    for (int i = 0; i < frames; i++) {
        const unsigned char header[4] = {0xFF, 0xFB, 0x10, 0xC0};
        bytes.insert(bytes.end(), header, header + 4);
        bytes.insert(bytes.end(), 100, 0);
    }
    return bytes;
}

Figures measure(const std::vector<Sample>& samples, bool baseline)
{
    std::vector<double> errors;
    Figures f;
    for (size_t i = 1; i < samples.size(); i++) {
        double step = baseline ? samples[i].callbackMs - samples[i - 1].callbackMs
                               : samples[i].clockMs - samples[i - 1].clockMs;
        errors.push_back(step - (samples[i].wallMs - samples[i - 1].wallMs));
        f.largestBackMs = std::max(f.largestBackMs, -step);
    }
    double mean = 0;
    for (double e : errors)
        mean += e;
    mean /= static_cast<double>(errors.size());
    double sum = 0;
    for (double e : errors)
        sum += (e - mean) * (e - mean);
    f.stddevMs = std::sqrt(sum / static_cast<double>(errors.size()));
    std::vector<double> sizes;
    for (double e : errors)
        sizes.push_back(std::fabs(e));
    std::sort(sizes.begin(), sizes.end());
    f.p99Ms = sizes[sizes.size() * 99 / 100];
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    double travelled = baseline ? last.callbackMs - first.callbackMs : last.clockMs - first.clockMs;
    f.driftMs = travelled - (last.wallMs - first.wallMs);
    return f;
}

void print(const char* name, const Figures& f)
{
    std::printf("%-28s step error stddev %8.3f ms   p99 %8.3f ms   largest backwards step %7.3f ms   "
                "drift %+8.3f ms\n",
                name, f.stddevMs, f.p99Ms, f.largestBackMs, f.driftMs);
}

double ratio(double baseline, double ours) { return ours > 0 ? baseline / ours : INFINITY; }

} // namespace

int main()
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    audioSetBufferSize(100);
    if (!audioInit(44100, 32)) {
        std::fprintf(stderr, "clock_bench: cannot start audio (error %d)\n", audioLastError());
        return 1;
    }
    std::vector<unsigned char> mp3 = silentMp3(30);
    AudioStream stream = audioStreamOpenMemory(mp3.data(), mp3.size());
    if (audioStreamPlay(stream) < 0) {
        std::fprintf(stderr, "clock_bench: cannot play (error %d)\n", audioLastError());
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // past the first queued block

    std::vector<Sample> samples;
    const int64_t start = monotonicNs();
    auto next = std::chrono::steady_clock::now();
    while (monotonicNs() - start < 10000000000LL) {
        next += std::chrono::milliseconds(16);
        std::this_thread::sleep_until(next);
        Sample s;
        s.wallMs = static_cast<double>(monotonicNs() - start) / 1e6;
        s.clockMs = audioStreamTimeMs(stream);
        s.callbackMs = audioStreamCallbackTimeMs(stream);
        samples.push_back(s);
    }
    audioClose();

    Figures ours = measure(samples, false);
    Figures base = measure(samples, true);
    std::printf("clock over %zu frames of ~16 ms (10 s of playback, 100 ms device buffer)\n", samples.size());
    print("callback position (baseline)", base);
    print("interpolated clock", ours);
    std::printf("ratio baseline/clock: stddev %.1fx   p99 %.1fx   largest backwards step %s\n",
                ratio(base.stddevMs, ours.stddevMs), ratio(base.p99Ms, ours.p99Ms),
                ours.largestBackMs == 0 ? "none with the clock" : "see above");
    return 0;
}
