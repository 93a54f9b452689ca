/*
 * Lets tests draw off screen and read back pixels or save a PNG; useTestContext comes first, as
 * pixelAt needs its height.
 */
#include "support/gl_test.h"

#include "platform/offscreen.h"

#include <GL/gl.h>

#include <cstdlib>
#include <string>

static int contextHeight = 0;

bool useTestContext(int width, int height)
{
    contextHeight = height;
    return openOffscreenContext(width, height);
}

Rgb pixelAt(int x, int y)
{
    unsigned char px[3] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL counts rows from the bottom: at height 64, y = 0 reads row 63.
    glReadPixels(x, contextHeight - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2]};
}

const char* saveFrame(const char* name, int width, int height)
{
    // Static so the returned pointer stays valid until the next call.
    static std::string path;
    const char* dir = std::getenv("ROVOZA_TEST_OUTPUT");
    path = std::string(dir ? dir : "/tmp") + "/" + name + ".png";
    std::vector<unsigned char> rgb = readFrameRgb(width, height);
    writePng(path.c_str(), width, height, rgb.data());
    return path.c_str();
}
