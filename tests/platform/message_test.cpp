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
