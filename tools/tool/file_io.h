// How rovoza-tool reads its inputs and writes its outputs, so that no command ever loses or
// half-writes a file of the user's.
//
// Inputs are read only when they are regular files: a directory, device or FIFO is refused
// before anything is read (a FIFO is opened without blocking), and sizes are checked before any
// memory is taken. Outputs that are regular files (or do not exist yet) are written to a
// temporary file beside the target and renamed over it once every byte is on disk; on any
// failure the temporary file is removed and the target stays as it was. Outputs that exist and
// are not regular files (a FIFO, /dev/null, a terminal) are written straight to, never created,
// truncated or removed. Failure texts carry the system's reason (strerror).
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

enum class InputStatus {
    Ok,
    OpenFailed, // missing, no permission, ...: `why` holds the system's reason
    NotRegular, // a directory, device, FIFO or socket
    TooLarge,   // larger than the caller's limit
    ReadFailed, // a read error, or the file changed size while it was read
};

struct InputFile {
    std::FILE* file = nullptr; // open for reading while status is Ok
    uint64_t size = 0;         // size when opened
    std::time_t mtime = 0;     // modification time
    std::string why;           // after a failure: the reason, for the user
    int error = 0;             // after OpenFailed or ReadFailed: the errno value, 0 if none
};

// Opens a regular file for reading. On failure nothing stays open.
InputStatus openInput(const char* path, InputFile& in);
void closeInput(InputFile& in);

// "too large (SIZE bytes, at most LIMIT)", the limit in MiB when it is a whole number of them, as
// the show words it.
std::string tooLargeText(uint64_t size, uint64_t limit);

// Reads a whole regular file of at most `limit` bytes; the size is checked before reading.
InputStatus readInput(const char* path, uint64_t limit, std::vector<unsigned char>& bytes, InputFile& in);

// Writes `size` bytes as the new contents of `path` (see the top of this file). A symbolic link
// stays a link: the file it points to is replaced. A write-protected file or a directory is
// refused, as are directories that do not let a temporary file be made beside the target.
bool writeOutput(const char* path, const unsigned char* data, size_t size, std::string& why);

// ---- Files below a folder held open (rovoza-tool unpack) ----
// Paths below the folder are '/'-separated with no empty, "." or ".." components. They are walked
// one component at a time from the folder's descriptor and never through a symbolic link, so
// nothing lands outside the folder whatever its contents.

enum class PathKind { Missing, File, Folder, Link, Other }; // Other: a device, FIFO or socket

// Looks at `path` below the folder `rootFd` without changing anything. `stop` is where the walk
// ended: the whole path, or its first component that is missing or not a folder (a link counts
// as not a folder); `kind` is what is there. False, with the reason, when it cannot be looked at.
bool inspectBelow(int rootFd, const std::string& path, PathKind& kind, std::string& stop, std::string& why);

// Opens the folder `part` (one name) in the folder `dirFd`, with `create` making it first when
// it is missing (mode 0755 less the umask) and calling `made` once it was made. A symbolic link
// in its place is refused, never gone through. Returns the descriptor, or -1 with the reason,
// which names `path` (where `part` is, as the user knows it).
int openFolderStep(int dirFd, const std::string& part, const std::string& path, bool create,
                   const std::function<void()>& made, std::string& why);

// Opens the folder `path` ("" for the folder itself) below `rootFd`. With `made`, missing
// folders are created (mode 0755 less the umask) and their paths appended to `made`. Returns
// the descriptor, or -1 with the reason (naming the component that failed).
int openFolderBelow(int rootFd, const std::string& path, std::vector<std::string>* made, std::string& why);

// Creates a new, empty temporary file ".NAME.XXXXXX" beside `name` in the folder `dirFd`, open
// for writing; `temp` receives its name. Returns the descriptor, or -1 with the reason.
int createTemporaryAt(int dirFd, const std::string& name, std::string& temp, std::string& why);

// Fills that temporary file and closes `fd`: every byte on disk, the permissions of the regular
// file `name` it is to replace (or those of a new file) and, when given, the modification time.
// On failure the temporary file is removed.
bool fillTemporaryAt(int dirFd, int fd, const std::string& temp, const std::string& name, const unsigned char* data,
                     size_t size, const std::time_t* mtime, std::string& why);

// Renames the temporary file to `name` in the same folder. With `replace` a regular file of that
// name is replaced, and nothing else is; without, nothing that exists is replaced, even if it
// appeared since it was last looked at. On failure the temporary file is still there.
bool commitTemporaryAt(int dirFd, const std::string& temp, const std::string& name, bool replace, std::string& why);

// Writes text to standard output and flushes it; false with the reason when any of it was lost.
bool writeStdout(const std::string& text, std::string& why);
bool writeStdout(const unsigned char* data, size_t size, std::string& why);
// Flushes standard output; false (with the reason) when anything written to it was lost.
bool flushStdout(std::string& why);
