// Inputs read only as regular files and outputs replaced through a temporary file: see file_io.h.
#include "file_io.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
        in.why = std::to_string(in.size) + " bytes, more than the limit of " + std::to_string(limit);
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
    // Write-protected means keep: the rename below would otherwise replace it.
    if (exists && access(target.c_str(), W_OK) != 0) {
        why = errnoText(errno);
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
    // The new file gets the old one's permissions (and, where allowed, its owner), or those a
    // newly created file would get.
    bool ok = fchmod(fd, exists ? (st.st_mode & 0777) : (0666 & ~currentUmask())) == 0;
    if (ok && exists && (st.st_uid != geteuid() || st.st_gid != getegid()))
        (void)!fchown(fd, st.st_uid, st.st_gid); // best effort: only root may give files away
    ok = ok && writeAll(fd, data, size) && fsync(fd) == 0;
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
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

bool flushStdout(std::string& why)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    why = errno ? errnoText(errno) : "write error";
    return false;
}
