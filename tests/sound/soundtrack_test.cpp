/*
 * Takes the soundtrack through start, seek, close and restart with the real sound system, in a
 * scratch directory where a test first writes the music file it needs, or none. startSound comes
 * before startSoundtrack, and a test that wants the offline clock sets it before both. The tests
 * then watch shared globals: soundtrackChannel, soundtrackStream and demoTime, which follows the
 * stream only when updateDemoTime is called. Failures are told apart by where they are reported: a
 * message box caught in `boxes`, standard output, standard error or the last error code.
 */
#include "support/message_guard.h"
#include "sound/soundtrack.h"

#include "platform/message.h"
#include "sound_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace soundtest;

namespace {

// At namespace scope because recordBox is a plain function and cannot reach the fixture; SetUp
// empties it so that no box carries over from an earlier test.
std::vector<std::string> boxes;
bool recordBox(const char* caption, const char* text, MessageButtons)
{
    boxes.push_back(std::string(caption) + "|" + text);
    return true;
}

class Soundtrack : public testing::Test {
protected:
    // Built before SetUp and destroyed after TearDown, so the sound system is closed while the
    // directory still exists.
    ScratchDir scratch;
    void SetUp() override
    {
        boxes.clear();
        setMessageHook(recordBox);
    }
    void TearDown() override
    {
        restoreTestMessageHook();
        audioClose();
        useOfflineClock(0, 0);
    }
    static void writeSoundtrack(const std::vector<unsigned char>& bytes)
    {
        writeBytes("vell-misty_orchards.mp3", bytes);
    }
};

} // namespace

TEST(SoundErrorText, TableOfTexts)
{
    // The position is the error code: index 14 is the invalid parameter text that the tests below
    // expect. Spacing counts too, as in the trailing blank of "Not enough memory ".
    const char* const expected[] = {
        "No errors",
        "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
        "This command failed because FSOUND_Init was not called",
        "Error initializing output device.",
        "The output device is already in use and cannot be reused.",
        "Playing the sound failed.",
        "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
        "Error setting cooperative level for hardware.",
        "Error creating hardware sound buffer.",
        "File not found",
        "Unknown file format",
        "Error loading file",
        "Not enough memory ",
        "The version number of this file format is not supported",
        "An invalid parameter was passed to this function",
        "Tried to use an EAX command on a non EAX enabled channel or output.",
        "Tried to use an advanced EAX2 command on a non EAX2 enabled channel or output.",
        "Failed to allocate a new channel",
        "Recording not supported on this device",
        "Required Mediaplayer codec is not installed",
    };
    for (int code = 0; code < 20; code++)
        EXPECT_STREQ(soundErrorText(code), expected[code]) << code;
    // Both neighbours of the valid range 0 to 19, and one code far outside it.
    for (int code : {-1, 20, 1000})
        EXPECT_STREQ(soundErrorText(code), "Unknown error") << code;
}

TEST_F(Soundtrack, MissingFileShowsTheMessageAndClosesTheSoundSystem)
{
    ASSERT_TRUE(startSound()) << soundErrorText(soundLastError());
    EXPECT_FALSE(startSoundtrack());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "qv2ooo|da musi was not found\n");
    EXPECT_FALSE(audioStarted());
}

TEST_F(Soundtrack, EmptyFileFailsAtPlayWithTheStandardOutputLinesOnly)
{
    writeSoundtrack({});
    ASSERT_TRUE(startSound());
    testing::internal::CaptureStdout();
    bool started = startSoundtrack();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(started);
    EXPECT_EQ(out, "Error!\nAn invalid parameter was passed to this function\n");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(soundtrackChannel, -1);
    EXPECT_FALSE(audioStarted());
}

// Bytes that are no MP3: the show's two lines on standard output, and on standard error the file
// and the decoder's reason.
TEST_F(Soundtrack, RandomBytesNameTheFileAndTheDecodersReason)
{
    std::vector<unsigned char> noise(20000);
    // A fixed seed gives the same bytes on every run; the top byte is taken because the low bits
    // of such a generator repeat after a short period.
    uint32_t x = 12345;
    for (unsigned char& b : noise) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 24);
    }
    writeSoundtrack(noise);
    ASSERT_TRUE(startSound());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(startSoundtrack());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error!\nAn invalid parameter was passed to this function\n");
    const std::string prefix = "rovoza: cannot play vell-misty_orchards.mp3: ";
    // rfind with position 0 can match only at the very start, so this checks that the output
    // begins with the prefix.
    ASSERT_EQ(err.rfind(prefix, 0), 0u) << err;
    // The 1 allows for a line end: a prefix followed by nothing but a newline does not count as a
    // reason.
    EXPECT_GT(err.size(), prefix.size() + 1) << err;
    EXPECT_EQ(err.find("invalid parameter"), std::string::npos) << err;
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Soundtrack, DirectoryInPlaceOfTheFileReadsAsEmpty)
{
    std::filesystem::create_directory("vell-misty_orchards.mp3");
    ASSERT_TRUE(startSound());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(startSoundtrack());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error!\nAn invalid parameter was passed to this function\n");
}

TEST_F(Soundtrack, DeviceThatCannotOpenReportsTheInitError)
{
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer getenv returned; afterwards `before` only
    // tells whether the variable was set, so that an unset one is unset again and not left empty.
    std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    bool started = startSound();
    int code = soundLastError();
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(started);
    EXPECT_STREQ(soundErrorText(code), "Error initializing output device.");
}

TEST_F(Soundtrack, ClosesOnceFrom238000Ms)
{
    // 240000 ms need 9188 frames of 1152 samples, about 240013 ms, so the music does not reach its
    // own end before the close at 238000.
    writeSoundtrack(silentMp3Frames(silentFramesFor(240000)));
    useOfflineClock(1000, 237998); // one ms per frame
    ASSERT_TRUE(startSound());
    ASSERT_TRUE(startSoundtrack());
    AudioStream stream = soundtrackStream;

    updateDemoTime();
    EXPECT_FLOAT_EQ(demoTime, 237.998f);
    advanceOfflineClock();
    updateDemoTime(); // 237999 ms
    EXPECT_LT(demoTime, 238.0f);
    // A closed handle reports length 0, so the length shows whether the stream is still open.
    EXPECT_GT(audioStreamLengthMs(stream), 0) << "closed too early";

    advanceOfflineClock();
    updateDemoTime(); // 238000 ms
    // Strictly greater holds at exactly 238000 ms because 0.001f lies slightly above 0.001: the
    // product, about 238.00001, rounds to the next float above 238.
    EXPECT_GT(demoTime, 238.0f);
    EXPECT_EQ(audioStreamLengthMs(stream), 0) << "not closed";
    EXPECT_EQ(soundLastError(), 0);

    // From here on the position holds, and the stream is not closed again (a second close of
    // the handle would leave an error code behind).
    for (int i = 0; i < 5; i++) {
        advanceOfflineClock();
        updateDemoTime();
    }
    EXPECT_EQ(streamTimeMs(), 238000);
    EXPECT_FLOAT_EQ(demoTime, 238000 * 0.001f);
    EXPECT_EQ(soundLastError(), 0);
    seekSoundtrack(11900);
    EXPECT_EQ(streamTimeMs(), 238000);
    EXPECT_EQ(soundLastError(), 0);
}

TEST_F(Soundtrack, PlaysWithTheDeviceAndSeeks)
{
    writeSoundtrack(readBytes(toneFile()));
    ASSERT_TRUE(startSound()) << soundErrorText(soundLastError());
    ASSERT_TRUE(startSoundtrack());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(soundtrackChannel, 0);
    // 600 ms of the 1500 ms tone remain, enough to pass 1000 before the end starts it again from
    // 0.
    seekSoundtrack(900);
    EXPECT_EQ(streamTimeMs(), 900);
    ASSERT_TRUE(waitFor([] { return streamTimeMs() > 1000; }, 2000));
    updateDemoTime();
    EXPECT_GT(demoTime, 1.0f);
}

TEST_F(Soundtrack, EndOfTheMusicStartsItAgain)
{
    writeSoundtrack(readBytes(toneFile()));
    ASSERT_TRUE(startSound());
    ASSERT_TRUE(startSoundtrack());
    seekSoundtrack(1300);
    soundtrackChannel = 99; // the restart writes the channel again
    ASSERT_TRUE(waitFor([] { return soundtrackChannel == 0; }, 3000));
    // Near 0 again, and not held at the 1500 ms end.
    EXPECT_LT(streamTimeMs(), 1000);
    ASSERT_TRUE(waitFor([] { return streamTimeMs() > 200; }, 2000));
}

TEST_F(Soundtrack, OfflineEndOfTheMusicStartsItAgain)
{
    writeSoundtrack(readBytes(toneFile()));
    useOfflineClock(10, 1000);
    ASSERT_TRUE(startSound());
    ASSERT_TRUE(startSoundtrack());
    EXPECT_EQ(streamTimeMs(), 1000);
    soundtrackChannel = 99;
    // Five steps of 100 ms lead from 1000 to exactly 1500, the end. The restart goes to 0, not
    // back to the clock's starting offset of 1000.
    for (int i = 0; i < 5; i++)
        advanceOfflineClock();
    EXPECT_EQ(soundtrackChannel, 0);
    EXPECT_EQ(streamTimeMs(), 0);
    advanceOfflineClock();
    updateDemoTime();
    EXPECT_FLOAT_EQ(demoTime, 0.1f);
}
