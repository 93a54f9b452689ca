// rovoza-tool list / extract / pack: look into, take apart and build RAR archives such as the
// show's demo.dat with the project's own archive library.
//
// Exit codes: 0 done, 2 for every failure (usage, unreadable input, refused name, write error).
// A failed command leaves every existing file as it was (see file_io.h).
#include "commands.h"
#include "file_io.h"

#include "rar/rar.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

// Splits "--password PW" and "-o FILE" off the arguments; the rest stay in order. After "--"
// every argument is positional, so members and files whose names start with '-' can be named.
struct ArchiveArgs {
    std::vector<const char*> positional;
    const char* password = nullptr;
    const char* output = nullptr;
    bool ok = true;
};

static ArchiveArgs parseArchiveArgs(int argc, char** argv, bool allowOutput)
{
    ArchiveArgs a;
    bool options = true;
    for (int i = 1; i < argc; i++) {
        if (options && !std::strcmp(argv[i], "--")) {
            options = false;
        } else if (options && !std::strcmp(argv[i], "--password") && i + 1 < argc) {
            a.password = argv[++i];
        } else if (options && allowOutput && !std::strcmp(argv[i], "-o") && i + 1 < argc) {
            a.output = argv[++i];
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

// Names come from the archive: a control character would break the one-line-per-member format,
// so it is shown as \xNN.
static void printMemberName(const std::string& name)
{
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f)
            std::printf("\\x%02x", c);
        else
            std::putchar(c);
    }
}

int runArchiveList(int argc, char** argv)
{
    ArchiveArgs a = parseArchiveArgs(argc, argv, false);
    if (!a.ok || a.positional.size() != 1) {
        std::fprintf(stderr, "usage: rovoza-tool list ARCHIVE [--password PW]\n");
        return 2;
    }
    RarArchive archive;
    if (!openArchive(archive, a.positional[0])) return 2;
    for (const RarMember& m : archive.members) {
        if (m.directory) continue;
        printMemberName(m.name);
        std::printf("\t%llu\t%llu\t0x%02x\t%u\t%s\t%08x\n", (unsigned long long)m.unpSize,
                    (unsigned long long)m.packSize, m.method, m.unpVer, m.encrypted ? "encrypted" : "plain", m.crc);
    }
    return reportStdout() ? 0 : 2;
}

int runArchiveExtract(int argc, char** argv)
{
    ArchiveArgs a = parseArchiveArgs(argc, argv, true);
    if (!a.ok || a.positional.size() != 2) {
        std::fprintf(stderr, "usage: rovoza-tool extract ARCHIVE MEMBER [--password PW] [-o FILE]\n");
        return 2;
    }
    RarArchive archive;
    if (!openArchive(archive, a.positional[0])) return 2;
    int index = rarFindMember(archive, a.positional[1]);
    if (index < 0) {
        std::fprintf(stderr, "rovoza-tool: %s: no such member\n", a.positional[1]);
        return 2;
    }
    std::vector<unsigned char> bytes;
    std::string why;
    RarStatus st = rarExtract(archive, size_t(index), a.password, bytes, &why);
    if (st != RarStatus::Ok) {
        std::fprintf(stderr, "rovoza-tool: %s: %s (%s)\n", a.positional[1], rarStatusText(st), why.c_str());
        return 2;
    }
    // Written only once the bytes are known good, so a failure leaves no file behind.
    if (!a.output) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        return reportStdout() ? 0 : 2;
    }
    if (!writeOutput(a.output, bytes.data(), bytes.size(), why)) {
        std::fprintf(stderr, "rovoza-tool: cannot write %s: %s\n", a.output, why.c_str());
        return 2;
    }
    return 0;
}

// Only names that come back unchanged from list and extract are stored: a '\' reads back as
// '/', a control character breaks list's lines, and the header marks names with bytes above 127
// as UTF-8, so those must be valid UTF-8. Returns what is wrong, or null.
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
        i += size_t(more);
    }
    return nullptr;
}

static uint32_t dosTimeOf(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return rarDosTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

int runArchivePack(int argc, char** argv)
{
    ArchiveArgs a = parseArchiveArgs(argc, argv, false);
    if (!a.ok || a.positional.size() < 2) {
        std::fprintf(stderr, "usage: rovoza-tool pack ARCHIVE FILE... [--password PW]\n");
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
            std::fprintf(stderr, "rovoza-tool: cannot pack %s: %s\n", path, problem);
            return 2;
        }
        auto [it, fresh] = seen.emplace(members[i].name, path);
        if (!fresh) {
            std::fprintf(stderr, "rovoza-tool: %s and %s would both be stored as %s\n", it->second, path,
                         members[i].name.c_str());
            return 2;
        }
    }

    // Then sizes, before anything is read: every member below 4 GiB (the format's limit) and the
    // whole archive within what the reader opens, so that list and extract can read it back.
    uint64_t total = 7 + 13 + 7; // marker, main header, end block
    for (size_t i = 0; i < count; i++) {
        const char* path = a.positional[i + 1];
        InputFile in;
        if (openInput(path, in) != InputStatus::Ok) {
            std::fprintf(stderr, "rovoza-tool: cannot read %s: %s\n", path, in.why.c_str());
            return 2;
        }
        closeInput(in);
        if (in.size >= (uint64_t(1) << 32) - (encrypt ? 15 : 0)) {
            std::fprintf(stderr, "rovoza-tool: cannot pack %s: %llu bytes, 4 GiB or more\n", path,
                         (unsigned long long)in.size);
            return 2;
        }
        total += 32 + members[i].name.size() + (encrypt ? (in.size + 15) & ~uint64_t(15) : in.size);
    }
    if (total > rarArchiveSizeLimit) {
        std::fprintf(stderr, "rovoza-tool: cannot pack these files: the archive would be %llu bytes, more than %llu\n",
                     (unsigned long long)total, (unsigned long long)rarArchiveSizeLimit);
        return 2;
    }

    std::vector<std::vector<unsigned char>> contents(count);
    for (size_t i = 0; i < count; i++) {
        const char* path = a.positional[i + 1];
        InputFile in;
        if (readInput(path, (uint64_t(1) << 32) - 1, contents[i], in) != InputStatus::Ok) {
            std::fprintf(stderr, "rovoza-tool: cannot read %s: %s\n", path, in.why.c_str());
            return 2;
        }
        members[i].data = contents[i].data();
        members[i].size = contents[i].size();
        members[i].dosTime = dosTimeOf(in.mtime);
    }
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
