/*
 * Exercises the JPEG decoder and the texture upload on pictures made on the spot with TurboJPEG,
 * so no picture files need to be kept. Each picture is encoded in memory, in some cases altered
 * byte by byte, written to the temporary directory, decoded from its path and then removed. The
 * decoder hands back three bytes per pixel, bottom row first, in memory the caller releases with
 * std::free. The upload test carries that buffer on through a four-component Image into an OpenGL
 * texture and reads the texels back, which needs a current context first.
 */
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
    // The pitch of 0 means rows follow each other without padding, and the null jpeg pointer lets
    // TurboJPEG allocate the output, which is why tjFree has to release it.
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
    // JPEG is lossy, so the colours are compared with a margin instead of with exactly 255 and 0.
    EXPECT_GT(decoded[1], 240); // first row in memory: the picture's bottom row, green
    EXPECT_LT(decoded[2], 15);
    // The last row starts at pixel 127 * 256 = 32512, so its first blue byte is at 32512 * 3 + 2 =
    // 97538.
    EXPECT_GT(decoded[(size_t(height - 1) * width) * 3 + 2], 240); // last row: the top, blue

    ASSERT_TRUE(useTestContext(64, 64));
    Image* image = allocImage(w, h, 4);
    ASSERT_TRUE(image);
    for (int i = 0; i < w * h; ++i) {
        // The decoded pixels have three bytes and the image's four, so the two indexes advance at
        // different strides and alpha is filled in as opaque.
        for (int c = 0; c < 3; ++c) image->pixels[i * 4 + c] = decoded[i * 3 + c];
        image->pixels[i * 4 + 3] = 255;
    }
    std::free(decoded);
    uploadTexture(150, image);
    freeImage(image);
    GLint texWidth = 0, texHeight = 0;
    // No texture is bound here: the size queries and the read-back below rely on uploadTexture
    // leaving its texture bound.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &texWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &texHeight);
    EXPECT_EQ(texWidth, 256);
    EXPECT_EQ(texHeight, 128);
    std::vector<unsigned char> texels(size_t(texWidth) * texHeight * 3);
    // Rows are read back unpadded, to match the vector's size. With the default alignment of 4, a
    // width whose rows are not a multiple of 4 bytes would write past its end; 256 * 3 = 768
    // happens to fit either way.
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
    // The 128 pixels run from 40 to 167, so no value wraps or repeats.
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

    // The variables still hold the previous picture's size and its freed address, so the checks
    // below show that a failed decode resets them.
    EXPECT_FALSE(decodeJpegFile("/nonexistent/picture.jpg", &w, &h, &decoded));
    EXPECT_EQ(decoded, nullptr);
    EXPECT_EQ(w, 0);
}

namespace {

std::string jpegBytes(int width, int height)
{
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    // The values wrap at 256 (i = 37 gives 259, stored as 3), which gives a busy pattern rather
    // than a flat area.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = (unsigned char)(i * 7);
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(encoder, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0);
    tjDestroy(encoder);
    // The size is passed explicitly because JPEG data contains zero bytes, and the copy is made
    // before tjFree releases the buffer.
    std::string bytes(reinterpret_cast<char*>(jpeg), size);
    tjFree(jpeg);
    return bytes;
}

// The start-of-frame marker's height and width, rewritten: a header that claims a bigger picture.
std::string withClaimedSize(std::string jpeg, int width, int height)
{
    // The bound keeps i + 8, the last byte rewritten, inside the string.
    for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
        if ((unsigned char)jpeg[i] == 0xFF && (unsigned char)jpeg[i + 1] == 0xC0) {
            // After the two marker bytes come a two-byte length and one byte of precision, then
            // height and width, high byte first: 4097 is stored as 0x10, 0x01.
            jpeg[i + 5] = char(height >> 8), jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8), jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no SOF0 marker";
    return jpeg;
}

std::string writeFile(const char* name, const std::string& bytes)
{
    std::string path = std::string(::testing::TempDir()) + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

} // namespace

// What the decoder takes: a picture it only warns about is shown as every viewer shows it; the
// pixel count a header claims is bounded before any pixel memory is taken.
TEST(Textures, DecoderAcceptsWarningsAndBoundsThePixelCount)
{
    const std::string whole = jpegBytes(64, 48);
    struct Case {
        const char* what;
        std::string bytes;
        bool accepted;
        int width, height;
    };
    // Two limits show in the rows. 4096 * 4096 and 16384 * 1024 are both 16777216 pixels and pass,
    // while 4097 * 4096 is 4096 more and fails. 16385 x 16 is only 262160 pixels, yet it fails for
    // its width.
    const Case cases[] = {
        {"whole picture", whole, true, 64, 48},
        {"truncated at two thirds (a warning)", whole.substr(0, whole.size() * 2 / 3), true, 64, 48},
        {"4096 x 4096 claimed, data short (a warning)", withClaimedSize(whole, 4096, 4096), true, 4096, 4096},
        {"4097 x 4096 claimed", withClaimedSize(whole, 4097, 4096), false, 0, 0},
        {"16384 x 16384 claimed", withClaimedSize(whole, 16384, 16384), false, 0, 0},
        {"16385 x 16 claimed", withClaimedSize(whole, 16385, 16), false, 0, 0},
        {"16384 x 1024 claimed: a strip within the count", withClaimedSize(whole, 16384, 1024), true, 16384, 1024},
        {"header only", whole.substr(0, 200), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writeFile("rovoza_bounds.jpg", c.bytes);
        // Starting at -1 proves that a refusal writes 0 into both sizes instead of leaving them
        // alone.
        int w = -1, h = -1;
        unsigned char* decoded = nullptr;
        EXPECT_EQ(decodeJpegFile(path.c_str(), &w, &h, &decoded), c.accepted);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(decoded != nullptr, c.accepted);
        // A refused row leaves a null pointer, which std::free ignores, so both outcomes share
        // this cleanup.
        std::free(decoded);
        std::remove(path.c_str());
    }
    // Only regular files are read: a directory or a device is no picture.
    int w = 0, h = 0;
    unsigned char* decoded = nullptr;
    EXPECT_FALSE(decodeJpegFile(::testing::TempDir().c_str(), &w, &h, &decoded));
    // This device never reaches an end of file, so a decoder that read until the end would not
    // return.
    EXPECT_FALSE(decodeJpegFile("/dev/zero", &w, &h, &decoded));
    EXPECT_EQ(decoded, nullptr);
}
