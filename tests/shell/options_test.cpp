/*
 * Runs the command-line parser on argument lists and checks the exact message for a refusal or the
 * stored values for a success. The parse helper turns a list of strings into the argc and argv
 * form the parser takes.
 */
#include "shell/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the list by value because argv needs writable characters. The pointers are collected after
// the program name is inserted, since the insertion can move the strings. They point into args and
// are valid until this function returns.
bool parse(std::vector<std::string> args, ShowOptions* options, std::string* error)
{
    args.insert(args.begin(), "rovoza");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return parseShowOptions(int(argv.size()), argv.data(), options, error);
}

} // namespace

// Where a value breaks several rules, the case fixes which message wins. --from 1e300 alone is
// reported as lying after the end, and the 86400 second limit shows once --to is just as large.
// For supersampling, 4096 * 3 = 12288 exceeds 8192.
TEST(ShowOptions, RefusesValuesThatAreNotNumbersOrOutOfRange)
{
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--fps", "nan"}, "--fps wants a number"},
        {{"--fps", "inf"}, "--fps wants a number"},
        {{"--to", "inf"}, "--to wants a number"},
        {{"--to", "-inf"}, "--to wants a number"},
        {{"--from", "nan"}, "--from wants a number"},
        {{"--from", "1e400"}, "--from wants a number"}, // overflows a double
        {{"--fps", "12x"}, "--fps wants a number"},
        {{"--fps", "0"}, "capture wants 0 < fps <= 1000 and 0 <= from <= to"},
        {{"--fps", "1001"}, "capture wants 0 < fps <= 1000 and 0 <= from <= to"},
        {{"--from", "1e300"}, "capture wants 0 < fps <= 1000 and 0 <= from <= to"},
        {{"--from", "-1"}, "capture wants 0 < fps <= 1000 and 0 <= from <= to"},
        {{"--from", "1e300", "--to", "1e300"}, "--from and --to want at most 86400 seconds"},
        {{"--to", "86400.5"}, "--from and --to want at most 86400 seconds"},
        {{"--capture", "x.mp4", "--from", "5", "--to", "5"},
         "capture wants at least one frame: (to - from) x fps is below 1"},
        {{"--capture", "x.mp4", "--fps", "1e-300"}, "capture wants at least one frame: (to - from) x fps is below 1"},
        {{"--quit-after", "nan"}, "--quit-after wants a frame count of at least 1"},
        {{"--quit-after", "0"}, "--quit-after wants a frame count of at least 1"},
        {{"--quit-after", "1e300"}, "--quit-after wants at most 1000000000 frames"},
        {{"--resolution", "99999999999x480"}, "--resolution wants WxH, for example 800x600"},
        {{"--resolution", "640x480x"}, "--resolution wants WxH, for example 800x600"},
        {{"--resolution", "-640x480"}, "--resolution wants WxH, for example 800x600"},
        {{"--resolution", "8x8"}, "--resolution wants WxH, for example 800x600"},
        {{"--capture", "x.mp4", "--supersample", "5"}, "--supersample wants a whole number from 1 to 4"},
        {{"--capture", "x.mp4", "--supersample", "2.5"}, "--supersample wants a whole number from 1 to 4"},
        {{"--capture", "x.mp4", "--supersample", "0"}, "--supersample wants a whole number from 1 to 4"},
        {{"--supersample", "2"}, "--supersample is for a capture (--capture OUT)"},
        {{"--capture", "x.mp4", "--resolution", "4096x16", "--supersample", "3"},
         "--supersample: the resolution times N must stay within 8192 pixels a side"},
    };
    for (const auto& c : cases) {
        // Fresh options for each case, so that nothing parsed earlier affects the next refusal.
        ShowOptions options;
        std::string error;
        EXPECT_FALSE(parse(c.args, &options, &error)) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(error, c.error) << c.args[0] << " " << c.args[1];
    }
}

TEST(ShowOptions, TakesTheLimitsThemselves)
{
    ShowOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--capture", "x.mp4", "--fps", "1000", "--from", "0", "--to", "86400", "--resolution",
                       "8192x16", "--quit-after", "1000000000"},
                      &options, &error))
        << error;
    // 86400 s at 1000 fps gives 86,400,000 frames, which still fits a 32-bit int.
    EXPECT_EQ(captureFrameCount(options), 86400000);
    EXPECT_EQ(options.width, 8192);
    EXPECT_EQ(options.height, 16);
    EXPECT_EQ(options.quitAfterFrames, 1000000000);
    // 2048 * 4 = 8192 lies exactly on the limit for a side. The options object is used again, so
    // the new resolution also has to replace the earlier width of 8192.
    ASSERT_TRUE(parse({"--capture", "x.mp4", "--resolution", "2048x1536", "--supersample", "4"}, &options, &error))
        << error;
    EXPECT_EQ(options.supersample, 4);
}
