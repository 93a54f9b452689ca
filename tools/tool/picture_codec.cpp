/*
 * Decodes picture files to RGBA and encodes RGBA as JPEG, choosing the decoder by the file's first
 * bytes, or by the name for TGA. JPEG data goes through one libjpeg routine that serves both full
 * decoding and a look at the header alone, and libjpeg's errors come back to it by a long jump. To
 * make a picture and its mask, decode, fit to the limits, premultiply, then encode both;
 * premultiplying leaves alpha as it was, so the mask can still be made afterwards. Failures are
 * reported as false with a reason in words, and one of those reasons is also compared as text.
 */
#include "picture_codec.h"

#include "assets/textures.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <jerror.h>
#include <stb_image.h>
#include <stb_image_resize.h>
#include <turbojpeg.h>

namespace {

// The signature tests check the length before they look at the bytes, so an empty or very short
// file simply matches none of them.
bool isJpeg(const unsigned char* d, size_t n) { return n >= 3 && d[0] == 0xff && d[1] == 0xd8 && d[2] == 0xff; }
bool isPng(const unsigned char* d, size_t n) { return n >= 8 && !std::memcmp(d, "\x89PNG\r\n\x1a\n", 8); }
bool isGif(const unsigned char* d, size_t n) { return n >= 6 && (!std::memcmp(d, "GIF87a", 6) || !std::memcmp(d, "GIF89a", 6)); }
bool isBmp(const unsigned char* d, size_t n) { return n >= 2 && d[0] == 'B' && d[1] == 'M'; }
bool hasTgaName(const std::string& name)
{
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".tga";
}

// libjpeg reports errors by calling error_exit, which must not return: back to the caller.
struct JpegError {
    // Must stay the first member: libjpeg holds only a pointer to this part, and the callbacks
    // below cast that pointer back to the whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
    bool cutShort; // the data ended before the picture did (libjpeg fills the rest grey)
};
// The message is formatted before the jump because the code jumped to reads it, and the libjpeg
// object is destroyed there.
void jpegErrorExit(j_common_ptr info)
{
    JpegError* e = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, e->message);
    std::longjmp(e->back, 1);
}
// Warnings are not printed; the one that matters, a file that ends early, is noted.
void jpegWarning(j_common_ptr info, int level)
{
    // libjpeg passes a negative level for warnings and zero or more for trace messages.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(info->err)->cutShort = true;
}
// jpegCutShort recognises this case by comparing the reason with this text, so decodeJpeg must
// hand it on unchanged.
const char* const cutShortReason = "the file is cut short: it ends before the picture does";

// The header of a JPEG through libjpeg; false with the reason when it does not read.
struct JpegHeader {
    int width = 0, height = 0, components = 0;
    J_COLOR_SPACE colourSpace = JCS_UNKNOWN;
    bool progressive = false, arithmetic = false, adobe = false;
    int precision = 8;
};

// With a null out only the header is read and the pixel limit is not applied. Otherwise the whole
// picture is decoded, and out may already hold pixels when the result is false, as for a file that
// ends early.
bool decodeJpeg(const unsigned char* data, size_t size, RgbaPicture* out, JpegHeader& header, std::string& why)
{
    jpeg_decompress_struct info{};
    JpegError error{};
    // jpeg_std_error fills in the whole handler table, so the two replacements have to come after
    // it, and all of it before jpeg_create_decompress, which can already raise an error.
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegErrorExit;
    error.mgr.emit_message = jpegWarning;
    // Declared ahead of setjmp so that a jump back does not skip its destructor; the memory is
    // released on return.
    std::vector<unsigned char> row;
    // setjmp gives 0 when first called and 1 when jpegErrorExit jumps here, so this branch runs
    // for an error in any libjpeg call below.
    if (setjmp(error.back)) {
        why = error.message;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    header.width = int(info.image_width);
    header.height = int(info.image_height);
    header.components = info.num_components;
    header.colourSpace = info.jpeg_color_space;
    header.progressive = info.progressive_mode;
    header.arithmetic = info.arith_code;
    header.adobe = info.saw_Adobe_marker;
    header.precision = info.data_precision;
    if (!out) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    // Checked before the pixel buffer is allocated, and in 64 bits because the sides of a large
    // JPEG can overflow an int when multiplied.
    if ((long long)header.width * header.height > maxDecodedPixels) {
        why = "the picture has more than " + std::to_string(maxDecodedPixels) + " pixels";
        jpeg_destroy_decompress(&info);
        return false;
    }
    // libjpeg turns YCCK into CMYK but neither of them into RGB, so these come out as four inks
    // and the loop below does the last step. Grey and YCbCr are delivered as RGB.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const int channels = info.output_components;
    out->width = int(info.output_width);
    out->height = int(info.output_height);
    out->hasAlpha = false;
    // Filled with 255 so that alpha is already opaque; the loop writes only the three colour bytes
    // of each pixel.
    out->rgba.assign(size_t(out->width) * size_t(out->height) * 4, 255);
    row.resize(size_t(out->width) * size_t(channels));
    while (info.output_scanline < info.output_height) {
        unsigned char* line = row.data();
        // Taken before the read, which advances output_scanline.
        const size_t y = info.output_scanline;
        jpeg_read_scanlines(&info, &line, 1);
        unsigned char* dst = out->rgba.data() + y * size_t(out->width) * 4;
        for (int x = 0; x < out->width; ++x, dst += 4) {
            const unsigned char* p = line + size_t(x) * size_t(channels);
            if (channels == 4) {
                // Adobe's CMYK files store the inks inverted; others store them as they are.
                int c = p[0], m = p[1], yl = p[2], k = p[3];
                if (!header.adobe) c = 255 - c, m = 255 - m, yl = 255 - yl, k = 255 - k;
                // Here 255 means no ink, so the product darkens each colour by the black: 102 with
                // a black of 204 gives 102 * 204 / 255 = 81.
                dst[0] = static_cast<unsigned char>(c * k / 255);
                dst[1] = static_cast<unsigned char>(m * k / 255);
                dst[2] = static_cast<unsigned char>(yl * k / 255);
            } else {
                dst[0] = p[0], dst[1] = p[1], dst[2] = p[2];
            }
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // Running out of data is only a warning to libjpeg, which still delivers all the rows, so it
    // is turned into a failure here.
    if (error.cutShort) {
        why = cutShortReason;
        return false;
    }
    return true;
}

bool encodeJpeg(const unsigned char* pixels, int width, int height, int format, int quality,
                std::vector<unsigned char>& jpeg, std::string& why)
{
    tjhandle encoder = tjInitCompress();
    if (!encoder) {
        why = tjGetErrorStr();
        return false;
    }
    // Left null so that TurboJPEG allocates the output itself, which is why it is released with
    // tjFree after being copied.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool grey = format == TJPF_GRAY;
    // Baseline (the default), 4:2:0 colour or grey, no arithmetic coding: what every decoder
    // and the show load.
    const bool ok = tjCompress2(encoder, pixels, width, 0, height, format, &buffer, &size, grey ? TJSAMP_GRAY : TJSAMP_420,
                                std::clamp(quality, 1, 100), TJFLAG_ACCURATEDCT) == 0;
    if (ok)
        jpeg.assign(buffer, buffer + size);
    else
        why = tjGetErrorStr2(encoder);
    tjFree(buffer);
    tjDestroy(encoder);
    return ok;
}

} // namespace

bool decodePicture(const unsigned char* data, size_t size, const std::string& name, RgbaPicture& out, std::string& why)
{
    if (isJpeg(data, size)) {
        JpegHeader header;
        return decodeJpeg(data, size, &out, header, why);
    }
    // stb_image reads more formats than these, so others are turned away before it sees them. TGA
    // has nothing to test but its name.
    if (!isPng(data, size) && !isGif(data, size) && !isBmp(data, size) && !hasTgaName(name)) {
        why = "not a PNG, TGA, BMP, GIF or JPEG picture";
        return false;
    }
    // stb_image takes the length as an int.
    if (size > size_t(INT32_MAX)) {
        why = "the file is too large";
        return false;
    }
    int w = 0, h = 0, n = 0;
    // Reads only the dimensions, so that a picture over the limit is refused before its pixels are
    // allocated.
    if (!stbi_info_from_memory(data, int(size), &w, &h, &n)) {
        why = stbi_failure_reason();
        return false;
    }
    if (w <= 0 || h <= 0 || (long long)w * h > maxDecodedPixels) {
        why = "the picture has more than " + std::to_string(maxDecodedPixels) + " pixels";
        return false;
    }
    // The final 4 asks for RGBA whatever the file holds; n still receives the file's own channel
    // count, and pictures without alpha get 255.
    unsigned char* pixels = stbi_load_from_memory(data, int(size), &w, &h, &n, 4);
    if (!pixels) {
        // stb_image's reasons are single words; the one a person meets most is a file cut short.
        const std::string reason = stbi_failure_reason();
        why = reason == "outofdata" ? std::string(cutShortReason) : "it does not decode (" + reason + ")";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    out.hasAlpha = false;
    // Judged by the pixels and not the format: a PNG with an alpha channel that is opaque
    // throughout counts as having none.
    for (size_t i = 3; i < out.rgba.size(); i += 4)
        if (out.rgba[i] != 255) {
            out.hasAlpha = true;
            break;
        }
    return true;
}

bool fitShowLimits(RgbaPicture& picture)
{
    // How many times too large the picture is, by its longer side and by its area. The square root
    // turns area into a factor per side: four times the pixel limit gives 2, which halves both
    // sides. The larger factor satisfies both limits.
    const double side = double(std::max(picture.width, picture.height)) / maxPictureSide;
    const double pixels = std::sqrt(double(picture.width) * picture.height / double(maxPicturePixels));
    const double shrink = std::max(side, pixels);
    if (shrink <= 1.0) return false;
    // Rounding down keeps the result within the limits, and a very thin picture keeps at least one
    // pixel across.
    const int w = std::max(1, int(picture.width / shrink)), h = std::max(1, int(picture.height / shrink));
    std::vector<unsigned char> scaled(size_t(w) * size_t(h) * 4);
    stbir_resize_uint8(picture.rgba.data(), picture.width, picture.height, 0, scaled.data(), w, h, 0, 4);
    picture.width = w;
    picture.height = h;
    picture.rgba.swap(scaled);
    return true;
}

void premultiplyAlpha(RgbaPicture& picture)
{
    // Adding 127 rounds to the nearest value: colour 100 at alpha 129 gives (12900 + 127) / 255 =
    // 51, where plain division would give 50.
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4)
        for (size_t k = 0; k < 3; ++k)
            picture.rgba[i + k] = static_cast<unsigned char>((picture.rgba[i + k] * picture.rgba[i + 3] + 127) / 255);
}

bool encodePictureJpeg(const RgbaPicture& picture, int quality, std::vector<unsigned char>& jpeg, std::string& why)
{
    // RGBX makes the encoder skip the fourth byte, so the colour is written as it stands, without
    // being blended by alpha.
    return encodeJpeg(picture.rgba.data(), picture.width, picture.height, TJPF_RGBX, quality, jpeg, why);
}

bool encodeMaskJpeg(const RgbaPicture& picture, int quality, std::vector<unsigned char>& jpeg, std::string& why)
{
    std::vector<unsigned char> grey(size_t(picture.width) * size_t(picture.height));
    // An alpha of 64 becomes 191, a light grey that lets most of the frame through.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<unsigned char>(255 - picture.rgba[i * 4 + 3]);
    return encodeJpeg(grey.data(), picture.width, picture.height, TJPF_GRAY, quality, jpeg, why);
}

std::string jpegLoadProblem(const unsigned char* data, size_t size)
{
    if (!isJpeg(data, size)) return "it is not a JPEG file";
    JpegHeader header;
    std::string why;
    // The null picture keeps this to the header, so damage further on in the file goes unnoticed
    // here; jpegCutShort decodes the pixels to find an early end.
    if (!decodeJpeg(data, size, nullptr, header, why)) return "it does not read as a JPEG: " + why;
    if (header.progressive) return "it is a progressive JPEG, not a baseline one";
    if (header.arithmetic) return "it is arithmetic-coded, not a baseline JPEG";
    if (header.precision != 8) return "it has " + std::to_string(header.precision) + "-bit samples, not 8";
    if (header.colourSpace != JCS_GRAYSCALE && header.colourSpace != JCS_YCbCr && header.colourSpace != JCS_RGB)
        return "its colours are CMYK, which the show does not load";
    if (header.width > maxPictureSide || header.height > maxPictureSide ||
        (long long)header.width * header.height > maxPicturePixels)
        return std::to_string(header.width) + "x" + std::to_string(header.height) + " pixels is more than the show loads";
    return "";
}

// Decodes the whole picture and drops it. Any other failure, such as too many pixels or a libjpeg
// error, gives false, so call jpegLoadProblem as well to learn of those.
bool jpegCutShort(const unsigned char* data, size_t size)
{
    RgbaPicture picture;
    JpegHeader header;
    std::string why;
    return isJpeg(data, size) && !decodeJpeg(data, size, &picture, header, why) && why == cutShortReason;
}
