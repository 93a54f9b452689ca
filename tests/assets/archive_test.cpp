// Member extraction from demo.dat: files land in the run's private directory, failures give one
// "rar error!\n" box and no file, and the standard-output lines are exact.
#include "support/message_guard.h"
#include "assets/archive.h"

#include "platform/message.h"
#include "rar/rar.h"
#include "rar/rar_internal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the hook caught, one entry for each box as "caption|text". SetUp empties it, and tests that
// loop over cases empty it again before each extraction, so a count of 1 speaks for that case
// alone.
std::vector<std::string> boxes;

bool recordBox(const char* caption, const char* text, MessageButtons)
{
    boxes.push_back(std::string(caption) + "|" + text);
    return true;
}

// A file that cannot be opened reads as an empty string, so a match with non-empty text also
// proves that the file exists.
std::string readText(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs each test in a fresh working directory holding a demo.dat of our own writer.
class ArchiveExtraction : public ::testing::Test {
protected:
    fs::path oldCwd, dir;

    // The new directory must be current before writeDemoDat runs, because that writes to the
    // relative name "demo.dat".
    void SetUp() override
    {
        oldCwd = fs::current_path();
        char pattern[] = "/tmp/rovoza-archive-test-XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array; afterwards
        // it holds the real path.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::current_path(dir);
        // The last two names are ones extraction has to refuse. They really are in the archive, so
        // their refusal cannot come from a failed search.
        writeDemoDat({{"krip.bla", "*3DSMAX_ASCIIEXPORT 200\n"}, {"empty.jpg", ""}, {"timing.txt", "scene 1\n"},
                      {"../escape.txt", "out"}, {"sub\\deep.txt", "deep"}},
                     "mapletrunk42");
        boxes.clear();
        setMessageHook(recordBox);
        archivePassword = "mapletrunk42";
    }

    // The cached archive is dropped so that the next test cannot be served this one's members, and
    // the old working directory is restored before the tree under it is deleted.
    void TearDown() override
    {
        restoreTestMessageHook();
        removeMemberDirectory();
        releaseArchiveCache();
        fs::current_path(oldCwd);
        fs::remove_all(dir);
    }

    // Each member's data points into the strings of `files` without a copy, so the loop must bind
    // by reference and `files` must outlive rarWriteArchive. A failed ASSERT here leaves only this
    // function; the calling test goes on.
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
        // The unnamed stream is closed at the end of the statement, so the archive is complete on
        // disk before the caller's next step. An older demo.dat is cut to nothing first.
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
    // 24 is the length of the text stored by SetUp, its line break included.
    EXPECT_EQ(out, "  o writing 24 bytes to 'krip.bla'...OK.\n\n");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(readText("krip.bla"), "the user's own file");

    // Kept in a variable because the parent directory is needed again after removeMemberDirectory,
    // to check that it is gone.
    fs::path path = memberPath("krip.bla");
    EXPECT_EQ(readText(path), "*3DSMAX_ASCIIEXPORT 200\n");
    EXPECT_EQ(path.filename(), "krip.bla");
    EXPECT_NE(path.parent_path(), fs::current_path());
    struct stat st;
    ASSERT_EQ(stat(path.parent_path().c_str(), &st), 0);
    // The mask drops the file type bits of st_mode; 0700 leaves access to the owner alone.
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

// Each failure: exactly one box, the line "rar error!" and a line naming the member and the
// reason, and no file.
TEST_F(ArchiveExtraction, FailuresGiveOneBoxWithTheReasonAndNoFile)
{
    struct Case {
        const char* what;
        const char* member;
        const char* password;
        const char* reason;
    };
    // "a..b", "sub/deep.txt" and the empty name are not in the archive under those spellings, yet
    // the expected reason is the name and not "no such member": the name has to be judged before
    // the search.
    const Case cases[] = {
        {"member not in the archive", "missing.jpg", "mapletrunk42", "'missing.jpg': no such member"},
        {"wrong password", "timing.txt", "wrong", "'timing.txt': wrong password or damaged data (CRC mismatch)"},
        {"no password", "timing.txt", "", "'timing.txt': member is encrypted and no password was given"},
        {"parent directory in the name", "../escape.txt", "mapletrunk42", "'../escape.txt': not a plain file name"},
        {"dots inside the name", "a..b", "mapletrunk42", "'a..b': not a plain file name"},
        {"backslash path", "sub\\deep.txt", "mapletrunk42", "'sub\\deep.txt': not a plain file name"},
        {"slash path", "sub/deep.txt", "mapletrunk42", "'sub/deep.txt': not a plain file name"},
        {"empty name", "", "mapletrunk42", "'': not a plain file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        archivePassword = c.password;
        testing::internal::CaptureStdout();
        extractMember(c.member);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // ASSERT and not EXPECT, since the next line reads boxes[0], which does not exist if no
        // box came.
        ASSERT_EQ(boxes.size(), 1u);
        // For the first case the whole entry is "qv2ooo|rar error!\n'missing.jpg': no such
        // member\n".
        EXPECT_EQ(boxes[0], std::string("qv2ooo|rar error!\n") + c.reason + "\n");
        std::string path = memberPath(c.member);
        EXPECT_TRUE(path.empty() || !fs::exists(path));
    }
    // Two places where "../escape.txt" could have landed: beside the test directory if the name
    // were followed, or inside it if only the folder part were stripped.
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.txt"));
    EXPECT_FALSE(fs::exists("escape.txt"));
}

namespace {
// A broken set-up and the reason the message gives for the member it breaks.
struct SetUpCase {
    const char* what;
    // Runs after a good demo.dat has been written, so it only has to break something. A
    // std::function, because some cases carry a captured value.
    std::function<void()> setUp;
    const char* member;
    std::string reason;
};
} // namespace

// What stands in demo.dat's place, and members over the limit: refused with the reason, before
// the bytes are read or allocated, and never waiting on a FIFO.
TEST_F(ArchiveExtraction, ArchiveAndMemberLimitsAreReported)
{
    // A stored member whose header claims `claimed` bytes (only 10 are there).
    auto claiming = [](uint32_t claimed) {
        // Captures by value: the inner function runs in the loop below, long after the call that
        // made it has returned.
        return [claimed] {
            writeDemoDat({{"big.bin", "0123456789"}}, nullptr);
            std::fstream f("demo.dat", std::ios::in | std::ios::out | std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
            // The size is stored lowest byte first: 64 MiB + 1 is 0x04000001 and becomes 01 00 00
            // 04. The member's header starts at byte 20.
            for (int i = 0; i < 4; i++) bytes[20 + 11 + i] = char(claimed >> (8 * i));
            // Without the casts a byte of 0x80 or more could be sign-extended and spoil the
            // combined length.
            const size_t headSize = size_t((unsigned char)bytes[25] | ((unsigned char)bytes[26] << 8));
            // The checksum covers the header after its own two bytes, hence the start at 22 and
            // the length less 2. It must be computed after the size is patched; with a stale one
            // the header itself would be damaged and the size limit might never be reached.
            uint32_t crc = rarimpl::crc32Of(reinterpret_cast<unsigned char*>(bytes.data()) + 22, headSize - 2);
            bytes[20] = char(crc), bytes[21] = char(crc >> 8);
            // Reading left the position at the end of the file, so it goes back to the start to
            // overwrite the archive in place.
            f.seekp(0);
            f.write(bytes.data(), std::streamsize(bytes.size()));
        };
    };
    // The two claimed sizes stand on either side of the limit: 67108865 bytes is refused as too
    // large, while exactly 67108864 passes that check and fails only because 10 bytes are there.
    const SetUpCase cases[] = {
        {"archive missing", [] { fs::remove("demo.dat"); }, "timing.txt", "demo.dat not found"},
        {"FIFO in the archive's place", [] { fs::remove("demo.dat"); mkfifo("demo.dat", 0600); }, "timing.txt",
         "demo.dat is not a regular file"},
        {"directory in the archive's place", [] { fs::remove("demo.dat"); fs::create_directory("demo.dat"); },
         "timing.txt", "demo.dat is not a regular file"},
        {"archive over 256 MiB", [] { fs::resize_file("demo.dat", (uint64_t(256) << 20) + 1); }, "timing.txt",
         "demo.dat is too large (268435457 bytes, at most 256 MiB)"},
        {"member claiming 64 MiB + 1", claiming((64u << 20) + 1), "big.bin",
         "too large (67108865 bytes, at most 64 MiB)"},
        {"member claiming 64 MiB from 10 bytes", claiming(64u << 20), "big.bin",
         "wrong password or damaged data (stored member shorter than its size)"},
        {"not a RAR archive", [] { std::ofstream("demo.dat") << "just text"; }, "timing.txt",
         "demo.dat: not a RAR archive (no RAR marker)"},
    };
    for (const SetUpCase& c : cases) {
        SCOPED_TRACE(c.what);
        releaseArchiveCache(); // each case is a new archive, whatever its time stamps say
        writeDemoDat({{"timing.txt", "scene 1\n"}}, "mapletrunk42");
        c.setUp();
        boxes.clear();
        extractMember(c.member);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "qv2ooo|rar error!\n'" + std::string(c.member) + "': " + c.reason + "\n");
        EXPECT_FALSE(fs::exists(memberPath(c.member)));
        // remove_all also takes the directory one case leaves. A leftover directory would make the
        // next writeDemoDat fail, and a leftover FIFO would block it on opening.
        fs::remove_all("demo.dat");
    }
}

// A folder of loose members (a rehearsal): a file there that cannot be taken is named with its
// reason, and the archive is not blamed for it; a missing one says so before the archive's reason.
TEST_F(ArchiveExtraction, LooseMemberProblemsNameTheFile)
{
    // Where the loose file is bad, its name is timing.txt, which demo.dat also holds. Falling back
    // to the archive would succeed without a box, so the expected box proves that no fallback took
    // place. The link loop is a link whose relative target is itself.
    const SetUpCase cases[] = {
        {"FIFO", [] { mkfifo("loose/timing.txt", 0600); }, "timing.txt", "not a regular file"},
        {"folder", [] { fs::create_directory("loose/timing.txt"); }, "timing.txt", "a folder, not a regular file"},
        {"link loop", [] { fs::create_symlink("timing.txt", "loose/timing.txt"); }, "timing.txt",
         "Too many levels of symbolic links"},
        {"link to /dev/zero", [] { fs::create_symlink("/dev/zero", "loose/timing.txt"); }, "timing.txt",
         "not a regular file"},
        {"over 64 MiB", [] { std::ofstream("loose/timing.txt"); fs::resize_file("loose/timing.txt", (64u << 20) + 1); },
         "timing.txt", "too large (67108865 bytes, at most 64 MiB)"},
        {"missing, no archive", [] { fs::remove("demo.dat"); }, "title.jpg",
         "no such file in the folder; demo.dat not found"},
        {"missing, not in the archive", [] {}, "title.jpg", "no such file in the folder; no such member"},
    };
    for (const SetUpCase& c : cases) {
        SCOPED_TRACE(c.what);
        releaseArchiveCache();
        writeDemoDat({{"timing.txt", "scene 1\n"}}, "mapletrunk42");
        fs::create_directory("loose");
        memberSourceDirectory = "loose";
        c.setUp();
        boxes.clear();
        extractMember(c.member);
        // Cleared before the checks: a failing ASSERT leaves the test at once, and the global
        // would then send later tests to this folder.
        memberSourceDirectory.clear();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "qv2ooo|rar error!\n'" + std::string(c.member) + "': " + c.reason + "\n");
        EXPECT_FALSE(fs::exists(memberPath(c.member)));
        fs::remove_all("loose");
    }
}

// The archive is read once and kept; a changed file is read again.
TEST_F(ArchiveExtraction, ChangedArchiveIsReadAgain)
{
    unsigned char* block = nullptr;
    unsigned int size = 0;
    ASSERT_EQ(readArchiveMember(&block, &size, "timing.txt", "demo.dat", "mapletrunk42"), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size), "scene 1\n");
    std::free(block);
    // No releaseArchiveCache here, so the reader has to notice the change by itself; the new text
    // has 9 bytes where the old had 8.
    writeDemoDat({{"timing.txt", "scene 12\n"}}, "mapletrunk42");
    ASSERT_EQ(readArchiveMember(&block, &size, "timing.txt", "demo.dat", "mapletrunk42"), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size), "scene 12\n");
    std::free(block);
    // With both the cache and the file gone there is nothing left to read from, so the call must
    // return 0.
    releaseArchiveCache();
    fs::remove("demo.dat");
    EXPECT_EQ(readArchiveMember(&block, &size, "timing.txt", "demo.dat", "mapletrunk42"), 0);
}

// SIGHUP and SIGQUIT end the process without atexit handlers; the decrypted members go anyway,
// and the signal still ends the process. An ignored SIGHUP (nohup) stays ignored.
TEST_F(ArchiveExtraction, HangupAndQuitRemoveThePrivateDirectory)
{
    struct Case {
        const char* what;
        int signal;
        bool ignored;
    };
    const Case cases[] = {{"SIGHUP", SIGHUP, false}, {"SIGQUIT", SIGQUIT, false}, {"ignored SIGHUP", SIGHUP, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pointer difference is the case's index, giving tmp-0 to tmp-2. A directory for each
        // case lets the emptiness check below see only what its own child left.
        const fs::path tmp = dir / (std::string("tmp-") + std::to_string(&c - cases));
        fs::create_directories(tmp);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            struct rlimit noCore = {0, 0};
            // SIGQUIT dumps core by default; a limit of zero keeps a core file from being written.
            setrlimit(RLIMIT_CORE, &noCore);
            setenv("TMPDIR", tmp.c_str(), 1);
            // Set explicitly, because a child inherits ignored signals from whatever started the
            // tests, and before extractMember, so that the choice is already in force when the
            // private directory is made.
            std::signal(c.signal, c.ignored ? SIG_IGN : SIG_DFL);
            if (!std::freopen("/dev/null", "w", stdout)) _exit(4);
            extractMember("krip.bla");
            // The exit codes tell the outcomes apart: 4 for no redirected output, 3 for no
            // extracted file, 2 for having outlived the signal. _exit skips the atexit handlers,
            // so they cannot do the clean-up that the signal is meant to cause.
            if (!fs::exists(memberPath("krip.bla"))) _exit(3);
            raise(c.signal);
            _exit(2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
            // The child went on past the signal and left through _exit, so its files are still
            // there: ignoring the signal must not trigger the removal.
            EXPECT_FALSE(fs::is_empty(tmp));
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
            EXPECT_TRUE(fs::is_empty(tmp));
        }
    }
}

TEST_F(ArchiveExtraction, ReadArchiveMemberHandsOutAMallocedBlockOrNothing)
{
    // Junk values, so that the checks show the call itself set both results.
    unsigned char* block = reinterpret_cast<unsigned char*>(1);
    unsigned int size = 99;
    ASSERT_EQ(readArchiveMember(&block, &size, "timing.txt", "demo.dat", "mapletrunk42"), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size), "scene 1\n");
    std::free(block);

    ASSERT_EQ(readArchiveMember(&block, &size, "empty.jpg", "demo.dat", "mapletrunk42"), 1);
    // An empty member is a success and still gives a block to free; a null pointer is kept for
    // failure.
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(size, 0u);
    std::free(block);

    for (const char* archive : {"demo.dat", "no-such.dat"}) {
        // Reset on each turn: the first failure leaves null and 0, and the second would otherwise
        // pass without the call touching them.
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
    // The folders in the name do not exist, so the file cannot be opened. The failure is told on
    // standard output, and the write after it must still work.
    writeMemberFile("no/such/dir.bin", bytes, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  o Error creating binary output file!\n\n");

    testing::internal::CaptureStdout();
    writeMemberFile("ok.bin", bytes, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  o writing 3 bytes to 'ok.bin'...OK.\n\n");
    EXPECT_EQ(fs::file_size(memberPath("ok.bin")), 3u);
}
