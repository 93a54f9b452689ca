// Data archive access: member extraction from demo.dat into the run's private directory.
#include "assets/archive.h"

#include "platform/message.h"
#include "rar/rar.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

std::string archivePassword = defaultArchivePassword;

std::string memberSourceDirectory;
bool memberLogQuiet = false;

static std::string memberDirectory; // empty until first use
static bool cleanupRegistered = false;

static void removeAtExit() { removeMemberDirectory(); }

// ---- Removal on SIGHUP and SIGQUIT ----
// Their default action ends the process without running atexit handlers, which would leave
// decrypted members behind; SIGINT and SIGTERM reach the shell as a quit request instead. The
// handler works only with async-signal-safe calls on a copy of the path.

static char signalDirectory[PATH_MAX];
static volatile sig_atomic_t signalDirectoryArmed = 0;
static const int cleanupSignals[] = {SIGHUP, SIGQUIT};
static struct sigaction previousActions[2];
static bool signalHandlersInstalled[2] = {};

struct LinuxDirent64 {
    uint64_t inode;
    int64_t offset;
    unsigned short recordLength;
    unsigned char type;
    char name[1];
};

static void removeDirectoryFromHandler()
{
    if (!signalDirectoryArmed) return;
    // Entries removed while the directory is being read may shift the rest; a few passes.
    for (int pass = 0; pass < 4; ++pass) {
        int fd = open(signalDirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        alignas(8) char buffer[4096];
        long n;
        while ((n = syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0) {
            for (long at = 0; at < n;) {
                const LinuxDirent64* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
                at += entry->recordLength;
                const char* name = entry->name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
                unlinkat(fd, name, 0);
            }
        }
        close(fd);
        if (rmdir(signalDirectory) == 0 || errno != ENOTEMPTY) return;
    }
}

static void removeOnSignal(int signalNumber)
{
    removeDirectoryFromHandler();
    // Then the signal's own default action (ending the process, with a core for SIGQUIT).
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(signalNumber, &defaults, nullptr);
    raise(signalNumber);
}

// Armed while the directory exists. A signal that is ignored (nohup) or has a handler of its
// own is left as it is.
static void armSignalCleanup(const std::string& directory)
{
    if (directory.size() >= sizeof signalDirectory) return;
    std::memcpy(signalDirectory, directory.c_str(), directory.size() + 1);
    signalDirectoryArmed = 1;
    for (int i = 0; i < 2; ++i) {
        struct sigaction current;
        if (sigaction(cleanupSignals[i], nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO))
            continue;
        struct sigaction action = {};
        action.sa_handler = removeOnSignal;
        sigemptyset(&action.sa_mask);
        for (int other : cleanupSignals) sigaddset(&action.sa_mask, other);
        signalHandlersInstalled[i] = sigaction(cleanupSignals[i], &action, &previousActions[i]) == 0;
    }
}

static void disarmSignalCleanup()
{
    signalDirectoryArmed = 0;
    for (int i = 0; i < 2; ++i) {
        if (signalHandlersInstalled[i]) sigaction(cleanupSignals[i], &previousActions[i], nullptr);
        signalHandlersInstalled[i] = false;
    }
}

// The private directory of this run, made on first use.
static const std::string& privateDirectory()
{
    if (!memberDirectory.empty()) return memberDirectory;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rovoza-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) { // mkdtemp makes it with mode 0700
        memberDirectory = buffer.data();
        if (!cleanupRegistered) cleanupRegistered = std::atexit(removeAtExit) == 0;
        armSignalCleanup(memberDirectory);
    }
    return memberDirectory;
}

bool isPlainMemberName(const char* name)
{
    if (!name || !*name) return false;
    if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strstr(name, "..")) return false;
    return std::strcmp(name, ".") != 0;
}

std::string memberPath(const char* memberName)
{
    if (!isPlainMemberName(memberName)) return {};
    const std::string& dir = privateDirectory();
    if (dir.empty()) return {};
    return dir + "/" + memberName;
}

void removeMemberDirectory()
{
    if (memberDirectory.empty()) return;
    if (DIR* d = opendir(memberDirectory.c_str())) {
        while (dirent* e = readdir(d)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            unlink((memberDirectory + "/" + e->d_name).c_str());
        }
        closedir(d);
    }
    rmdir(memberDirectory.c_str());
    // Disarmed only now: a signal during the removal finishes it.
    disarmSignalCleanup();
    memberDirectory.clear();
}

// ---- The archive, read once per run ----
// Kept while the file it came from is unchanged (same path, file, size, modification and change
// time),
// so the asset stage reads and parses demo.dat once rather than for every member.
struct CachedArchive {
    bool valid = false;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified = {};
    struct timespec changed = {};
    RarArchive archive;
};
static CachedArchive cachedArchive;

void releaseArchiveCache() { cachedArchive = CachedArchive{}; }

static std::string sizeText(uint64_t bytes, uint64_t limit)
{
    return std::to_string(bytes) + " bytes, at most " + std::to_string(limit >> 20) + " MiB";
}

// The parsed archive, or null with the reason.
static const RarArchive* openDataArchive(const char* archiveName, std::string& why)
{
    // Non-blocking: a FIFO in the archive's place is refused below instead of waiting for a writer.
    int fd = open(archiveName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ENOENT ? std::string(archiveName) + " not found"
                              : std::string("cannot open ") + archiveName + " (" + std::strerror(errno) + ")";
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        why = std::string(archiveName) + " is not a regular file";
        return nullptr;
    }
    if (uint64_t(st.st_size) > archiveSizeLimit) {
        close(fd);
        why = std::string(archiveName) + " is too large (" + sizeText(uint64_t(st.st_size), archiveSizeLimit) + ")";
        return nullptr;
    }
    CachedArchive& c = cachedArchive;
    if (c.valid && c.path == archiveName && c.device == st.st_dev && c.inode == st.st_ino && c.size == st.st_size &&
        c.modified.tv_sec == st.st_mtim.tv_sec && c.modified.tv_nsec == st.st_mtim.tv_nsec &&
        c.changed.tv_sec == st.st_ctim.tv_sec && c.changed.tv_nsec == st.st_ctim.tv_nsec) {
        close(fd);
        return &c.archive;
    }
    releaseArchiveCache();
    RarStatus status = rarOpenDescriptor(c.archive, fd, archiveName);
    close(fd);
    if (status != RarStatus::Ok) {
        why = std::string(archiveName) + ": " + rarStatusText(status) + " (" + c.archive.reason + ")";
        releaseArchiveCache();
        return nullptr;
    }
    c.valid = true;
    c.path = archiveName;
    c.device = st.st_dev;
    c.inode = st.st_ino;
    c.size = st.st_size;
    c.modified = st.st_mtim;
    c.changed = st.st_ctim;
    return &c.archive;
}

// Decodes one member into `bytes`; false with the reason.
static bool readMember(const char* memberName, const char* archiveName, const char* password,
                       std::vector<unsigned char>& bytes, std::string& why)
{
    bytes.clear();
    const RarArchive* archive = openDataArchive(archiveName, why);
    if (!archive) return false;
    int index = rarFindMember(*archive, memberName);
    if (index < 0) {
        why = "no such member";
        return false;
    }
    const uint64_t size = archive->members[size_t(index)].unpSize;
    if (size > memberSizeLimit) {
        why = "too large (" + sizeText(size, memberSizeLimit) + ")";
        return false;
    }
    // The members decoded before it in a solid run are bounded the same way.
    const uint64_t libraryLimit = rarMemberSizeLimit;
    rarMemberSizeLimit = std::min(libraryLimit, memberSizeLimit);
    std::string detail;
    RarStatus status = rarExtract(*archive, size_t(index), password, bytes, &detail);
    rarMemberSizeLimit = libraryLimit;
    if (status != RarStatus::Ok) {
        why = rarStatusText(status);
        if (!detail.empty() && why.find(detail) == std::string::npos) why += " (" + detail + ")";
        return false;
    }
    return true;
}

int readArchiveMember(unsigned char** block, unsigned int* size, const char* memberName,
                      const char* archiveName, const char* password)
{
    *block = nullptr;
    *size = 0;
    if (!memberName || !archiveName) return 0;
    std::vector<unsigned char> bytes;
    std::string why;
    if (!readMember(memberName, archiveName, password, bytes, why) || bytes.size() > UINT_MAX) return 0;
    unsigned char* copy = static_cast<unsigned char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!copy) return 0;
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    *block = copy;
    *size = unsigned(bytes.size());
    return 1;
}

// Reads memberSourceDirectory/NAME when it is a regular file of at most memberSizeLimit bytes.
// False when there is no such file (`missing`; the archive is asked then); a file that is there
// but cannot be taken (not a regular file, a link loop, too large, unreadable) gives false with
// the reason in `why`.
static bool readLooseMember(const char* memberName, std::vector<unsigned char>& bytes, std::string& why,
                            bool& missing)
{
    missing = false;
    if (memberSourceDirectory.empty()) return false;
    const std::string path = memberSourceDirectory + "/" + memberName;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        missing = errno == ENOENT;
        if (!missing) why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "a folder, not a regular file" : "not a regular file";
        return false;
    }
    uint64_t size = uint64_t(st.st_size);
    if (readRegularFile(path.c_str(), memberSizeLimit, bytes, &size)) return true;
    why = size > memberSizeLimit ? "too large (" + sizeText(size, memberSizeLimit) + ")" : "cannot be read";
    return false;
}

bool readRegularFile(const char* path, uint64_t limit, std::vector<unsigned char>& bytes, uint64_t* size)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st = {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && size) *size = uint64_t(st.st_size);
    if (ok && uint64_t(st.st_size) > limit) ok = false;
    if (ok) {
        bytes.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        // A file that shrank while being read is taken as far as it went.
        bytes.resize(got);
    }
    close(fd);
    return ok;
}

void extractMember(const char* memberName)
{
    // Names come from archive data (the timing script's picture names): only plain file names
    // may become files.
    std::vector<unsigned char> bytes;
    std::string why;
    bool ok = isPlainMemberName(memberName);
    bool missing = false;
    if (!ok) why = "not a plain file name";
    else if (readLooseMember(memberName, bytes, why, missing)) ok = true;
    else if (!why.empty()) ok = false;
    else ok = readMember(memberName, archiveFileName, archivePassword.c_str(), bytes, why);
    // A folder of loose members names the file before the archive that was asked in its place.
    if (!ok && missing) why = "no such file in the folder; " + why;
    if (!ok) {
        // The first line is the one the show has always shown; the second says which and why.
        std::string name = memberName ? memberName : "";
        showMessage(("rar error!\n'" + name + "': " + why + "\n").c_str());
        return;
    }
    // Written straight from the decoded bytes: no second copy of the member.
    static const unsigned char none = 0;
    writeMemberFile(memberName, bytes.empty() ? &none : bytes.data(), unsigned(bytes.size()));
}

void writeMemberFile(const char* fileName, const unsigned char* block, unsigned int size)
{
    std::string path = memberPath(fileName);
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "wb");
    if (f && block) {
        if (!memberLogQuiet) std::printf("  o writing %u bytes to '%s'...", size, fileName);
        bool ok = std::fwrite(block, 1, size, f) == size;
        ok = std::fclose(f) == 0 && ok;
        if (ok) {
            if (!memberLogQuiet) std::printf("OK.\n\n");
            return;
        }
        // A short write is not reported as success: the partial file goes.
        std::remove(path.c_str());
        if (!memberLogQuiet) std::printf("\n");
        f = nullptr;
    }
    std::printf("  o Error creating binary output file!\n\n");
    if (f) std::fclose(f);
}
