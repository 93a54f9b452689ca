/*
 * Shrinks a frame drawn at a multiple of its final size by summing each block of pixels and
 * dividing once. readSupersampledFrame uses the shared factor both for the size it reads back and
 * for the block size, so it must still be the factor the frame was drawn with.
 */
#include "shell/supersample.h"

#include "platform/offscreen.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

static int factor = 1;

void setSupersample(int n) { factor = n >= 1 && n <= maxSupersample ? n : 1; }

int supersampleFactor() { return factor; }

std::vector<unsigned char> downscaleArea(const std::vector<unsigned char>& big, int width, int height, int n)
{
    if (n <= 1) return big;
    const std::size_t bigRow = std::size_t(width) * n * 3;
    std::vector<unsigned char> out(std::size_t(width) * height * 3);
    // A short read-back gives a black picture of the right size instead of reading past the end.
    if (big.size() < bigRow * std::size_t(height) * n) return out;
    std::vector<uint32_t> sums(std::size_t(width) * 3);
    const uint32_t count = uint32_t(n * n);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int dy = 0; dy < n; ++dy) {
            const unsigned char* row = big.data() + (std::size_t(y) * n + std::size_t(dy)) * bigRow;
            for (int x = 0; x < width; ++x)
                for (int dx = 0; dx < n; ++dx)
                    for (int c = 0; c < 3; ++c) sums[std::size_t(x) * 3 + std::size_t(c)] += row[(std::size_t(x) * n + std::size_t(dx)) * 3 + std::size_t(c)];
        }
        unsigned char* target = out.data() + std::size_t(y) * width * 3;
        // Adding half the count rounds to nearest: with n = 2, samples 10, 10, 11 and 11 sum to
        // 42, and (42 + 2) / 4 gives 11.
        for (std::size_t i = 0; i < sums.size(); ++i) target[i] = static_cast<unsigned char>((sums[i] + count / 2) / count);
    }
    return out;
}

std::vector<unsigned char> readSupersampledFrame(int width, int height)
{
    return downscaleArea(readFrameRgb(width * factor, height * factor), width, height, factor);
}
