#include "shell/supersample.h"

#include <gtest/gtest.h>

#include <vector>

// Each N x N block becomes its rounded mean; at N = 1 the picture passes unchanged.
TEST(Supersample, DownscaleAveragesEachBlockAndKeepsThePictureAtOne)
{
    // 4 x 2 pixels scaled by 2: two output pixels, channels averaged separately.
    const std::vector<unsigned char> big = {
        0,   10, 255, 1,   10, 255, /**/ 200, 0, 7, 201, 0, 7, //
        0,   10, 255, 2,   11, 254, /**/ 200, 0, 7, 200, 0, 8,
    };
    const std::vector<unsigned char> small = downscaleArea(big, 2, 1, 2);
    const std::vector<unsigned char> expected = {1, 10, 255, 200, 0, 7};
    EXPECT_EQ(small, expected);
    EXPECT_EQ(downscaleArea(big, 4, 2, 1), big);
    // Too few pixels for the size asked: black, never a read past the end.
    EXPECT_EQ(downscaleArea(std::vector<unsigned char>(5), 2, 1, 2), std::vector<unsigned char>(6, 0));
}
