// The bake's output folder: members written and removed only as the record proves; see
// bake_output.h.
#include "bake_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <openssl/evp.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "tool/file_io.h"

namespace {

constexpr uint64_t recordSizeLimit = uint64_t(1) << 20; // some thousand lines; the bake writes ~60

std::string shown(const BakeOutput& out, const std::string& below) { return out.dir + "/" + below; }

std::string hexOf(const unsigned char* digest, unsigned size)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < size; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

// The SHA-256 of the regular file `name` in `dirFd`, never through a link; empty when it is not
// a regular file of at most archiveSizeLimit bytes (then it is no file the bake wrote) or cannot
// be read.
std::string fileSha256(int dirFd, const std::string& name)
{
    int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > archiveSizeLimit) {
        close(fd);
        return {};
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
    unsigned char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0 || !ok) break;
        ok = EVP_DigestUpdate(ctx, chunk, size_t(n)) == 1;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    ok = ok && EVP_DigestFinal_ex(ctx, digest, &size) == 1;
    EVP_MD_CTX_free(ctx);
    close(fd);
    return ok ? hexOf(digest, size) : std::string();
}

// Writes `name` in `dirFd` through a temporary file beside it. With `replace` a regular file of
// that name is replaced (nothing else is); without, nothing that exists is.
bool writeAt(int dirFd, const std::string& name, const std::vector<unsigned char>& bytes, bool replace,
             std::string& why)
{
    std::string temp;
    int fd = createTemporaryAt(dirFd, name, temp, why);
    if (fd < 0) return false;
    static const unsigned char none = 0;
    if (!fillTemporaryAt(dirFd, fd, temp, name, bytes.empty() ? &none : bytes.data(), bytes.size(), nullptr, why))
        return false;
    if (commitTemporaryAt(dirFd, temp, name, replace, why)) return true;
    unlinkat(dirFd, temp.c_str(), 0); // ours: made above
    return false;
}

// Reads the last bake's record (parseBakeRecord).
bool readRecord(BakeOutput& out)
{
    int fd = openat(out.dirFd, bakeRecordFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return true;
    struct stat st;
    std::string why;
    if (fd < 0)
        why = errno == ELOOP ? "a symbolic link" : std::strerror(errno);
    else if (fstat(fd, &st) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = "not a regular file";
    else if (uint64_t(st.st_size) > recordSizeLimit)
        why = tooLargeText(uint64_t(st.st_size), recordSizeLimit);
    std::string text;
    if (why.empty()) {
        text.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < text.size()) {
            ssize_t n = read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) why = std::strerror(errno);
            if (n <= 0) break;
            got += size_t(n);
        }
        text.resize(got);
    }
    if (fd >= 0) close(fd);
    if (!why.empty()) {
        std::fprintf(stderr, "rovoza-bake: cannot read %s: %s (it records what the last bake wrote; nothing was baked)\n",
                     shown(out, bakeRecordFileName).c_str(), why.c_str());
        return false;
    }
    parseBakeRecord(text, out.recorded);
    return true;
}

// A file the bake writes in OUTDIR that is there as something else than a regular file.
bool checkTarget(const BakeOutput& out, int dirFd, const std::string& below, const std::string& name)
{
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(st.st_mode)) return true;
    std::fprintf(stderr, "rovoza-bake: %s is %s; the bake writes only regular files of its own (nothing was baked)\n",
                 shown(out, below).c_str(), S_ISLNK(st.st_mode) ? "a symbolic link" : "not a regular file");
    return false;
}

// demo.dat or the soundtrack, when there: replaced only when the record shows the last bake wrote
// it as it is now. Anything else there (the user's own archive, one changed since, a folder left
// from before the record) is refused before the bake, so that nothing of the user's is lost.
bool checkOwnOutput(const BakeOutput& out, const std::string& name)
{
    struct stat st;
    if (fstatat(out.dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true; // checkTarget: the rest
    auto recorded = out.recorded.find(name);
    if (recorded != out.recorded.end() && fileSha256(out.dirFd, name) == recorded->second) return true;
    std::fprintf(stderr,
                 "rovoza-bake: %s is not the file the last bake wrote there (%s does not show it); move it away "
                 "to bake into %s (nothing was baked)\n",
                 shown(out, name).c_str(), bakeRecordFileName, out.dir.c_str());
    return false;
}

// The record as it stands: this bake's files over `base`.
bool writeRecord(BakeOutput& out, std::map<std::string, std::string> base)
{
    for (const auto& [below, hex] : out.written) base[below] = hex;
    std::string text;
    for (const auto& [below, hex] : base) text += hex + "  " + below + "\n";
    std::string why;
    bool ok = writeAt(out.dirFd, bakeRecordFileName, std::vector<unsigned char>(text.begin(), text.end()), true, why);
    if (!ok)
        std::fprintf(stderr, "rovoza-bake: cannot write %s: %s\n", shown(out, bakeRecordFileName).c_str(), why.c_str());
    return ok;
}

} // namespace

std::string sha256Hex(const unsigned char* data, size_t size)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    static const unsigned char none = 0;
    if (EVP_Digest(size ? data : &none, size, digest, &length, EVP_sha256(), nullptr) != 1) return {};
    return hexOf(digest, length);
}

bool openBakeOutput(const std::string& dir, BakeOutput& out)
{
    out = BakeOutput{};
    out.dir = dir;
    while (out.dir.size() > 1 && out.dir.back() == '/') out.dir.pop_back();
    // OUTDIR and the folders above it are the user's to name, links included.
    std::string path;
    for (size_t pos = 0; pos <= dir.size();) {
        size_t end = dir.find('/', pos);
        if (end == std::string::npos) end = dir.size();
        path = dir.substr(0, end);
        if (!path.empty() && mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "rovoza-bake: cannot make %s: %s\n", path.c_str(), std::strerror(errno));
            return false;
        }
        pos = end + 1;
    }
    out.dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (out.dirFd < 0) {
        std::fprintf(stderr, "rovoza-bake: cannot open %s: %s\n", dir.c_str(), std::strerror(errno));
        return false;
    }
    // The files the bake replaces, before anything is made.
    if (!checkTarget(out, out.dirFd, archiveFileName, archiveFileName) ||
        !checkTarget(out, out.dirFd, soundtrackFileName, soundtrackFileName) ||
        !checkTarget(out, out.dirFd, bakeRecordFileName, bakeRecordFileName) || !readRecord(out) ||
        !checkOwnOutput(out, archiveFileName) || !checkOwnOutput(out, soundtrackFileName)) {
        closeBakeOutput(out);
        return false;
    }
    if (mkdirat(out.dirFd, bakeMembersFolder, 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "rovoza-bake: cannot make %s: %s\n", shown(out, bakeMembersFolder).c_str(),
                     std::strerror(errno));
        closeBakeOutput(out);
        return false;
    }
    out.membersFd = openat(out.dirFd, bakeMembersFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (out.membersFd < 0) {
        struct stat st;
        int err = errno;
        bool link = fstatat(out.dirFd, bakeMembersFolder, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        if (link)
            std::fprintf(stderr,
                         "rovoza-bake: %s is a symbolic link; the bake writes members only into a folder of its own "
                         "(nothing was baked)\n",
                         shown(out, bakeMembersFolder).c_str());
        else
            std::fprintf(stderr, "rovoza-bake: cannot open %s: %s\n", shown(out, bakeMembersFolder).c_str(),
                         std::strerror(err));
        closeBakeOutput(out);
        return false;
    }
    return true;
}

bool writeBakeMembers(BakeOutput& out, const std::vector<Member>& members)
{
    const std::string prefix = std::string(bakeMembersFolder) + "/";
    std::set<std::string> names;
    for (const Member& m : members) {
        names.insert(m.name);
        const std::string below = prefix + m.name;
        const std::string fresh = sha256Hex(m.bytes.data(), m.bytes.size());
        struct stat st;
        const bool there = fstatat(out.membersFd, m.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (there && !S_ISREG(st.st_mode)) {
            std::fprintf(stderr, "rovoza-bake: kept %s: not a regular file; the baked member is in %s\n",
                         shown(out, below).c_str(), archiveFileName);
            out.kept++;
            continue;
        }
        const std::string current = there ? fileSha256(out.membersFd, m.name) : std::string();
        if (there && current == fresh) { // as baked already
            out.written.emplace_back(below, fresh);
            continue;
        }
        auto recorded = out.recorded.find(below);
        if (there && (current.empty() || recorded == out.recorded.end() || recorded->second != current)) {
            std::fprintf(stderr,
                         "rovoza-bake: kept %s: it is not the file the last bake wrote there; the baked member is "
                         "in %s (move the file away to have it here)\n",
                         shown(out, below).c_str(), archiveFileName);
            out.kept++;
            continue;
        }
        std::string why;
        if (!writeAt(out.membersFd, m.name, m.bytes, there, why)) {
            std::fprintf(stderr, "rovoza-bake: cannot write %s: %s\n", shown(out, below).c_str(), why.c_str());
            return false;
        }
        out.written.emplace_back(below, fresh);
    }
    // Files of the last bake that are no longer members: gone when unchanged.
    for (const auto& [below, hex] : out.recorded) {
        if (below.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string name = below.substr(prefix.size());
        if (names.count(name)) continue;
        struct stat st;
        if (fstatat(out.membersFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode) && fileSha256(out.membersFd, name) == hex) {
            if (unlinkat(out.membersFd, name.c_str(), 0) != 0)
                std::fprintf(stderr, "rovoza-bake: cannot remove %s, no longer baked: %s\n", shown(out, below).c_str(),
                             std::strerror(errno));
            continue;
        }
        std::fprintf(stderr, "rovoza-bake: kept %s: no longer baked, and changed since the last bake wrote it\n",
                     shown(out, below).c_str());
    }
    return true;
}

bool writeBakeFile(BakeOutput& out, const std::string& name, const std::vector<unsigned char>& bytes)
{
    std::string why;
    if (!writeAt(out.dirFd, name, bytes, true, why)) {
        std::fprintf(stderr, "rovoza-bake: cannot write %s: %s\n", shown(out, name).c_str(), why.c_str());
        return false;
    }
    out.written.emplace_back(name, sha256Hex(bytes.data(), bytes.size()));
    // Recorded at once: a bake killed before its end must find this file its own next time.
    return writeRecord(out, out.recorded);
}

bool finishBakeOutput(BakeOutput& out)
{
    // demo.dat and the soundtrack of an earlier bake stay recorded when this one did not get to
    // write them (openBakeOutput found them as recorded).
    std::map<std::string, std::string> base;
    for (const char* name : {archiveFileName, soundtrackFileName})
        if (auto it = out.recorded.find(name); it != out.recorded.end()) base.insert(*it);
    bool ok = writeRecord(out, base);
    if (out.kept)
        std::fprintf(stderr, "rovoza-bake: %d file%s in %s kept as the user left %s (see above)\n", out.kept,
                     out.kept == 1 ? "" : "s", shown(out, bakeMembersFolder).c_str(), out.kept == 1 ? "it" : "them");
    closeBakeOutput(out);
    return ok;
}

void closeBakeOutput(BakeOutput& out)
{
    if (out.membersFd >= 0) close(out.membersFd);
    if (out.dirFd >= 0) close(out.dirFd);
    out.membersFd = out.dirFd = -1;
}
