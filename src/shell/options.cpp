/*
 * Turns the command line into a ShowOptions, or refuses it with a message for the user.
 * parseShowOptions first walks argv and checks each value as it is stored, then tests the values
 * against each other, so the combined rules do not depend on the order of the options. The archive
 * password bypasses the struct and goes straight into archivePassword. After a failure the struct
 * may be partly filled and must not be used. captureFrameCount serves both the last check here and
 * the capture itself.
 */
#include "shell/options.h"
#include "shell/rehearsal/rehearsal_keys.h"

#include "assets/archive.h"
#include "shell/supersample.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

const char* showUsage()
{
    // Static because the caller gets a pointer into this string; with an ordinary local it would
    // dangle on return.
    static const std::string usage = std::string("usage: rovoza [options]\n"
           "  --data DIR          directory holding demo.dat and the soundtrack; without it:\n"
           "                      $ROVOZA_DATA, else the installed ../share/games/rovoza beside the\n"
           "                      program, else the current directory\n"
           "  --resolution WxH    start at this size without the start dialog\n"
           "  --windowed          run in a window instead of full-screen\n"
           "  --password PW       archive password (or ROVOZA_ARCHIVE_PASSWORD)\n"
           "  --batch             no dialog; message boxes go to standard error\n"
           "  --rehearse DIR      rehearse the members in DIR (unpacked files before demo.dat) in a\n"
           "                      window with a panel below the picture (1024x768, or smaller to fit\n"
           "                      the desktop); edited files reload live (keys below)\n"
           "  --bpm N             the rehearsal's tempo for its bars and beats (default: from the\n"
           "                      script's scene changes)\n"
           "  --verbose           print each archive member read (quiet by default when rehearsing\n"
           "                      or with --batch)\n"
           "  --capture OUT       render off-screen with the offline clock into OUT\n"
           "                      (a directory of frame-NNNNNN.png, or a .mp4 file via ffmpeg)\n"
           "  --fps N             capture frame rate (default 30)\n"
           "  --from S, --to S    capture this stretch of the show in seconds (default 0 to its end)\n"
           "  --seed N            random seed of a capture (default 1; the same seed, the same frames)\n"
           "  --supersample N     draw a capture at N (1 to 4) times its size and scale it down\n"
           "  --quit-after N      end after N frames (for measuring start-up)\n"
           "  --help, --version\n"
           "keys: Escape quits, C overlay on/off, R next scene change, 1 statistics at exit\n"
           "rehearsal keys:\n") + rehearsalKeys;
    return usage.c_str();
}

// A finite decimal number and nothing after it ("nan" and "inf" are not numbers here).
static bool parseNumber(const char* text, double* out)
{
    char* end = nullptr;
    double value = std::strtod(text, &end);
    // An empty text leaves end at text, "12abc" stops at the "a", and "1e999" overflows to
    // infinity, so all three fail and *out stays untouched. Exponents are taken: "1e3" is 1000.
    if (end == text || *end != 0 || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

// "WxH" with both sides from 16 to 8192.
static bool parseSize(const char* text, int* width, int* height)
{
    // Reads one side and leaves p on the first character after its digits, where the caller goes
    // on.
    auto side = [](const char*& p, int* out) {
        if (*p < '0' || *p > '9') return false;
        long value = 0;
        // The limit is tested at every digit, so a long row of digits cannot overflow value: it is
        // at most 8192 before a step and 81929 after it.
        for (; *p >= '0' && *p <= '9'; ++p)
            if ((value = value * 10 + (*p - '0')) > 8192) return false;
        if (value < 16) return false;
        *out = int(value);
        return true;
    };
    const char* p = text;
    // The order matters, as each part moves p. For "800x600" the first call stops at the "x", p
    // steps over it, and the second call stops at the terminator. A bad height fails after *width
    // has been written.
    if (!side(p, width) || *p++ != 'x' || !side(p, height)) return false;
    return *p == 0;
}

// A name that says one picture (a capture writes a folder of frames or a video).
static bool looksLikePicture(const std::string& name)
{
    const size_t dot = name.rfind('.');
    // A dot with a slash after it belongs to a folder: "shots.png/run" has no extension of its own
    // and passes as a capture folder.
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    // The cast is needed because tolower is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    for (char& c : ext) c = char(std::tolower((unsigned char)c));
    for (const char* picture : {"png", "jpg", "jpeg", "bmp", "gif", "ppm", "tga", "webp"})
        if (ext == picture) return true;
    return false;
}

bool parseShowOptions(int argc, char** argv, ShowOptions* options, std::string* error)
{
    // Read before the loop, so that --password replaces the environment's value.
    if (const char* password = std::getenv("ROVOZA_ARCHIVE_PASSWORD")) archivePassword = password;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Takes the next argument whatever it looks like and steps i past it, so the loop does not
        // read it as an option. arg still points at the option itself for the messages.
        auto value = [&](const char** out) {
            if (i + 1 >= argc) {
                *error = std::string(arg) + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) options->help = true;
        else if (!std::strcmp(arg, "--version")) options->version = true;
        else if (!std::strcmp(arg, "--windowed")) options->windowed = true;
        else if (!std::strcmp(arg, "--batch")) options->batch = true;
        else if (!std::strcmp(arg, "--data")) {
            if (!value(&v)) return false;
            options->dataDir = v;
        } else if (!std::strcmp(arg, "--rehearse")) {
            if (!value(&v)) return false;
            options->rehearse = v;
        } else if (!std::strcmp(arg, "--password")) {
            if (!value(&v)) return false;
            archivePassword = v;
        } else if (!std::strcmp(arg, "--capture")) {
            if (!value(&v)) return false;
            // An empty capture means "not capturing" to the rest of the shell, so an empty name
            // has to be refused here.
            if (!*v) {
                *error = "--capture wants a folder or a .mp4 file name";
                return false;
            }
            options->capture = v;
        } else if (!std::strcmp(arg, "--quit-after")) {
            double frames = 0;
            // value must come first, as it fills v for parseNumber. A fraction is dropped later:
            // 2.7 gives 2 frames, while 0.5 is refused.
            if (!value(&v) || !parseNumber(v, &frames) || frames < 1) {
                *error = "--quit-after wants a frame count of at least 1";
                return false;
            }
            // Has to precede the conversion below, because turning a double outside the range of
            // int into an int is undefined.
            if (frames > maxQuitAfterFrames) {
                *error = "--quit-after wants at most " + std::to_string(maxQuitAfterFrames) + " frames";
                return false;
            }
            options->quitAfterFrames = int(frames);
        } else if (!std::strcmp(arg, "--bpm")) {
            double bpm = 0;
            if (!value(&v) || !parseNumber(v, &bpm) || bpm < 20 || bpm > 400) {
                *error = "--bpm wants beats per minute from 20 to 400";
                return false;
            }
            options->bpm = bpm;
        } else if (!std::strcmp(arg, "--verbose")) {
            options->verbose = true;
        } else if (!std::strcmp(arg, "--seed")) {
            double seed = 0;
            // A double holds every whole number up to 4294967295 exactly, so the conversion to
            // unsigned loses nothing.
            if (!value(&v) || !parseNumber(v, &seed) || seed < 0 || seed > 4294967295.0 || seed != std::floor(seed)) {
                *error = "--seed wants a whole number from 0 to 4294967295";
                return false;
            }
            options->seed = unsigned(seed);
            // Kept apart from the value because 0 is a valid seed.
            options->seedGiven = true;
        } else if (!std::strcmp(arg, "--supersample")) {
            double n = 0;
            if (!value(&v) || !parseNumber(v, &n) || n < 1 || n > maxSupersample || n != std::floor(n)) {
                *error = "--supersample wants a whole number from 1 to " + std::to_string(maxSupersample);
                return false;
            }
            options->supersample = int(n);
        } else if (!std::strcmp(arg, "--resolution")) {
            if (!value(&v)) return false;
            if (!parseSize(v, &options->width, &options->height)) {
                *error = "--resolution wants WxH, for example 800x600";
                return false;
            }
        } else if (!std::strcmp(arg, "--fps") || !std::strcmp(arg, "--from") || !std::strcmp(arg, "--to")) {
            double number = 0;
            if (!value(&v) || !parseNumber(v, &number)) {
                *error = std::string(arg) + " wants a number";
                return false;
            }
            // The characters after the two dashes tell the three apart: "fp" is --fps, another "f"
            // is --from, and what remains is --to.
            if (arg[2] == 'f' && arg[3] == 'p') options->fps = number;
            else if (arg[2] == 'f') options->from = number;
            else {
                options->to = number;
                // Lets startCapture treat the two cases differently: for a show of 100 s the
                // default 240 is cut to 100, while an explicit --to 240 is refused.
                options->toGiven = true;
            }
        } else {
            *error = std::string("unknown option ") + arg;
            return false;
        }
    }
    if (options->fps <= 0 || options->fps > 1000 || options->from < 0 || options->to < options->from) {
        *error = "capture wants 0 < fps <= 1000 and 0 <= from <= to";
        return false;
    }
    // from is known to be no larger than to by now, so one test bounds both. At 1000 fps the
    // longest stretch gives 86400000 frames, which fits an int.
    if (options->to > maxCaptureSeconds) {
        *error = "--from and --to want at most " + std::to_string(maxCaptureSeconds) + " seconds";
        return false;
    }
    // runDemo overwrites dataDir with the rehearsal folder, so a --data value would be lost
    // silently.
    if (!options->rehearse.empty() && (!options->capture.empty() || !options->dataDir.empty())) {
        *error = "--rehearse takes its folder in place of --data, and does not capture";
        return false;
    }
    if (options->supersample > 1 && options->capture.empty()) {
        *error = "--supersample is for a capture (--capture OUT)";
        return false;
    }
    // Without --resolution the width is still 0, and 640 stands in for it. The larger side counts:
    // 4096x2160 doubled gives exactly 8192 and passes, 4097 gives 8194 and fails.
    if (std::max(options->width == 0 ? 640 : options->width, options->height) * options->supersample > 8192) {
        *error = "--supersample: the resolution times N must stay within 8192 pixels a side";
        return false;
    }
    // runRehearsal is not handed the frame count, so the option would have no effect there.
    if (!options->rehearse.empty() && options->quitAfterFrames > 0) {
        *error = "--quit-after measures the show's start-up; the rehearsal runs until Escape";
        return false;
    }
    if (looksLikePicture(options->capture)) {
        *error = "--capture wants a folder for PNG frames or a .mp4 file, not a picture name (" + options->capture + ")";
        return false;
    }
    // Comes after the range checks, which keep the count within an int. At 30 fps a stretch of
    // 0.01 s gives 0.3, rounded to 0 and refused; 0.02 s gives 0.6, rounded to 1. startCapture
    // repeats the test once the end is cut to the show's length.
    if (!options->capture.empty() && captureFrameCount(*options) < 1) {
        *error = "capture wants at least one frame: (to - from) x fps is below 1";
        return false;
    }
    return true;
}

int captureFrameCount(const ShowOptions& options)
{
    // Rounds because the difference of two decimals can fall just short: from 0.2 to 0.3 at 30 fps
    // comes out slightly below 3, and plain truncation would lose a frame.
    return int(std::lround((options.to - options.from) * options.fps));
}
