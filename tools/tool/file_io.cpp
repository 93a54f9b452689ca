// Inputs read only as regular files and outputs replaced through a temporary file: see file_io.h.
#include "file_io.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

static std::string errnoText(int err) { return std::strerror(err); }

InputStatus openInput(const char* path, InputFile& in)
{
    in = InputFile{};
    // Without O_NONBLOCK, opening a FIFO would wait for a writer; it is refused below anyway.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        in.error = errno;
        in.why = errnoText(errno);
        return InputStatus::OpenFailed;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        in.error = errno;
        in.why = errnoText(errno);
        close(fd);
        return InputStatus::OpenFailed;
    }
    if (!S_ISREG(st.st_mode)) {
        in.why = S_ISDIR(st.st_mode) ? errnoText(EISDIR) : "not a regular file";
        close(fd);
        return InputStatus::NotRegular;
    }
    in.file = fdopen(fd, "rb");
    if (!in.file) {
        in.error = errno;
        in.why = errnoText(errno);
        close(fd);
        return InputStatus::OpenFailed;
    }
    in.size = uint64_t(st.st_size);
    in.mtime = st.st_mtime;
    return InputStatus::Ok;
}

std::string tooLargeText(uint64_t size, uint64_t limit)
{
    const bool mebibytes = limit >= (uint64_t(1) << 20) && limit % (uint64_t(1) << 20) == 0;
    return "too large (" + std::to_string(size) + " bytes, at most " +
           (mebibytes ? std::to_string(limit >> 20) + " MiB)" : std::to_string(limit) + " bytes)");
}

void closeInput(InputFile& in)
{
    if (in.file) std::fclose(in.file);
    in.file = nullptr;
}

InputStatus readInput(const char* path, uint64_t limit, std::vector<unsigned char>& bytes, InputFile& in)
{
    bytes.clear();
    InputStatus status = openInput(path, in);
    if (status != InputStatus::Ok) return status;
    if (in.size > limit || in.size > SIZE_MAX) {
        in.why = tooLargeText(in.size, limit);
        closeInput(in);
        return InputStatus::TooLarge;
    }
    bytes.resize(size_t(in.size));
    errno = 0;
    size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), in.file);
    // Exactly the size seen when opening: a file that shrinks or grows meanwhile is not taken
    // half old, half new.
    bool ok = got == bytes.size() && std::fgetc(in.file) == EOF && !std::ferror(in.file);
    if (!ok) {
        in.error = std::ferror(in.file) ? errno : 0;
        in.why = in.error ? errnoText(in.error) : "the file changed while it was read";
        bytes.clear();
        closeInput(in);
        return InputStatus::ReadFailed;
    }
    closeInput(in);
    return InputStatus::Ok;
}

static bool writeAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// A FIFO, device or terminal: written as it is, never created, truncated or removed.
static bool writeInPlace(const char* path, const unsigned char* data, size_t size, std::string& why)
{
    int fd = open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = errnoText(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
        why = "it was replaced while being opened";
        close(fd);
        return false;
    }
    bool ok = writeAll(fd, data, size);
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) why = errnoText(err);
    return ok;
}

static mode_t currentUmask()
{
    mode_t mask = umask(0); // the only way to read it; single-threaded here
    umask(mask);
    return mask;
}

// Fills a new temporary file and closes it: the old file's permissions (and, where allowed, its
// owner) when `old` is given, otherwise those a newly created file would get; the modification
// time `mtime` when given. Every byte is on disk when it returns true; errno holds the reason
// when it returns false.
static bool fillTemporary(int fd, const unsigned char* data, size_t size, const struct stat* old,
                          const std::time_t* mtime)
{
    bool ok = fchmod(fd, old ? (old->st_mode & 0777) : (0666 & ~currentUmask())) == 0;
    if (ok && old && (old->st_uid != geteuid() || old->st_gid != getegid()))
        (void)!fchown(fd, old->st_uid, old->st_gid); // best effort: only root may give files away
    ok = ok && writeAll(fd, data, size);
    if (ok && mtime) {
        struct timespec times[2] = {{0, UTIME_OMIT}, {*mtime, 0}};
        ok = futimens(fd, times) == 0;
    }
    ok = ok && fsync(fd) == 0;
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    errno = err;
    return ok;
}

bool writeOutput(const char* path, const unsigned char* data, size_t size, std::string& why)
{
    struct stat st;
    bool exists = stat(path, &st) == 0;
    if (!exists && errno != ENOENT) {
        why = errnoText(errno);
        return false;
    }
    if (exists && S_ISDIR(st.st_mode)) {
        why = errnoText(EISDIR);
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) return writeInPlace(path, data, size, why);

    // A link stays a link: the file it points to is the one replaced.
    std::string target = path;
    struct stat lst;
    if (lstat(path, &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char* resolved = realpath(path, nullptr);
        if (!resolved) {
            why = "a symbolic link to a missing file";
            return false;
        }
        target = resolved;
        std::free(resolved);
    }
    // Write-protected means keep: the rename below would otherwise replace it. The mode bits
    // count too, as access lets root write anything.
    if (exists && access(target.c_str(), W_OK) != 0) {
        why = errnoText(errno);
        return false;
    }
    if (exists && (st.st_mode & 0222) == 0) {
        why = "write-protected (mode " + std::to_string((st.st_mode >> 6) & 7) + std::to_string((st.st_mode >> 3) & 7) +
              std::to_string(st.st_mode & 7) + ")";
        return false;
    }

    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = dir + (dir == "." ? "/." : ".") + base.substr(0, 200) + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = "cannot create a temporary file beside it: " + errnoText(errno);
        return false;
    }
    bool ok = fillTemporary(fd, data, size, exists ? &st : nullptr, nullptr);
    int err = errno;
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(temp.c_str()); // ours: made by mkostemp above
        why = errnoText(err);
    }
    return ok;
}

bool writeStdout(const std::string& text, std::string& why)
{
    return writeStdout(reinterpret_cast<const unsigned char*>(text.data()), text.size(), why);
}

bool writeStdout(const unsigned char* data, size_t size, std::string& why)
{
    // The reason is taken where the write fails: once the stream has flushed part of the text,
    // a later fflush only reports that an error happened.
    errno = 0;
    if (size && std::fwrite(data, 1, size, stdout) != size) {
        why = errno ? errnoText(errno) : "write error";
        return false;
    }
    return flushStdout(why);
}

bool flushStdout(std::string& why)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    why = errno ? errnoText(errno) : "write error";
    return false;
}

// ---- Files below a folder held open ----

// The next component of `path` from `pos` on (up to the next '/' or the end).
static std::string componentAt(const std::string& path, size_t pos, size_t& end)
{
    end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    return path.substr(pos, end - pos);
}

bool inspectBelow(int rootFd, const std::string& path, PathKind& kind, std::string& stop, std::string& why)
{
    int dirFd = rootFd;
    bool ok = true;
    for (size_t pos = 0;;) {
        size_t end;
        std::string part = componentAt(path, pos, end);
        stop = path.substr(0, end);
        struct stat st;
        if (fstatat(dirFd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                kind = PathKind::Missing;
            } else {
                why = errnoText(errno);
                ok = false;
            }
            break;
        }
        kind = S_ISREG(st.st_mode)   ? PathKind::File
               : S_ISDIR(st.st_mode) ? PathKind::Folder
               : S_ISLNK(st.st_mode) ? PathKind::Link
                                     : PathKind::Other;
        if (end == path.size() || kind != PathKind::Folder) break;
        int next = openat(dirFd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            why = errnoText(errno);
            ok = false;
            break;
        }
        if (dirFd != rootFd) close(dirFd);
        dirFd = next;
        pos = end + 1;
    }
    if (dirFd != rootFd) close(dirFd);
    return ok;
}

int openFolderStep(int dirFd, const std::string& part, const std::string& path, bool create,
                   const std::function<void()>& made, std::string& why)
{
    if (create && mkdirat(dirFd, part.c_str(), 0755) == 0) {
        made();
    } else if (create && errno != EEXIST) {
        why = path + ": " + errnoText(errno);
        return -1;
    }
    // O_NOFOLLOW: a symbolic link in place of a folder is refused (ENOTDIR), never gone through.
    const int fd = openat(dirFd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        struct stat st;
        const bool link = fstatat(dirFd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        why = path + ": " + (link ? std::string("a symbolic link") : errnoText(err));
    }
    return fd;
}

int openFolderBelow(int rootFd, const std::string& path, std::vector<std::string>* made, std::string& why)
{
    int dirFd = dup(rootFd);
    if (dirFd < 0) {
        why = errnoText(errno);
        return -1;
    }
    for (size_t pos = 0; pos < path.size();) {
        size_t end;
        const std::string part = componentAt(path, pos, end);
        const std::string shown = path.substr(0, end);
        const int next = openFolderStep(dirFd, part, shown, made != nullptr, [&] { made->push_back(shown); }, why);
        if (next < 0) {
            close(dirFd);
            return -1;
        }
        close(dirFd);
        dirFd = next;
        pos = end + 1;
    }
    return dirFd;
}

int createTemporaryAt(int dirFd, const std::string& name, std::string& temp, std::string& why)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; attempt++) {
        unsigned char noise[6];
        if (getrandom(noise, sizeof noise, 0) != ssize_t(sizeof noise)) {
            for (unsigned char& b : noise) b = (unsigned char)(std::rand() >> 7);
        }
        temp = "." + name.substr(0, 200) + ".";
        for (unsigned char b : noise) temp += letters[b % 62];
        int fd = openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    why = "cannot create a temporary file beside it: " + errnoText(errno);
    temp.clear();
    return -1;
}

bool fillTemporaryAt(int dirFd, int fd, const std::string& temp, const std::string& name, const unsigned char* data,
                     size_t size, const std::time_t* mtime, std::string& why)
{
    // A regular file it is to replace lends its permissions and owner.
    struct stat old;
    bool replacing = fstatat(dirFd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    if (fillTemporary(fd, data, size, replacing ? &old : nullptr, mtime)) return true;
    why = errnoText(errno);
    unlinkat(dirFd, temp.c_str(), 0); // ours: made by createTemporaryAt
    return false;
}

bool commitTemporaryAt(int dirFd, const std::string& temp, const std::string& name, bool replace, std::string& why)
{
    if (replace) {
        // Only a regular file is replaced; rename would also take the place of a link or a
        // device, and of an empty folder when the temporary file were one.
        struct stat st;
        if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
            why = S_ISDIR(st.st_mode) ? errnoText(EISDIR) : "not a regular file";
            return false;
        }
        if (renameat(dirFd, temp.c_str(), dirFd, name.c_str()) == 0) return true;
        why = errnoText(errno);
        return false;
    }
    // Never over anything that is there, even if it appeared since it was last looked at.
    if (renameat2(dirFd, temp.c_str(), dirFd, name.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) {
        why = errnoText(errno);
        return false;
    }
    // File systems without RENAME_NOREPLACE: a hard link fails just as well when the name is taken.
    if (linkat(dirFd, temp.c_str(), dirFd, name.c_str(), 0) == 0) {
        unlinkat(dirFd, temp.c_str(), 0);
        return true;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) {
        why = errnoText(errno);
        return false;
    }
    // Neither (FAT and the like): look, then rename.
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        why = errnoText(EEXIST);
        return false;
    }
    if (renameat(dirFd, temp.c_str(), dirFd, name.c_str()) == 0) return true;
    why = errnoText(errno);
    return false;
}
