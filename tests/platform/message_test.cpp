#include "support/message_guard.h"
#include "platform/message.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> seen;
bool record(const char* caption, const char* text, MessageButtons)
{
    seen.push_back(std::string(caption) + "|" + text);
    return false;
}
} // namespace

TEST(Message, ShowMessageUsesTheShowsCaption)
{
    seen.clear();
    setMessageHook(record);
    showMessage("rar error!\n");
    restoreTestMessageHook();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "qv2ooo|rar error!\n");
}

TEST(Message, BatchModeWritesOneLineAndAnswersYes)
{
    setMessageHook(nullptr);
    setBatchMode(true);
    testing::internal::CaptureStderr();
    bool answer = showMessageBox("qv2001", "fullscreen not available, use windowed mode?", MessageYesNo,
                                 IconWarning);
    std::string err = testing::internal::GetCapturedStderr();
    restoreTestMessageHook();
    EXPECT_TRUE(answer);
    EXPECT_EQ(err, "qv2001: fullscreen not available, use windowed mode?\n");
}

// The runner's guard: a box that a test did not ask for fails that test at once, with its text,
// instead of waiting for a key press.
TEST(Message, UnaskedBoxFailsTheTestAtOnce)
{
    EXPECT_NONFATAL_FAILURE(showMessage("body not found"), "unexpected message box \"qv2ooo\": body not found");
}

// A timing script with 5,000 bad lines, then a scene without its body twice per frame: each kind
// shows a few boxes, then one summary when the shell flushes; other kinds are not held back.
TEST(Message, RepeatsOfOneKindAreSummarised)
{
    seen.clear();
    setMessageHook(record);
    setMessageRepeatLimit(true);
    for (int line = 0; line < 5000; ++line)
        showMessage(("error in timing script!\n >> bad line " + std::to_string(line) + "\n").c_str());
    showMessage("rar error!\n");
    EXPECT_FALSE(showMessageBox("qv2001", "fullscreen not available, use windowed mode?", MessageYesNo))
        << "a question is always asked";
    for (int frame = 0; frame < 10; ++frame) {
        showMessage("body not found");
        showMessage("body not found");
    }
    flushMessageSummaries();
    const size_t afterFirstFlush = seen.size();
    flushMessageSummaries(); // nothing left out since
    showMessage("body not found");
    flushMessageSummaries();
    setMessageRepeatLimit(false);
    restoreTestMessageHook();

    const std::vector<std::string> expected = {
        "qv2ooo|error in timing script!\n >> bad line 0\n",
        "qv2ooo|error in timing script!\n >> bad line 1\n",
        "qv2ooo|error in timing script!\n >> bad line 2\n",
        "qv2ooo|rar error!\n",
        "qv2001|fullscreen not available, use windowed mode?",
        "qv2ooo|body not found",
        "qv2ooo|body not found",
        "qv2ooo|body not found",
        "qv2ooo|error in timing script!\n... and 4,997 more",
        "qv2ooo|body not found\n... and 17 more",
        "qv2ooo|body not found\n... and 1 more",
    };
    EXPECT_EQ(afterFirstFlush, 10u);
    EXPECT_EQ(seen, expected);
}

TEST(Message, BatchModePrintsEveryRepeatWithControlBytesEscaped)
{
    setMessageHook(nullptr);
    setBatchMode(true);
    setMessageRepeatLimit(true);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i) showMessage("body not found");
    // Raw archive bytes quoted from a script line: ESC sequences, a bell, a lone C1 CSI (as
    // UTF-8 and as a bare byte), a cut-off sequence; proper UTF-8 stays as it is.
    showMessage("error in timing script!\n >> \x1b[2J\x1b]0;owned\x07 \xc2\x9b\x9b t\xc3\xa4t \xe2\x82\n");
    flushMessageSummaries();
    std::string err = testing::internal::GetCapturedStderr();
    setMessageRepeatLimit(false);
    restoreTestMessageHook();
    std::string expected;
    for (int i = 0; i < 5; ++i) expected += "qv2ooo: body not found\n";
    expected += "qv2ooo: error in timing script!  >> \\x1b[2J\\x1b]0;owned\\x07 \\xc2\\x9b\\x9b t\xc3\xa4t \\xe2\\x82\n";
    EXPECT_EQ(err, expected);
}
