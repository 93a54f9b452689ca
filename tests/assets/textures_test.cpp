#include "assets/textures.h"
#include "support/gl_test.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Writes a JPEG of the given pixels (top row first, as image files store them) to a temporary
// file and returns its path.
std::string writeJpeg(const char* name, const std::vector<unsigned char>& pixels, int width, int height, int format,
                      int subsampling)
{
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    int failed = tjCompress2(encoder, pixels.data(), width, 0, height, format, &jpeg, &size, subsampling, 95, 0);
    tjDestroy(encoder);
    EXPECT_EQ(failed, 0);
    std::string path = std::string(::testing::TempDir()) + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(jpeg, 1, size, file);
    std::fclose(file);
    tjFree(jpeg);
    return path;
}

} // namespace

TEST(Textures, PicturesArriveBottomRowFirstAndUploadUpright)
{
    const int width = 256, height = 128;
    // top half blue, bottom half green
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = 0;
            p[1] = y >= height / 2 ? 255 : 0;
            p[2] = y >= height / 2 ? 0 : 255;
        }
    std::string path = writeJpeg("rovoza_bottom_first.jpg", rgb, width, height, TJPF_RGB, TJSAMP_444);
    int w = 0, h = 0;
    unsigned char* decoded = nullptr;
    ASSERT_TRUE(decodeJpegFile(path.c_str(), &w, &h, &decoded));
    std::remove(path.c_str());
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_GT(decoded[1], 240); // first row in memory: the picture's bottom row, green
    EXPECT_LT(decoded[2], 15);
    EXPECT_GT(decoded[(size_t(height - 1) * width) * 3 + 2], 240); // last row: the top, blue

    ASSERT_TRUE(useTestContext(64, 64));
    Image* image = allocImage(w, h, 4);
    ASSERT_TRUE(image);
    for (int i = 0; i < w * h; ++i) {
        for (int c = 0; c < 3; ++c) image->pixels[i * 4 + c] = decoded[i * 3 + c];
        image->pixels[i * 4 + 3] = 255;
    }
    std::free(decoded);
    uploadTexture(150, image);
    freeImage(image);
    GLint texWidth = 0, texHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &texWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &texHeight);
    EXPECT_EQ(texWidth, 256);
    EXPECT_EQ(texHeight, 128);
    std::vector<unsigned char> texels(size_t(texWidth) * texHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_GT(texels[1], 240); // t = 0 is the bottom row: green
    EXPECT_GT(texels.back(), 240); // t = 1, the top: blue

    // Slots outside the table are refused.
    const GLuint before = TextureTable[150];
    uploadTexture(151, nullptr);
    uploadTexture(-1, nullptr);
    EXPECT_EQ(TextureTable[150], before);
}

TEST(Textures, GreyPicturesDecodeAsEqualComponents)
{
    const int width = 16, height = 8;
    std::vector<unsigned char> grey(size_t(width) * height);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = (unsigned char)(40 + i);
    std::string path = writeJpeg("rovoza_grey.jpg", grey, width, height, TJPF_GRAY, TJSAMP_GRAY);
    int w = 0, h = 0;
    unsigned char* decoded = nullptr;
    ASSERT_TRUE(decodeJpegFile(path.c_str(), &w, &h, &decoded));
    std::remove(path.c_str());
    for (int i = 0; i < w * h; ++i) {
        EXPECT_EQ(decoded[i * 3], decoded[i * 3 + 1]);
        EXPECT_EQ(decoded[i * 3], decoded[i * 3 + 2]);
    }
    std::free(decoded);

    EXPECT_FALSE(decodeJpegFile("/nonexistent/picture.jpg", &w, &h, &decoded));
    EXPECT_EQ(decoded, nullptr);
    EXPECT_EQ(w, 0);
}
