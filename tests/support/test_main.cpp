// The test runner's main: no test may wait on a person.
//
// Before every test a message hook is installed that fails the running test at once with the
// box's caption and text, so a box nobody asked for shows up as a failure instead of a modal
// window waiting for a key press. Tests that expect boxes install their own hook and put this
// one back with restoreTestMessageHook(). Batch mode is on as a second guard: a box shown with
// no hook at all prints a line instead of waiting.
#include "support/message_guard.h"

#include "platform/message.h"

#include <gtest/gtest.h>

static bool failOnUnexpectedBox(const char* caption, const char* text, MessageButtons)
{
    ADD_FAILURE() << "unexpected message box \"" << caption << "\": " << text;
    return true;
}

void restoreTestMessageHook() { setMessageHook(failOnUnexpectedBox); }

namespace {
class MessageGuard : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { restoreTestMessageHook(); }
    void OnTestEnd(const testing::TestInfo&) override { restoreTestMessageHook(); }
};
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    setBatchMode(true);
    restoreTestMessageHook();
    testing::UnitTest::GetInstance()->listeners().Append(new MessageGuard);
    return RUN_ALL_TESTS();
}
