// rovoza-tool list / extract / pack: look into, take apart and build RAR archives such as the
// show's demo.dat with the project's own archive library.
#include "commands.h"

#include "rar/rar.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <vector>

// Splits "--password PW" and "-o FILE" off the arguments; the rest stay in order.
struct ArchiveArgs {
    std::vector<const char*> positional;
    const char* password = nullptr;
    const char* output = nullptr;
    bool ok = true;
};

static ArchiveArgs parseArchiveArgs(int argc, char** argv, bool allowOutput)
{
    ArchiveArgs a;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--password") && i + 1 < argc) {
            a.password = argv[++i];
        } else if (allowOutput && !std::strcmp(argv[i], "-o") && i + 1 < argc) {
            a.output = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1]) {
            a.ok = false;
        } else {
            a.positional.push_back(argv[i]);
        }
    }
    return a;
}

static bool openArchive(RarArchive& archive, const char* path)
{
    RarStatus st = rarOpenFile(archive, path);
    if (st == RarStatus::Ok) return true;
    std::fprintf(stderr, "rovoza-tool: %s: %s (%s)\n", path, rarStatusText(st), archive.reason.c_str());
    return false;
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
        std::printf("%s\t%llu\t%llu\t0x%02x\t%u\t%s\t%08x\n", m.name.c_str(), (unsigned long long)m.unpSize,
                    (unsigned long long)m.packSize, m.method, m.unpVer, m.encrypted ? "encrypted" : "plain", m.crc);
    }
    return 0;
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
    FILE* out = a.output ? std::fopen(a.output, "wb") : stdout;
    if (!out) {
        std::fprintf(stderr, "rovoza-tool: cannot create %s\n", a.output);
        return 2;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    ok = (a.output ? std::fclose(out) : std::fflush(out)) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "rovoza-tool: cannot write %s\n", a.output ? a.output : "standard output");
        if (a.output) std::remove(a.output);
        return 2;
    }
    return 0;
}

static bool readWholeFile(const char* path, std::vector<unsigned char>& bytes, uint32_t& dosTime)
{
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    bytes.clear();
    unsigned char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    bool ok = !std::ferror(f);
    struct stat st;
    if (fstat(fileno(f), &st) == 0) {
        std::tm tm{};
        localtime_r(&st.st_mtime, &tm);
        dosTime = rarDosTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    }
    std::fclose(f);
    return ok;
}

int runArchivePack(int argc, char** argv)
{
    ArchiveArgs a = parseArchiveArgs(argc, argv, false);
    if (!a.ok || a.positional.size() < 2) {
        std::fprintf(stderr, "usage: rovoza-tool pack ARCHIVE FILE... [--password PW]\n");
        return 2;
    }
    std::vector<std::vector<unsigned char>> contents(a.positional.size() - 1);
    std::vector<RarWriteMember> members;
    for (size_t i = 1; i < a.positional.size(); i++) {
        const char* path = a.positional[i];
        RarWriteMember m;
        if (!readWholeFile(path, contents[i - 1], m.dosTime)) {
            std::fprintf(stderr, "rovoza-tool: cannot read %s\n", path);
            return 2;
        }
        const char* slash = std::strrchr(path, '/');
        m.name = slash ? slash + 1 : path;
        m.data = contents[i - 1].data();
        m.size = contents[i - 1].size();
        members.push_back(m);
    }
    std::vector<unsigned char> bytes;
    if (!rarWriteArchive(bytes, members, a.password)) {
        std::fprintf(stderr, "rovoza-tool: cannot pack these files (empty or long name, or 4 GiB or more)\n");
        return 2;
    }
    FILE* out = std::fopen(a.positional[0], "wb");
    bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out) ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "rovoza-tool: cannot write %s\n", a.positional[0]);
        std::remove(a.positional[0]);
        return 2;
    }
    return 0;
}
