// rovoza-tool list / extract / pack / unpack: look into, take apart and build RAR archives such
// as the show's demo.dat with the project's own archive library.
//
// Exit codes: 0 done, 2 for every failure (usage, unreadable input, refused name, write error).
// A failed command leaves every existing file as it was (see file_io.h).
#include "commands.h"
#include "file_io.h"

#include "rar/rar.h"
#include "state/show_files.h"

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Splits "--password PW" (or "--show-password": the password the show opens its archive with
// unless told otherwise), "-o FILE" and "--force" off the arguments; the rest stay in order.
// After "--" every argument is positional, so members and files whose names start with '-' can
// be named.
struct ArchiveArgs {
    std::vector<const char*> positional;
    const char* password = nullptr;
    const char* output = nullptr;
    bool force = false;
    bool ok = true;
};

static ArchiveArgs parseArchiveArgs(int argc, char** argv, bool allowOutput, bool allowForce = false)
{
    ArchiveArgs a;
    bool options = true;
    for (int i = 1; i < argc; i++) {
        if (options && !std::strcmp(argv[i], "--")) {
            options = false;
        } else if (options && !std::strcmp(argv[i], "--password") && i + 1 < argc) {
            a.password = argv[++i];
        } else if (options && !std::strcmp(argv[i], "--show-password")) {
            a.password = defaultArchivePassword;
        } else if (options && allowOutput && !std::strcmp(argv[i], "-o") && i + 1 < argc) {
            a.output = argv[++i];
        } else if (options && allowForce && !std::strcmp(argv[i], "--force")) {
            a.force = true;
        } else if (options && argv[i][0] == '-' && argv[i][1]) {
            a.ok = false;
        } else {
            a.positional.push_back(argv[i]);
        }
    }
    return a;
}

// The archive must be a regular file: a directory or device is refused before the library
// reads anything (a FIFO or /dev/zero would otherwise be read until the size limit).
static bool openArchive(RarArchive& archive, const char* path)
{
    InputFile in;
    if (openInput(path, in) != InputStatus::Ok) {
        std::fprintf(stderr, "rovoza-tool: cannot read %s: %s\n", path, in.why.c_str());
        return false;
    }
    closeInput(in);
    RarStatus st = rarOpenFile(archive, path);
    if (st == RarStatus::Ok) return true;
    std::fprintf(stderr, "rovoza-tool: %s: %s (%s)\n", path, rarStatusText(st), archive.reason.c_str());
    return false;
}

static bool reportStdout()
{
    std::string why;
    if (flushStdout(why)) return true;
    std::fprintf(stderr, "rovoza-tool: cannot write standard output: %s\n", why.c_str());
    return false;
}

// The bytes at `i` of a UTF-8 name that a terminal takes as a command rather than as text: a C1
// control (U+0080 to U+009F, CSI among them) or a bidirectional override or isolate (U+202A to
// U+202E, U+2066 to U+2069), which shows the rest of the line in another order. Returns how
// many bytes it takes, 0 for none.
static size_t terminalCommandAt(const std::string& name, size_t i)
{
    auto at = [&](size_t k) { return i + k < name.size() ? (unsigned char)name[i + k] : 0u; };
    if (at(0) == 0xC2 && at(1) >= 0x80 && at(1) <= 0x9F) return 2;
    if (at(0) == 0xE2 && at(1) == 0x80 && at(2) >= 0xAA && at(2) <= 0xAE) return 3;
    if (at(0) == 0xE2 && at(1) == 0x81 && at(2) >= 0xA6 && at(2) <= 0xA9) return 3;
    return 0;
}

static std::string shownName(const std::string& name);

// Why a member could not be read: bad data in a member that has no password is damage alone, and
// the library's detail is added only when the status does not say it already.
static std::string failureText(RarStatus st, bool encrypted, const std::string& detail)
{
    std::string text = st == RarStatus::BadData && !encrypted ? "damaged data" : rarStatusText(st);
    if (!detail.empty() && text.find(detail) == std::string::npos) text += " (" + detail + ")";
    return text;
}

int runArchiveList(int argc, char** argv)
{
    ArchiveArgs a = parseArchiveArgs(argc, argv, false);
    if (!a.ok || a.positional.size() != 1) {
        std::fprintf(stderr, "usage: rovoza-tool list ARCHIVE [--password PW | --show-password]\n");
        return 2;
    }
    RarArchive archive;
    if (!openArchive(archive, a.positional[0])) return 2;
    for (const RarMember& m : archive.members) {
        if (m.directory) continue;
        std::fputs(shownName(m.name).c_str(), stdout);
        std::printf("\t%llu\t%llu\t0x%02x\t%u\t%s\t%08x\n", (unsigned long long)m.unpSize,
                    (unsigned long long)m.packSize, m.method, m.unpVer, m.encrypted ? "encrypted" : "plain", m.crc);
    }
    return reportStdout() ? 0 : 2;
}

int runArchiveExtract(int argc, char** argv)
{
    ArchiveArgs a = parseArchiveArgs(argc, argv, true);
    if (!a.ok || a.positional.size() != 2) {
        std::fprintf(stderr, "usage: rovoza-tool extract ARCHIVE MEMBER [--password PW | --show-password] [-o FILE]\n");
        return 2;
    }
    RarArchive archive;
    if (!openArchive(archive, a.positional[0])) return 2;
    int index = rarFindMember(archive, a.positional[1]);
    if (index < 0) {
        std::fprintf(stderr, "rovoza-tool: %s: no such member\n", shownName(a.positional[1]).c_str());
        return 2;
    }
    std::vector<unsigned char> bytes;
    std::string why;
    RarStatus st = rarExtract(archive, size_t(index), a.password, bytes, &why);
    if (st != RarStatus::Ok) {
        std::fprintf(stderr, "rovoza-tool: %s: %s\n", shownName(a.positional[1]).c_str(),
                     failureText(st, archive.members[size_t(index)].encrypted, why).c_str());
        return 2;
    }
    // Written only once the bytes are known good, so a failure leaves no file behind.
    if (!a.output) {
        if (writeStdout(bytes.data(), bytes.size(), why)) return 0;
        std::fprintf(stderr, "rovoza-tool: cannot write standard output: %s\n", why.c_str());
        return 2;
    }
    if (!writeOutput(a.output, bytes.data(), bytes.size(), why)) {
        std::fprintf(stderr, "rovoza-tool: cannot write %s: %s\n", a.output, why.c_str());
        return 2;
    }
    return 0;
}

// Only names that come back unchanged from list and extract are stored: a '\' reads back as
// '/', a control character (C0 or C1) breaks list's lines, a bidirectional override reorders
// them, and the header marks names with bytes above 127 as UTF-8, so those must be valid UTF-8.
// Returns what is wrong, or null.
static const char* nameProblem(const std::string& name)
{
    if (name.empty()) return "no file name";
    for (size_t i = 0; i < name.size(); i++) {
        unsigned char c = (unsigned char)name[i];
        if (c < 0x20 || c == 0x7f) return "a control character in the name";
        if (c == '\\') return "a '\\' in the name, which comes back as '/'";
        if (c < 0x80) continue;
        // UTF-8: the lead byte gives the number of continuation bytes.
        int more = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
        if (more < 0 || name.size() - i - 1 < size_t(more)) return "a name that is not valid UTF-8";
        uint32_t cp = c & (0x3F >> more);
        for (int k = 1; k <= more; k++) {
            unsigned char cc = (unsigned char)name[i + size_t(k)];
            if ((cc & 0xC0) != 0x80) return "a name that is not valid UTF-8";
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const uint32_t smallest[4] = {0, 0x80, 0x800, 0x10000}; // no overlong forms
        if (cp < smallest[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return "a name that is not valid UTF-8";
        if (terminalCommandAt(name, i)) {
            return cp <= 0x9F ? "a control character in the name"
                              : "a bidirectional override in the name, which reorders what is shown";
        }
        i += size_t(more);
    }
    return nullptr;
}

// Shows a name from an archive on the terminal: control characters (C0 and C1), bidirectional
// overrides, and every byte above 127 when the name is not UTF-8, as \xNN for each byte, so that
// one member stays one line and reads in its own order.
static std::string shownName(const std::string& name)
{
    const char* problem = nameProblem(name);
    bool escapeHigh = problem && std::strstr(problem, "UTF-8");
    std::string s;
    for (size_t i = 0; i < name.size(); i++) {
        size_t command = escapeHigh ? 0 : terminalCommandAt(name, i);
        for (size_t k = 0; k < std::max<size_t>(command, 1); k++) {
            unsigned char c = (unsigned char)name[i + k];
            if (command || c < 0x20 || c == 0x7f || (escapeHigh && c >= 0x80)) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                s += hex;
            } else {
                s += char(c);
            }
        }
        if (command) i += command - 1;
    }
    return s;
}

static uint32_t dosTimeOf(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return rarDosTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

int runArchivePack(int argc, char** argv)
{
    // --no-check (before any "--") packs a show even when its check finds errors.
    bool check = true;
    std::vector<char*> args;
    for (int i = 0; i < argc; i++) {
        if (!std::strcmp(argv[i], "--")) {
            args.insert(args.end(), argv + i, argv + argc);
            break;
        }
        if (std::strcmp(argv[i], "--no-check"))
            args.push_back(argv[i]);
        else
            check = false;
    }
    ArchiveArgs a = parseArchiveArgs(int(args.size()), args.data(), false);
    if (!a.ok || a.positional.size() < 2) {
        std::fprintf(stderr, "usage: rovoza-tool pack ARCHIVE FILE... [--password PW | --show-password] [--no-check]\n");
        return 2;
    }
    const bool encrypt = a.password && *a.password;
    const size_t count = a.positional.size() - 1;

    // Names first: members are stored by base name, which must be unique and read back as given.
    std::vector<RarWriteMember> members(count);
    std::map<std::string, const char*> seen;
    for (size_t i = 0; i < count; i++) {
        const char* path = a.positional[i + 1];
        const char* slash = std::strrchr(path, '/');
        members[i].name = slash ? slash + 1 : path;
        if (const char* problem = nameProblem(members[i].name)) {
            std::fprintf(stderr, "rovoza-tool: cannot pack %s: %s\n", shownName(path).c_str(), problem);
            return 2;
        }
        auto [it, fresh] = seen.emplace(members[i].name, path);
        if (!fresh) {
            std::fprintf(stderr, "rovoza-tool: %s and %s would both be stored as %s\n", shownName(it->second).c_str(),
                         shownName(path).c_str(), shownName(members[i].name).c_str());
            return 2;
        }
    }

    // Then sizes, before anything is read: every member and the whole archive within what the
    // show reads (and so within the format's 4 GiB and what list and extract read back), which
    // also bounds the memory packing takes.
    static_assert(memberSizeLimit < (uint64_t(1) << 32) - 15, "a member's packed size fits the header's 32 bits");
    const uint64_t archiveLimit = std::min<uint64_t>(rarArchiveSizeLimit, archiveSizeLimit);
    uint64_t total = 7 + 13 + 7; // marker, main header, end block
    for (size_t i = 0; i < count; i++) {
        const char* path = a.positional[i + 1];
        InputFile in;
        if (openInput(path, in) != InputStatus::Ok) {
            std::fprintf(stderr, "rovoza-tool: cannot read %s: %s\n", shownName(path).c_str(), in.why.c_str());
            return 2;
        }
        closeInput(in);
        if (in.size > memberSizeLimit) {
            std::fprintf(stderr, "rovoza-tool: cannot pack %s: %s\n", shownName(path).c_str(),
                         tooLargeText(in.size, memberSizeLimit).c_str());
            return 2;
        }
        total += 32 + members[i].name.size() + (encrypt ? (in.size + 15) & ~uint64_t(15) : in.size);
    }
    if (total > archiveLimit) {
        std::fprintf(stderr, "rovoza-tool: cannot pack these files: the archive would be %s\n",
                     tooLargeText(total, archiveLimit).c_str());
        return 2;
    }

    std::vector<std::vector<unsigned char>> contents(count);
    for (size_t i = 0; i < count; i++) {
        const char* path = a.positional[i + 1];
        InputFile in;
        if (readInput(path, memberSizeLimit, contents[i], in) != InputStatus::Ok) {
            std::fprintf(stderr, "rovoza-tool: cannot read %s: %s\n", shownName(path).c_str(), in.why.c_str());
            return 2;
        }
        if (packPictureRefused(path, members[i].name, contents[i])) return 2;
        members[i].data = contents[i].data();
        members[i].size = contents[i].size();
        members[i].dosTime = dosTimeOf(in.mtime);
    }
    std::map<std::string, std::string> given;
    for (size_t i = 0; i < count; i++) given[members[i].name] = a.positional[i + 1];
    if (check && packCheckRefused(a.positional[0], given, a.password)) return 2;
    std::vector<unsigned char> bytes;
    if (!rarWriteArchive(bytes, members, a.password)) {
        std::fprintf(stderr, "rovoza-tool: cannot pack these files\n");
        return 2;
    }
    std::string why;
    if (!writeOutput(a.positional[0], bytes.data(), bytes.size(), why)) {
        std::fprintf(stderr, "rovoza-tool: cannot write %s: %s\n", a.positional[0], why.c_str());
        return 2;
    }
    return 0;
}

// ---- unpack ----
//
// rovoza-tool unpack ARCHIVE DIR [--password PW | --show-password] [--force] puts every member
// of the archive into DIR, to be edited and packed again. It writes all or nothing, in three steps:
//  1. Look, change nothing. Every name must be safe: relative; no "..", empty, "." or over-long
//     component; no '\', control character (C0 or C1), bidirectional override or byte that is
//     not UTF-8; stored once. DIR must be a folder or missing (a link to a missing folder is
//     refused). Below it no folder on the way may be a symbolic link or a file, and no member's
//     file may be there yet; with --force a regular file may, and is replaced, unless it is
//     write-protected (by its mode bits or for the caller). Temporary files an unpack that was
//     killed left beside the members (".NAME.XXXXXX") are reported; --force removes them, and
//     no other file. Every problem is reported, then the command ends.
//  2. Decode every member into a temporary file beside its target. A wrong password, damaged
//     data or a full disk (also a file-size limit: SIGXFSZ is ignored) removes every temporary
//     file and every folder this run made, DIR included: nothing was unpacked. The removal goes
//     through the folders held open, whatever the length of their paths and wherever they
//     were moved meanwhile.
//  3. Rename the temporary files into place, in archive order. Only a failure here (something
//     appeared at a target meanwhile, say) leaves the files renamed before it, and says so.
// Members in sub-folders get their folders inside DIR; directory entries become folders. Files
// keep the member's time, so packing them again stores the same times.

// What makes a member's name unsafe to unpack, or null.
static const char* unpackNameProblem(const std::string& name)
{
    if (name.empty()) return "no file name";
    if (name[0] == '/') return "an absolute path";
    if (name.find('\\') != std::string::npos) return "a '\\' in the name";
    if (const char* problem = nameProblem(name)) return problem; // control characters, UTF-8
    for (size_t pos = 0; pos <= name.size();) {
        size_t end = name.find('/', pos);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(pos, end - pos);
        if (part == "..") return "a '..' component, which leads out of the folder";
        if (part.empty() || part == ".") return "an empty or '.' component";
        // Caught here rather than when the file is renamed into place, after others were.
        if (part.size() > 255) return "a component longer than 255 bytes";
        pos = end + 1;
    }
    return nullptr;
}

// A DOS date/time word as calendar time (local, as pack reads it); false when it is no date.
static bool timeOfDos(uint32_t t, std::time_t& out)
{
    std::tm tm{};
    tm.tm_sec = int(t & 31) * 2;
    tm.tm_min = int((t >> 5) & 63);
    tm.tm_hour = int((t >> 11) & 31);
    tm.tm_mday = int((t >> 16) & 31);
    tm.tm_mon = int((t >> 21) & 15) - 1;
    tm.tm_year = int(t >> 25) + 80;
    tm.tm_isdst = -1;
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59)
        return false;
    out = std::mktime(&tm);
    return out != std::time_t(-1);
}

// What unpack made and has not finished with: temporary files and new folders, each by its name
// in a folder held open, so that a failure or a signal removes them wherever that folder is by
// then, however long the path, and never through a link put in a folder's place. The list's
// room is reserved before the first entry, so the signal handler never reads a moving vector; an
// entry is counted only once it is complete.
struct MadePath {
    int dirFd = -1;   // the folder it lies in, open until the command ends
    std::string name; // its name there
    bool folder = false;
    volatile std::sig_atomic_t live = 1;
};
static std::unique_ptr<MadePath[]> madePaths;
static size_t madeRoom = 0;
static volatile std::sig_atomic_t madeCount = 0;

static size_t rememberMade(int dirFd, const std::string& name, bool folder)
{
    size_t i = size_t(madeCount);
    if (i >= madeRoom) return SIZE_MAX; // cannot happen: the room covers every file and folder
    madePaths[i].dirFd = dirFd;
    madePaths[i].name = name;
    madePaths[i].folder = folder;
    madePaths[i].live = 1;
    std::atomic_signal_fence(std::memory_order_release);
    madeCount = std::sig_atomic_t(i + 1);
    return i;
}

// Newest first, so folders are empty by the time they are reached; a folder that holds
// anything else stays (only empty ones are removed). Async-signal-safe.
static void removeMade()
{
    for (size_t i = size_t(madeCount); i-- > 0;) {
        if (!madePaths[i].live) continue;
        unlinkat(madePaths[i].dirFd, madePaths[i].name.c_str(), madePaths[i].folder ? AT_REMOVEDIR : 0);
        madePaths[i].live = 0;
    }
}

static void removeMadeAndDie(int sig)
{
    removeMade();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

static const int cleanupSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE,
                                     SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF};

// Signals that end the process (all but SIGKILL, which cannot be caught, and SIGXFSZ, ignored so
// that the write fails instead) remove what is unfinished, then end the process as they would have; a
// signal that is ignored (nohup) stays ignored.
static void catchCleanupSignals()
{
    for (int sig : cleanupSignals) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = removeMadeAndDie;
        sigemptyset(&sa.sa_mask);
        for (int other : cleanupSignals) sigaddset(&sa.sa_mask, other);
        sigaction(sig, &sa, nullptr);
    }
}

struct UnpackEntry {
    size_t member = 0;   // index in the archive
    std::string path;    // the name, safe, '/'-separated
    std::string folder;  // the folder part of the path, "" at the top
    std::string base;    // its last component
    bool directory = false;
    size_t size = 0;     // bytes, once decoded
    std::string temp;    // its temporary file, once decoded
    size_t made = SIZE_MAX; // the temporary file's slot in madePaths
};

// Step 1 for the names alone: every problem reported, true when there is none.
static bool checkUnpackNames(const RarArchive& archive, std::vector<UnpackEntry>& entries)
{
    bool ok = true;
    std::map<std::string, bool> isFolder; // every path the members give, file or folder
    for (size_t i = 0; i < archive.members.size(); i++) {
        const RarMember& m = archive.members[i];
        if (const char* problem = unpackNameProblem(m.name)) {
            std::fprintf(stderr, "rovoza-tool: refusing member %s: %s\n", shownName(m.name).c_str(), problem);
            ok = false;
            continue;
        }
        UnpackEntry e;
        e.member = i;
        e.path = m.name;
        e.directory = m.directory;
        size_t slash = m.name.rfind('/');
        e.folder = slash == std::string::npos ? "" : m.name.substr(0, slash);
        e.base = slash == std::string::npos ? m.name : m.name.substr(slash + 1);
        // Each folder on the way, then the path itself: a path cannot be a file and a folder,
        // nor one file twice.
        const char* clash = nullptr;
        std::string where;
        for (size_t pos = m.name.find('/'); !clash; pos = m.name.find('/', pos + 1)) {
            bool last = pos == std::string::npos;
            std::string p = last ? m.name : m.name.substr(0, pos);
            bool folder = !last || m.directory;
            auto [it, fresh] = isFolder.emplace(p, folder);
            if (!fresh && !(it->second && folder)) {
                clash = it->second != folder ? "is both a file and a folder in the archive" : "is stored twice";
                where = p;
            }
            if (last) break;
        }
        if (clash) {
            std::fprintf(stderr, "rovoza-tool: refusing member %s: %s %s\n", e.path.c_str(), where.c_str(), clash);
            ok = false;
            continue;
        }
        entries.push_back(std::move(e));
    }
    return ok;
}

// Write-protected means kept, also for root, whom access checks let write anything: a file no one
// may write by its mode bits is protected as much as one the caller may not write.
static bool writeProtected(int dirFd, const std::string& path)
{
    struct stat st;
    if (fstatat(dirFd, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && (st.st_mode & 0222) == 0) return true;
    return faccessat(dirFd, path.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0;
}

// A name unpack's own temporary files have beside a member called `base`: "." base "." and six
// letters or digits (see createTemporaryAt).
static bool isTemporaryOf(const std::string& name, const std::set<std::string>& bases)
{
    if (name.size() < 9 || name[0] != '.' || name[name.size() - 7] != '.') return false;
    for (size_t i = name.size() - 6; i < name.size(); i++)
        if (!std::isalnum((unsigned char)name[i])) return false;
    return bases.count(name.substr(1, name.size() - 8)) > 0;
}

// Temporary files of an unpack that was killed (SIGKILL cannot be caught) in the folders the
// members go to: their names, below DIR.
static std::vector<std::string> findLeftovers(int rootFd, const std::vector<UnpackEntry>& entries)
{
    std::map<std::string, std::set<std::string>> bases; // folder -> temporary-name stems of its members
    std::set<std::string> members;
    for (const UnpackEntry& e : entries) {
        members.insert(e.path);
        if (!e.directory) bases[e.folder].insert(e.base.substr(0, 200));
    }
    std::vector<std::string> found;
    for (const auto& [folder, stems] : bases) {
        std::string why;
        int fd = openFolderBelow(rootFd, folder, nullptr, why);
        if (fd < 0) continue; // missing, or reported by the checks
        DIR* d = fdopendir(fd);
        if (!d) {
            close(fd);
            continue;
        }
        while (dirent* ent = readdir(d)) {
            const std::string name = ent->d_name;
            const std::string path = folder.empty() ? name : folder + "/" + name;
            struct stat st;
            if (!isTemporaryOf(name, stems) || members.count(path)) continue;
            if (fstatat(dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
                found.push_back(path);
        }
        closedir(d);
    }
    return found;
}

// Step 1 below an existing DIR: every problem reported, true when there is none.
static bool checkUnpackTargets(int rootFd, const std::string& dir, const std::vector<UnpackEntry>& entries, bool force)
{
    bool ok = true;
    for (const UnpackEntry& e : entries) {
        PathKind kind;
        std::string stop, why;
        const std::string shown = dir + "/" + e.path;
        if (!inspectBelow(rootFd, e.path, kind, stop, why)) {
            std::fprintf(stderr, "rovoza-tool: cannot unpack %s: %s/%s: %s\n", e.path.c_str(), dir.c_str(),
                         stop.c_str(), why.c_str());
            ok = false;
        } else if (kind == PathKind::Missing) {
            continue;
        } else if (stop != e.path || e.directory) {
            if (kind == PathKind::Folder) continue; // a directory entry that is there already
            std::fprintf(stderr, "rovoza-tool: cannot unpack %s: %s/%s is %s\n", e.path.c_str(), dir.c_str(),
                         stop.c_str(), kind == PathKind::Link ? "a symbolic link" : "not a folder");
            ok = false;
        } else if (kind == PathKind::File && !force) {
            std::fprintf(stderr, "rovoza-tool: %s exists (use --force to replace it)\n", shown.c_str());
            ok = false;
        } else if (kind == PathKind::File) {
            if (!writeProtected(rootFd, e.path)) continue;
            std::fprintf(stderr, "rovoza-tool: %s is write-protected; it is not replaced\n", shown.c_str());
            ok = false;
        } else {
            std::fprintf(stderr, "rovoza-tool: %s is %s; it is not replaced\n", shown.c_str(),
                         kind == PathKind::Folder ? "a folder"
                         : kind == PathKind::Link ? "a symbolic link"
                                                  : "not a regular file");
            ok = false;
        }
    }
    if (!force)
        for (const std::string& left : findLeftovers(rootFd, entries)) {
            std::fprintf(stderr,
                         "rovoza-tool: %s/%s is left from an unpack that did not finish (use --force to remove it)\n",
                         dir.c_str(), shownName(left).c_str());
            ok = false;
        }
    return ok;
}

// With --force, once every check has passed: the temporary files a killed unpack left go.
static bool removeLeftovers(int rootFd, const std::string& dir, const std::vector<UnpackEntry>& entries)
{
    for (const std::string& left : findLeftovers(rootFd, entries)) {
        size_t slash = left.rfind('/');
        std::string why;
        int fd = openFolderBelow(rootFd, slash == std::string::npos ? "" : left.substr(0, slash), nullptr, why);
        const std::string name = slash == std::string::npos ? left : left.substr(slash + 1);
        if (fd < 0 || unlinkat(fd, name.c_str(), 0) != 0) {
            if (fd >= 0) why = std::strerror(errno);
            std::fprintf(stderr, "rovoza-tool: cannot remove %s/%s: %s\n", dir.c_str(), shownName(left).c_str(),
                         why.c_str());
            if (fd >= 0) close(fd);
            return false;
        }
        close(fd);
        std::fprintf(stderr, "rovoza-tool: removed %s/%s, left from an unpack that did not finish\n", dir.c_str(),
                     shownName(left).c_str());
    }
    return true;
}

// Holds the cleanup signals back while alive, so that something made is never left unremembered.
struct SignalsHeld {
    sigset_t old;
    SignalsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : cleanupSignals) sigaddset(&set, sig);
        sigprocmask(SIG_BLOCK, &set, &old);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

// The folders below DIR that unpack works in, each opened once (never through a link) and held
// open until the command ends: what it made in them is removed through these descriptors.
struct FolderTable {
    int rootFd = -1;
    std::map<std::string, int> fds; // path below DIR -> descriptor; DIR itself is rootFd
    FolderTable() = default;
    FolderTable(const FolderTable&) = delete;
    FolderTable& operator=(const FolderTable&) = delete;
    ~FolderTable()
    {
        for (const auto& entry : fds) close(entry.second);
    }
};

// Opens (with `create`, makes) the folder of a member below DIR; new folders are remembered.
// Returns a descriptor the table owns, or -1 with the reason (naming the component).
static int openMemberFolder(FolderTable& table, const std::string& folder, bool create, std::string& why)
{
    int parentFd = table.rootFd;
    for (size_t pos = 0; pos < folder.size();) {
        size_t end = folder.find('/', pos);
        if (end == std::string::npos) end = folder.size();
        const std::string part = folder.substr(pos, end - pos);
        const std::string path = folder.substr(0, end);
        pos = end + 1;
        auto known = table.fds.find(path);
        if (known != table.fds.end()) {
            parentFd = known->second;
            continue;
        }
        int fd;
        {
            SignalsHeld held; // a folder made is remembered in the same step
            fd = openFolderStep(parentFd, part, path, create, [&] { rememberMade(parentFd, part, true); }, why);
        }
        if (fd < 0) return -1;
        table.fds[path] = fd;
        parentFd = fd;
    }
    return parentFd;
}

// Step 2: directory entries made and every file decoded into its temporary file. On failure
// the reason is reported; the caller removes what was made.
static bool decodeUnpackEntries(const RarArchive& archive, const char* password, FolderTable& folders,
                                const std::string& dir, std::vector<UnpackEntry>& entries)
{
    std::vector<size_t> entryOf(archive.members.size(), SIZE_MAX);
    for (size_t i = 0; i < entries.size(); i++) {
        entryOf[entries[i].member] = i;
        if (!entries[i].directory) continue;
        std::string why;
        if (openMemberFolder(folders, entries[i].path, true, why) < 0) {
            std::fprintf(stderr, "rovoza-tool: cannot make %s/%s\n", dir.c_str(), why.c_str());
            return false;
        }
    }
    bool ok = true;
    // Linear in the archive, also when it is solid.
    rarExtractAll(archive, password, [&](size_t index, RarStatus status, const std::vector<unsigned char>& bytes) {
        if (entryOf[index] == SIZE_MAX) return true; // not a member checked above: cannot happen
        UnpackEntry& e = entries[entryOf[index]];
        std::string why;
        if (status != RarStatus::Ok) {
            std::vector<unsigned char> again; // once more, for the reason
            rarExtract(archive, index, password, again, &why);
            std::fprintf(stderr, "rovoza-tool: %s: %s\n", e.path.c_str(),
                         failureText(status, archive.members[index].encrypted, why).c_str());
            return ok = false;
        }
        int dirFd = openMemberFolder(folders, e.folder, true, why);
        if (dirFd < 0) {
            std::fprintf(stderr, "rovoza-tool: cannot make %s/%s\n", dir.c_str(), why.c_str());
            return ok = false;
        }
        int fd;
        {
            SignalsHeld held; // made and remembered as one step
            fd = createTemporaryAt(dirFd, e.base, e.temp, why);
            if (fd >= 0) e.made = rememberMade(dirFd, e.temp, false);
        }
        std::time_t mtime;
        const std::time_t* dated = timeOfDos(archive.members[index].dosTime, mtime) ? &mtime : nullptr;
        if (fd < 0 || !fillTemporaryAt(dirFd, fd, e.temp, e.base, bytes.data(), bytes.size(), dated, why)) {
            std::fprintf(stderr, "rovoza-tool: cannot write %s/%s: %s\n", dir.c_str(), e.path.c_str(), why.c_str());
            if (e.made != SIZE_MAX) madePaths[e.made].live = 0; // removed already
            return ok = false;
        }
        e.size = bytes.size();
        return true;
    });
    for (const UnpackEntry& e : entries)
        if (ok && !e.directory && e.temp.empty()) {
            std::fprintf(stderr, "rovoza-tool: %s: not decoded\n", e.path.c_str());
            ok = false;
        }
    return ok;
}

// DIR as given: a folder, or missing and to be made in a folder that is there. Opens it (or its
// parent, when it is to be made, with its name in `base`); false with the reason reported.
static bool openUnpackDir(const std::string& dir, int& rootFd, int& parentFd, std::string& base)
{
    rootFd = parentFd = -1;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            std::fprintf(stderr, "rovoza-tool: cannot unpack into %s: %s\n", dir.c_str(), std::strerror(ENOTDIR));
            return false;
        }
        rootFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (rootFd >= 0) return true;
    } else if (errno == ENOENT) {
        struct stat lst;
        if (lstat(dir.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
            std::fprintf(stderr, "rovoza-tool: cannot unpack into %s: a symbolic link to a folder that is not there\n",
                         dir.c_str());
            return false;
        }
        size_t slash = dir.rfind('/');
        std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
        base = slash == std::string::npos ? dir : dir.substr(slash + 1);
        parentFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parentFd >= 0) return true;
        std::fprintf(stderr, "rovoza-tool: cannot make %s: %s\n", dir.c_str(), std::strerror(errno));
        return false;
    }
    std::fprintf(stderr, "rovoza-tool: cannot unpack into %s: %s\n", dir.c_str(), std::strerror(errno));
    return false;
}

int runArchiveUnpack(int argc, char** argv)
{
    ArchiveArgs a = parseArchiveArgs(argc, argv, false, true);
    if (!a.ok || a.positional.size() != 2) {
        std::fprintf(stderr, "usage: rovoza-tool unpack ARCHIVE DIR [--password PW | --show-password] [--force]\n");
        return 2;
    }
    RarArchive archive;
    if (!openArchive(archive, a.positional[0])) return 2;
    std::string dir = a.positional[1];
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back(); // "out/" shown as "out/NAME"
    std::string shownDir = dir == "/" ? "" : dir;

    // 1. Look.
    std::vector<UnpackEntry> entries;
    auto refused = [] {
        std::fprintf(stderr, "rovoza-tool: nothing was unpacked\n");
        return 2;
    };
    if (!checkUnpackNames(archive, entries)) return refused();
    FolderTable folders;
    int parentFd = -1;
    std::string dirName;
    if (!openUnpackDir(dir, folders.rootFd, parentFd, dirName)) return 2;
    const bool dirExists = folders.rootFd >= 0;
    struct Closer {
        int& fd;
        ~Closer()
        {
            if (fd >= 0) close(fd);
        }
    } closeRoot{folders.rootFd}, closeParent{parentFd};
    if (dirExists && !checkUnpackTargets(folders.rootFd, shownDir, entries, a.force)) return refused();
    if (dirExists && a.force && !removeLeftovers(folders.rootFd, shownDir, entries)) return refused();

    // 2. Decode into temporary files. Room for DIR, every file and every folder on the way.
    madeRoom = 1;
    for (const UnpackEntry& e : entries) madeRoom += 1 + size_t(std::count(e.path.begin(), e.path.end(), '/'));
    madePaths.reset(new MadePath[madeRoom]);
    madeCount = 0;
    catchCleanupSignals();
    if (!dirExists) {
        SignalsHeld held;
        if (mkdirat(parentFd, dirName.c_str(), 0755) != 0) {
            std::fprintf(stderr, "rovoza-tool: cannot make %s: %s\n", dir.c_str(), std::strerror(errno));
            return 2;
        }
        rememberMade(parentFd, dirName, true);
        folders.rootFd = openat(parentFd, dirName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folders.rootFd < 0) {
            std::fprintf(stderr, "rovoza-tool: cannot unpack into %s: %s\n", dir.c_str(), std::strerror(errno));
            removeMade();
            return 2;
        }
    }
    if (!decodeUnpackEntries(archive, a.password, folders, shownDir, entries)) {
        removeMade();
        std::fprintf(stderr, "rovoza-tool: nothing was unpacked\n");
        return 2;
    }

    // 3. Into place.
    size_t written = 0;
    bool ok = true;
    for (UnpackEntry& e : entries) {
        if (e.directory) continue;
        std::string why;
        int fd = openMemberFolder(folders, e.folder, false, why);
        SignalsHeld held; // in place and no longer to be removed as one step
        if (fd >= 0 && commitTemporaryAt(fd, e.temp, e.base, a.force, why)) {
            madePaths[e.made].live = 0;
            written++;
            continue;
        }
        std::fprintf(stderr, "rovoza-tool: cannot write %s/%s: %s\n", shownDir.c_str(), e.path.c_str(), why.c_str());
        if (written)
            std::fprintf(stderr, "rovoza-tool: the %zu file%s unpacked before it stay%s; the rest were not unpacked\n",
                         written, written == 1 ? "" : "s", written == 1 ? "s" : "");
        else
            std::fprintf(stderr, "rovoza-tool: nothing was unpacked\n");
        ok = false;
        break;
    }
    if (!ok) removeMade();
    madeCount = 0; // what is in place stays, also when a signal comes now

    // Printed once every file is in place, so a closed standard output cannot stop the writing.
    size_t shown = 0;
    for (const UnpackEntry& e : entries) {
        if (e.directory) continue;
        if (shown++ == written) break;
        std::printf("%s  %zu\n", e.path.c_str(), e.size);
    }
    bool printed = reportStdout();
    return ok && printed ? 0 : 2;
}
