// Helpers of the sound tests: MP3 blocks, a scratch working directory, waiting on the clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace soundtest {

// 1.5 s of a 660 Hz tone, 44100 Hz mono, made by ffmpeg's LAME encoder (see tests/data/README.md).
inline std::string toneFile() { return std::string(ROVOZA_TEST_DATA) + "/tone-1500ms.mp3"; }

inline std::vector<unsigned char> readBytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char chunk[4096];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        std::fclose(f);
    }
    return bytes;
}

inline void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A long MP3 without storing one: MPEG-1 layer III frames at 32 kbit/s, mono, 44100 or 48000 Hz,
// whose side information is all zero, which decodes as silence. Each frame holds 1152 samples.
inline std::vector<unsigned char> silentMp3Frames(int frames, int rate = 44100)
{
    const unsigned char rateBits = rate == 48000 ? 0x14 : 0x10;
    const size_t frameBytes = 144 * 32000 / static_cast<size_t>(rate);
    std::vector<unsigned char> bytes;
    for (int i = 0; i < frames; i++) {
        const unsigned char header[4] = {0xFF, 0xFB, rateBits, 0xC0};
        bytes.insert(bytes.end(), header, header + 4);
        bytes.insert(bytes.end(), frameBytes - 4, 0);
    }
    return bytes;
}

// Frames of silentMp3Frames lasting at least `ms`.
inline int silentFramesFor(int ms, int rate = 44100)
{
    return static_cast<int>(static_cast<long long>(ms) * rate / 1000 / 1152) + 1;
}

// Runs a test inside a fresh temporary directory (the soundtrack is read from the working
// directory) and goes back afterwards.
struct ScratchDir {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path dir;
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "rovoza-sound-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        dir = mkdtemp(name.data());
        std::filesystem::current_path(dir);
    }
    ~ScratchDir()
    {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

inline void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Polls `done` every 5 ms until it holds or timeoutMs passes.
template <typename Condition> bool waitFor(Condition done, int timeoutMs)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        sleepMs(5);
    }
    return true;
}

} // namespace soundtest
