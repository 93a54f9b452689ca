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

// Reads a whole regular file of at most `limit` bytes; the size is checked before reading.
InputStatus readInput(const char* path, uint64_t limit, std::vector<unsigned char>& bytes, InputFile& in);

// Writes `size` bytes as the new contents of `path` (see the top of this file). A symbolic link
// stays a link: the file it points to is replaced. A write-protected file or a directory is
// refused, as are directories that do not let a temporary file be made beside the target.
bool writeOutput(const char* path, const unsigned char* data, size_t size, std::string& why);

// Flushes standard output; false (with the reason) when anything written to it was lost.
bool flushStdout(std::string& why);
