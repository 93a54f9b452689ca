// The show's check on files held in memory: the timing script's findings with their lines and
// levels, the form of a finding, and what a picture's size does to it.
#include "check/picture_check.h"
#include "check/timing_check.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <map>
#include <string>
#include <vector>

namespace {

Findings checkScript(const std::string& text, double showSeconds = 60)
{
    Findings out;
    TimingContext context;
    context.showSeconds = showSeconds;
    checkTimingScript("timing.txt", text.data(), text.size(), context, out);
    return out;
}

// A grey baseline JPEG of the given size.
std::vector<unsigned char> jpegOf(int width, int height)
{
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3, 128);
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(encoder, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, 80, 0);
    std::vector<unsigned char> bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return bytes;
}

const std::string good = "# a show\nchangescene 7 : 0\n+createobject 1 : a.jpg - 0\n+picpos 1 : -0.3 / 0.1\n"
                         "picdisplay 1 : 2 : 5\n";

} // namespace

TEST(ShowCheck, FindingsReadAsCompilersWriteThem)
{
    EXPECT_EQ(formatFinding({"myshow/timing.txt", 12, FindingLevel::error, "bad", 3.5}),
              "myshow/timing.txt:12: error: bad");
    EXPECT_EQ(formatFinding({"sky.jpg", 0, FindingLevel::warning, "cut", -1}), "sky.jpg: warning: cut");
    EXPECT_EQ(findingSummary({{"a", 1, FindingLevel::error, "x", -1}}), "1 error, 0 warnings");
}

TEST(ShowCheck, AGoodScriptHasNoFindings) { EXPECT_TRUE(checkScript(good).empty()); }

// Each row appends one line to the good script (line 6): the finding, its level and its time.
TEST(ShowCheck, TimingScriptMistakesAreFoundOnTheirLine)
{
    struct Row {
        const char* line;
        FindingLevel level;
        const char* fragment;
        double seconds;
    };
    const Row rows[] = {
        {"picdisplayy 1 : 8 : 2", FindingLevel::warning, "\"picdisplayy\" is not a keyword", 8},
        {"picdisplay 1 42 12", FindingLevel::error, "keeps the rest from an earlier line (start time 2, duration 5)", 2},
        {"picdisplay 1 : 1,5 : 2", FindingLevel::error, "has a comma", 1},
        {"picdisplay 1 : 8 : -2", FindingLevel::error, "the duration -2 is negative", 8},
        {"picdisplay 1 : 80 : 2", FindingLevel::error, "after the end of the show", 80},
        {"picdisplay 1 : -3 : 2", FindingLevel::error, "before the show starts", -3},
        {"changescene 7 : -1", FindingLevel::error, "before the show starts", -1},
        {"changescene 99 : 3", FindingLevel::error, "scene 99 does not exist", 3},
        {"picalpha 4 : 3 : 1 / 0 - 1", FindingLevel::error, "picture 4 does not exist", 3},
        {"starmove 3 : 3 : 1 / 0 - 1", FindingLevel::error, "star set 3 does not exist", 3},
        {"   # indented", FindingLevel::warning, "only in the first column", -1},
        {"frobnicate 1 : 2", FindingLevel::error, "unknown keyword \"frobnicate\"", -1},
    };
    for (const Row& row : rows) {
        const Findings found = checkScript(good + row.line + "\n");
        ASSERT_EQ(found.size(), 1u) << row.line;
        EXPECT_EQ(found[0].line, 6) << row.line;
        EXPECT_EQ(found[0].level, row.level) << row.line;
        EXPECT_NE(found[0].text.find(row.fragment), std::string::npos) << row.line << ": " << found[0].text;
        EXPECT_EQ(found[0].seconds, row.seconds) << row.line;
    }
}

TEST(ShowCheck, ARampOrDisplayFromBeforeTheStartIsInForceAtTheFirstFrame)
{
    // Open strictly inside its interval, a picture shown at 0 s starts before it.
    EXPECT_TRUE(checkScript(good + "picalpha 1 : -0.5 : 2.5 / 1 - 0\npicdisplay 1 : -0.5 : 2.5\n").empty());
}

TEST(ShowCheck, CreationLinesAreNumberedAsTheShowNumbersThem)
{
    const Findings found = checkScript("+createobject 1 : a.jpg - 0\n+createobject 3 : b.jpg - 9\n");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].line, 2);
    EXPECT_NE(found[0].text.find("makes picture 2, not 3"), std::string::npos) << found[0].text;
    EXPECT_NE(found[1].text.find("mode 9 does not exist"), std::string::npos) << found[1].text;

    // One line inserted: one error for the first number it shifts, the later ones counted in it.
    std::string script = "+createobject 1 : a.jpg - 0\n+createobject 1 : a.jpg - 0\n";
    for (int n = 2; n <= 6; ++n) script += "+createobject " + std::to_string(n) + " : a.jpg - 0\n";
    const Findings shifted = checkScript(script);
    ASSERT_EQ(shifted.size(), 1u);
    EXPECT_EQ(shifted[0].line, 2);
    EXPECT_NE(shifted[0].text.find("makes picture 2, not 1"), std::string::npos) << shifted[0].text;
    EXPECT_NE(shifted[0].text.find("and 5 later creation lines (up to line 7) are off by the same 1"), std::string::npos)
        << shifted[0].text;
}

// A picture off screen is judged wherever its moves and jitter take it (the good script's
// picture 1 is 256 x 256 at size 0.3; the screen reaches x -0.74 to 0.74 at 16:9).
TEST(ShowCheck, OffScreenIsJudgedOverThePicturesMoves)
{
    const std::string create = "+createobject 1 : a.jpg - 0\npicdisplay 1 : 2 : 5\n";
    const struct {
        const char* lines;
        bool offScreen;
    } rows[] = {
        {"+picpos 1 : -3.3 / 0.21\npicmovex 1 : 2 : 5 / 0 - 0.04\n", true},   // moves a little, stays off
        {"+picpos 1 : -3.3 / 0.21\npicmovex 1 : 2 : 5 / 0 - -3\n", false},    // moves right onto the screen
        {"+picpos 1 : 3 / 0.1\npicmovex 1 : 2 : 5 / 0 - 3\n", false},         // moves left onto the screen
        {"+picpos 1 : 0 / 3\npicmovey 1 : 2 : 5 / 0 - -3\n", false},          // moves down onto the screen
        {"+picpos 1 : 0 / 3\npicmovey 1 : 2 : 5 / 0 - 3\n", true},            // moves further up
        {"+picpos 1 : -1.5 / 0\npicwackel 1 : 2 : 5 / 0.1 : 1\n", false},     // jitter jumps 1 to the right
        {"+picpos 1 : -1.5 / 0\npicwackel 1 : 2 : 5 / 0.1 : 100\n", true},    // jitter of 0.01
    };
    for (const auto& row : rows) {
        const Findings found = checkScript(create + row.lines);
        int offScreen = 0;
        for (const Finding& f : found) offScreen += f.text.find("off screen") != std::string::npos;
        EXPECT_EQ(offScreen, row.offScreen ? 1 : 0) << row.lines;
    }
}

// What the rehearsal's panel shows of a script: pictures by creation order (the written numbers
// do not count), and the line of each display, also one written with odd spacing.
TEST(ShowCheck, FactsNameObjectsByCreationOrderAndFindDisplayLines)
{
    const std::string text = "# a script\n+createmaskedobject 1 : m.jpg / a.jpg\n  +createobject 7 : b.jpg - 0\n"
                             "+copyobject 3 : 1\npicdisplay 2 : 6 : 16\n  picdisplay   1:6.5:2\n";
    Findings out;
    TimingFacts facts;
    checkTimingScript("timing.txt", text.data(), text.size(), TimingContext{}, out, &facts);
    ASSERT_EQ(facts.objectPictures.size(), 4u);
    EXPECT_EQ(facts.objectPictures[1], "m.jpg / a.jpg");
    EXPECT_EQ(facts.objectPictures[2], "b.jpg");
    EXPECT_EQ(facts.objectPictures[3], "a copy of picture 1");
    EXPECT_EQ(displayLine(facts, 2, 6), 5);
    EXPECT_EQ(displayLine(facts, 1, 6.5), 6);
    EXPECT_EQ(displayLine(facts, 1, 6), 0);
}

// A line of more than 99 characters: the show reads the rest as a line of its own. Its finding
// is on its own line, and the lines after it keep their numbers.
TEST(ShowCheck, LongLinesKeepTheirLineNumbers)
{
    const std::string longComment = "#" + std::string(120, 'x') + "\n";
    const Findings found = checkScript(longComment + "changescene 99 : 1\n");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].line, 1);
    EXPECT_EQ(found[0].level, FindingLevel::warning);
    EXPECT_EQ(found[1].line, 2);
    EXPECT_NE(found[1].text.find("scene 99"), std::string::npos);
}

TEST(ShowCheck, APicturesSizeDecidesWhatTheShowDraws)
{
    Findings out;
    const std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0};
    checkPicture("logo.jpg", png.data(), png.size(), PictureUse::script, 4, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(out[0].text.find("rovoza-tool picture logo.jpg"), std::string::npos) << out[0].text;

    out.clear(); // bytes of no picture format: no advice to convert them
    const std::string noise = "not a picture at all";
    checkPicture("noise.jpg", reinterpret_cast<const unsigned char*>(noise.data()), noise.size(), PictureUse::script, 4, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(out[0].text.find("is not a picture"), std::string::npos) << out[0].text;
    EXPECT_EQ(out[0].text.find("rovoza-tool picture"), std::string::npos) << out[0].text;

    out.clear();
    std::vector<unsigned char> jpeg = jpegOf(200, 256);
    checkPicture("narrow.jpg", jpeg.data(), jpeg.size(), PictureUse::script, -1, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].level, FindingLevel::error);
    EXPECT_NE(out[0].text.find("invisible"), std::string::npos) << out[0].text;

    out.clear();
    jpeg = jpegOf(300, 520);
    const PictureSize size = checkPicture("wide.jpg", jpeg.data(), jpeg.size(), PictureUse::script, -1, out);
    EXPECT_EQ(size.width, 300);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].level, FindingLevel::warning);
    EXPECT_NE(out[0].text.find("the right 44 pixels and the top 8 rows"), std::string::npos) << out[0].text;

    out.clear(); // as one texture, any size loads
    checkPicture("wide.jpg", jpeg.data(), jpeg.size(), PictureUse::texture, -1, out);
    EXPECT_TRUE(out.empty());
}

// Picture sizes as the script's lines meet them: a mask of another size than its picture, and
// the picture whose tiles no longer fit, with the one that takes the most before it.
TEST(ShowCheck, PictureSizesMeetInTheScript)
{
    const std::map<std::string, PictureSize> pictures = {
        {"mask.jpg", {512, 256}}, {"title.jpg", {1024, 256}}, {"huge.jpg", {4096, 4096}}, {"small.jpg", {512, 256}}};
    TimingContext context;
    context.showSeconds = 60;
    context.picture = [&](const std::string& name, PictureSize& size) {
        const auto it = pictures.find(name);
        if (it == pictures.end()) return false;
        size = it->second;
        return true;
    };
    const std::string text = "+createmaskedobject 1 : mask.jpg / title.jpg\n+createobject 2 : huge.jpg - 0\n"
                             "+createobject 3 : small.jpg - 0\npicdisplay 1 : 1 : 2\n";
    Findings out;
    checkTimingScript("timing.txt", text.data(), text.size(), context, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].line, 1);
    EXPECT_NE(out[0].text.find("the mask mask.jpg is 512x256 but its picture title.jpg is 1024x256"), std::string::npos)
        << out[0].text;
    EXPECT_EQ(out[1].line, 2);
    EXPECT_NE(out[1].text.find("huge.jpg needs 256 tiles"), std::string::npos) << out[1].text;
    EXPECT_NE(out[1].text.find("(the most: title.jpg, 4 tiles, line 1)"), std::string::npos) << out[1].text;
}

// A move whose two values are the same moves nothing (a move is by their difference): said, as
// it is most likely meant to place the picture.
TEST(ShowCheck, AMoveByNothingIsSaid)
{
    const Findings found = checkScript("+createobject 1 : a.jpg - 0\npicdisplay 1 : 1 : 10\npicmovey 1 : 1 : 10 / 3 - 3\n"
                                       "picmovex 1 : 1 : 10 / 0 - 0.5\n");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 3);
    EXPECT_EQ(found[0].level, FindingLevel::warning);
    EXPECT_NE(found[0].text.find("moves picture 1 by nothing"), std::string::npos) << found[0].text;
}
