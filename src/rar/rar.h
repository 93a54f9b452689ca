// RAR 1.5-2.x archive library: reads archives made by RAR 1.5 to 2.x (unpack versions 15, 20
// and 26, stored or compressed, including the 2.0 multimedia mode and solid archives, optionally
// encrypted with the 1.5 or 2.0 cipher) and writes version-2.0 archives of stored members.
//
// Stand-alone: depends on nothing of the show, only on zlib for CRC-32. The library writes no
// globals; callers may set the two size limits below before use. Everything else works on the
// caller's objects only, so calls on different objects may run on any threads.
//
// Reading: rarOpenFile / rarOpenMemory parse the block headers of a whole archive held in memory
// (header CRCs checked) into a RarArchive; rarExtract produces one member's bytes, checked against
// its CRC-32. Archives of later generations (unpack version 29, RAR 5, encrypted headers) are
// refused with a reason. Any byte sequence is safe to feed in: sizes are checked against the
// archive before use, output grows only as it is decoded and never beyond rarMemberSizeLimit.
// Running out of memory is reported as TooLarge, never thrown.
//
// Writing: rarWriteArchive builds a version-2.0 archive of stored members, byte for byte the same
// for the same input (file times come from the caller). It never compresses.
//
// Units: sizes in bytes; file times as DOS date/time words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class RarStatus {
    Ok,
    OpenFailed,  // the archive file cannot be read (missing, not a regular file, read error)
    NotArchive,  // no RAR marker
    Damaged,     // broken headers: bad CRC, sizes past the end, truncated
    NoMember,    // no member of that name or index
    BadData,     // wrong password or damaged data (CRC mismatch, corrupt stream)
    NeedPassword,
    Unsupported, // a later archive generation or an unknown method
    TooLarge,    // over rarMemberSizeLimit / rarArchiveSizeLimit, or out of memory
    WriteFailed,
};

// A short English description of a status ("wrong password or damaged data").
const char* rarStatusText(RarStatus status);

// Largest member the reader will produce, in bytes (default 1 GiB). Hostile headers may claim
// any size; output memory is only taken as data is decoded, and never past this limit.
extern uint64_t rarMemberSizeLimit;
// Largest archive rarOpenFile / rarOpenMemory take into memory (default 4 GiB).
extern uint64_t rarArchiveSizeLimit;

struct RarMember {
    std::string name;   // as stored; '\' separators of DOS/Windows hosts shown as '/'; Unicode names as UTF-8
    uint64_t packSize = 0;
    uint64_t unpSize = 0;
    uint64_t dataOffset = 0; // offset of the packed data in RarArchive::bytes
    uint32_t crc = 0;        // CRC-32 of the unpacked bytes
    uint32_t dosTime = 0;
    uint32_t attributes = 0;
    uint16_t flags = 0;      // the file header's flags
    uint8_t hostOs = 0;
    uint8_t unpVer = 0;      // 15, 20, 26, 29 ...
    uint8_t method = 0;      // 0x30 stored .. 0x35 best
    bool encrypted = false;
    bool directory = false;
    bool solid = false;      // continues the decoder state of the member before it
    bool split = false;      // continued from or into another volume (not supported)
};

struct RarArchive {
    std::vector<unsigned char> bytes; // the whole archive
    uint16_t mainFlags = 0;
    std::vector<RarMember> members;
    std::string comment;              // the archive comment (old style), unpacked, empty when none
    std::string reason;               // after a failure: what exactly was wrong
};

// Parses an archive. On failure archive.reason says why. Only regular files are read (a FIFO
// or device is refused without blocking), in one piece of the size the file has, and only when
// that is within rarArchiveSizeLimit; running out of memory gives TooLarge.
RarStatus rarOpenFile(RarArchive& archive, const char* path);
// The same for a file the caller has opened (read from offset 0, not closed); path is only
// used in archive.reason.
RarStatus rarOpenDescriptor(RarArchive& archive, int fd, const char* path);
RarStatus rarOpenMemory(RarArchive& archive, const unsigned char* data, size_t size);

// Index of the member with exactly this name (names compared as stored, '/' for separators), or -1.
int rarFindMember(const RarArchive& archive, const char* name);

// Produces the bytes of member `index`, CRC checked. For a solid member the members before it
// in the same solid run are decoded too (their bytes are discarded). password may be null or
// empty for unencrypted members. On failure `out` is empty and archive.reason is not touched;
// `reason` (if given) receives the detail.
RarStatus rarExtract(const RarArchive& archive, size_t index, const char* password,
                     std::vector<unsigned char>& out, std::string* reason = nullptr);

// Decodes every file member in order (linear also for solid archives) and hands each one's
// bytes to `visit`, which returns false to stop. Failed members are passed with their status.
using RarVisitor = std::function<bool(size_t index, RarStatus status, const std::vector<unsigned char>& bytes)>;
void rarExtractAll(const RarArchive& archive, const char* password, const RarVisitor& visit);

// ---- Writer ----

struct RarWriteMember {
    std::string name;              // stored as given (8-bit); plain names recommended
    const unsigned char* data = nullptr;
    size_t size = 0;
    uint32_t dosTime = 0;          // DOS date/time word (rarDosTime)
    uint32_t attributes = 0x20;    // DOS attributes: 0x20 = archive
};

// DOS date/time word of a calendar time (year 1980..2107, month 1..12, ...).
uint32_t rarDosTime(int year, int month, int day, int hour, int minute, int second);

// Appends a complete archive to `out`: marker, main header, one stored file header + data per
// member, end block. With a non-empty password every member is encrypted with the 2.0 cipher.
// Fails (returns false, out unchanged) for names that are empty or longer than 1000 bytes, or
// members of 4 GiB or more.
bool rarWriteArchive(std::vector<unsigned char>& out, const std::vector<RarWriteMember>& members,
                     const char* password);
