// Member extraction from demo.dat: files land in the run's private directory, failures give one
// "rar error!\n" box and no file, and the standard-output lines are exact.
#include "support/message_guard.h"
#include "assets/archive.h"

#include "platform/message.h"
#include "rar/rar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> boxes;

bool recordBox(const char* caption, const char* text, MessageButtons)
{
    boxes.push_back(std::string(caption) + "|" + text);
    return true;
}

std::string readText(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs each test in a fresh working directory holding a demo.dat of our own writer.
class ArchiveExtraction : public ::testing::Test {
protected:
    fs::path oldCwd, dir;

    void SetUp() override
    {
        oldCwd = fs::current_path();
        char pattern[] = "/tmp/rovoza-archive-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::current_path(dir);
        writeDemoDat({{"krip.bla", "*3DSMAX_ASCIIEXPORT 200\n"}, {"empty.jpg", ""}, {"timing.txt", "scene 1\n"},
                      {"../escape.txt", "out"}, {"sub\\deep.txt", "deep"}},
                     "mapletrunk42");
        boxes.clear();
        setMessageHook(recordBox);
        archivePassword = "mapletrunk42";
    }

    void TearDown() override
    {
        restoreTestMessageHook();
        removeMemberDirectory();
        fs::current_path(oldCwd);
        fs::remove_all(dir);
    }

    static void writeDemoDat(const std::vector<std::pair<std::string, std::string>>& files, const char* password)
    {
        std::vector<RarWriteMember> members;
        for (const auto& [name, text] : files) {
            RarWriteMember m;
            m.name = name;
            m.data = reinterpret_cast<const unsigned char*>(text.data());
            m.size = text.size();
            members.push_back(m);
        }
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(rarWriteArchive(bytes, members, password));
        std::ofstream("demo.dat", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

} // namespace

TEST_F(ArchiveExtraction, MemberGoesToAPrivateDirectoryAndLeavesTheUsersFileAlone)
{
    std::ofstream("krip.bla") << "the user's own file";
    testing::internal::CaptureStdout();
    extractMember("krip.bla");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "  o writing 24 bytes to 'krip.bla'...OK.\n\n");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(readText("krip.bla"), "the user's own file");

    fs::path path = memberPath("krip.bla");
    EXPECT_EQ(readText(path), "*3DSMAX_ASCIIEXPORT 200\n");
    EXPECT_EQ(path.filename(), "krip.bla");
    EXPECT_NE(path.parent_path(), fs::current_path());
    struct stat st;
    ASSERT_EQ(stat(path.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    removeMemberDirectory();
    EXPECT_FALSE(fs::exists(path.parent_path()));
    EXPECT_EQ(readText("krip.bla"), "the user's own file");
}

TEST_F(ArchiveExtraction, EmptyMemberGivesAnEmptyFileAndAZeroCountLine)
{
    testing::internal::CaptureStdout();
    extractMember("empty.jpg");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  o writing 0 bytes to 'empty.jpg'...OK.\n\n");
    EXPECT_TRUE(fs::exists(memberPath("empty.jpg")));
    EXPECT_EQ(fs::file_size(memberPath("empty.jpg")), 0u);
}

// Each failure: exactly one box with the text "rar error!\n" and no file.
TEST_F(ArchiveExtraction, FailuresGiveOneBoxAndNoFile)
{
    struct Case {
        const char* what;
        const char* member;
        const char* password;
    };
    const Case cases[] = {
        {"member not in the archive", "missing.jpg", "mapletrunk42"},
        {"wrong password", "timing.txt", "wrong"},
        {"no password", "timing.txt", ""},
        {"parent directory in the name", "../escape.txt", "mapletrunk42"},
        {"dots inside the name", "a..b", "mapletrunk42"},
        {"backslash path", "sub\\deep.txt", "mapletrunk42"},
        {"slash path", "sub/deep.txt", "mapletrunk42"},
        {"empty name", "", "mapletrunk42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        archivePassword = c.password;
        testing::internal::CaptureStdout();
        extractMember(c.member);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "qv2ooo|rar error!\n");
        std::string path = memberPath(c.member);
        EXPECT_TRUE(path.empty() || !fs::exists(path));
    }
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.txt"));
    EXPECT_FALSE(fs::exists("escape.txt"));
}

TEST_F(ArchiveExtraction, MissingArchiveIsAFailureToo)
{
    fs::remove("demo.dat");
    extractMember("timing.txt");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "qv2ooo|rar error!\n");
}

TEST_F(ArchiveExtraction, ReadArchiveMemberHandsOutAMallocedBlockOrNothing)
{
    unsigned char* block = reinterpret_cast<unsigned char*>(1);
    unsigned int size = 99;
    ASSERT_EQ(readArchiveMember(&block, &size, "timing.txt", "demo.dat", "mapletrunk42"), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size), "scene 1\n");
    std::free(block);

    ASSERT_EQ(readArchiveMember(&block, &size, "empty.jpg", "demo.dat", "mapletrunk42"), 1);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(size, 0u);
    std::free(block);

    for (const char* archive : {"demo.dat", "no-such.dat"}) {
        block = reinterpret_cast<unsigned char*>(1);
        size = 99;
        EXPECT_EQ(readArchiveMember(&block, &size, "timing.txt", archive, "bad"), 0);
        EXPECT_EQ(block, nullptr);
        EXPECT_EQ(size, 0u);
    }
}

TEST_F(ArchiveExtraction, WriteMemberFileReportsWhenTheFileCannotBeCreated)
{
    const unsigned char bytes[] = {1, 2, 3};
    testing::internal::CaptureStdout();
    writeMemberFile("no/such/dir.bin", bytes, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  o Error creating binary output file!\n\n");

    testing::internal::CaptureStdout();
    writeMemberFile("ok.bin", bytes, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  o writing 3 bytes to 'ok.bin'...OK.\n\n");
    EXPECT_EQ(fs::file_size(memberPath("ok.bin")), 3u);
}
