// rovoza-tool picture IN OUT.jpg [--quality Q] [--no-mask]: turns a PNG, TGA, BMP, GIF or any
// JPEG into a baseline JPEG the show loads. A picture with transparent pixels becomes the pair
// the show's masked pictures draw: OUT, its colour over black (what is added to the frame), and
// OUTmask.jpg, white where it is transparent (what the frame is multiplied by first).
#include "commands.h"
#include "file_io.h"
#include "picture_codec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The largest picture file read.
constexpr uint64_t maxPictureFileSize = 256ULL << 20;

// OUT's mask: "logo.jpg" -> "logomask.jpg", the naming of the running order's pictures.
static std::string maskPathOf(const std::string& out) { return out.substr(0, out.size() - 4) + "mask.jpg"; }

static bool endsWithJpg(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0; }

static bool writeJpeg(const std::string& path, const std::vector<unsigned char>& jpeg)
{
    std::string why;
    if (writeOutput(path.c_str(), jpeg.data(), jpeg.size(), why)) return true;
    std::fprintf(stderr, "rovoza-tool picture: cannot write %s: %s\n", path.c_str(), why.c_str());
    return false;
}

// Exit codes: 0 written, 1 an output could not be written, 2 usage or an input refused.
int pictureCommand(int argc, char** argv)
{
    const char* in = nullptr;
    const char* out = nullptr;
    int quality = 90;
    bool mask = true, names = false, ok = true;
    for (int i = 1; i < argc && ok; ++i) {
        const char* a = argv[i];
        if (!names && !std::strcmp(a, "--")) {
            names = true;
        } else if (!names && !std::strcmp(a, "--no-mask")) {
            mask = false;
        } else if (!names && !std::strcmp(a, "--quality") && i + 1 < argc) {
            char* end = nullptr;
            const long q = std::strtol(argv[++i], &end, 10);
            ok = *argv[i] && !*end && q >= 1 && q <= 100;
            quality = int(q);
        } else if (!names && a[0] == '-' && a[1]) {
            ok = false;
        } else if (!in) {
            in = a;
        } else if (!out) {
            out = a;
        } else {
            ok = false;
        }
    }
    if (!ok || !out) {
        std::fprintf(stderr, "usage: rovoza-tool picture IN OUT.jpg [--quality Q (1-100, 90)] [--no-mask]\n");
        return 2;
    }
    if (!endsWithJpg(out)) {
        std::fprintf(stderr, "rovoza-tool picture: %s: the show's pictures are named NAME.jpg\n", out);
        return 2;
    }
    std::vector<unsigned char> bytes;
    InputFile file;
    if (readInput(in, maxPictureFileSize, bytes, file) != InputStatus::Ok) {
        std::fprintf(stderr, "rovoza-tool picture: cannot read %s: %s\n", in, file.why.c_str());
        return 2;
    }
    RgbaPicture picture;
    std::string why;
    if (!decodePicture(bytes.data(), bytes.size(), in, picture, why)) {
        std::fprintf(stderr, "rovoza-tool picture: cannot convert %s: %s\n", in, why.c_str());
        return 2;
    }
    const int sourceWidth = picture.width, sourceHeight = picture.height;
    if (fitShowLimits(picture))
        std::printf("%s: %dx%d scaled to %dx%d, the most the show loads\n", in, sourceWidth, sourceHeight,
                    picture.width, picture.height);
    const bool writeMask = picture.hasAlpha && mask;
    if (picture.hasAlpha) premultiplyAlpha(picture);
    std::vector<unsigned char> colour, maskJpeg;
    if (!encodePictureJpeg(picture, quality, colour, why) || (writeMask && !encodeMaskJpeg(picture, quality, maskJpeg, why))) {
        std::fprintf(stderr, "rovoza-tool picture: cannot encode %s: %s\n", out, why.c_str());
        return 1;
    }
    if (!writeJpeg(out, colour)) return 1;
    std::printf("%s: %dx%d, %zu bytes\n", out, picture.width, picture.height, colour.size());
    if (writeMask) {
        const std::string maskPath = maskPathOf(out);
        if (!writeJpeg(maskPath, maskJpeg)) return 1;
        std::printf("%s: %dx%d, %zu bytes (the mask: white where %s is transparent)\n", maskPath.c_str(),
                    picture.width, picture.height, maskJpeg.size(), in);
    } else if (picture.hasAlpha) {
        std::printf("%s has transparent pixels: %s shows them black (no mask, --no-mask)\n", in, out);
    }
    if (!flushStdout(why)) {
        std::fprintf(stderr, "rovoza-tool picture: cannot write standard output: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
