// Reading side of the RAR library: marker search, block header walk with CRC checks, file
// header fields, Unicode names, the old-style archive comment, and member extraction with
// decryption, decoding and the CRC-32 check of the produced bytes.
#include "rar/rar.h"
#include "rar/rar_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

using namespace rarimpl;

// Opening and extracting are two separate phases joined by RarArchive. The open functions fill
// `bytes` with the whole archive, and parseArchive walks its block chain once, noting for each
// member where its packed data starts. Extraction indexes `bytes` with those offsets and does not
// check them again, so `bytes` and `members` must stay as parsed. Both extraction functions end in
// decodeMember, which picks copy or decoder, decrypts and compares the CRC; an Unpack object
// carries decoder state between solid members, so these must be decoded in archive order.
uint64_t rarMemberSizeLimit = uint64_t(1) << 30;
uint64_t rarArchiveSizeLimit = uint64_t(4) << 30;

// Returns string literals, which the caller must not free.
const char* rarStatusText(RarStatus status)
{
    switch (status) {
    case RarStatus::Ok: return "ok";
    case RarStatus::OpenFailed: return "cannot open the archive";
    case RarStatus::NotArchive: return "not a RAR archive";
    case RarStatus::Damaged: return "damaged archive";
    case RarStatus::NoMember: return "no such member";
    case RarStatus::BadData: return "wrong password or damaged data";
    case RarStatus::NeedPassword: return "member is encrypted and no password was given";
    case RarStatus::Unsupported: return "unsupported version";
    case RarStatus::TooLarge: return "too large";
    case RarStatus::WriteFailed: return "cannot write";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new status is left without a text.
    return "unknown error";
}

// ---- Little helpers over the archive bytes ----

static uint16_t get16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, because p[3] << 24 as a plain int could run into the sign
// bit. Bytes 78 56 34 12 give 0x12345678. Reading byte by byte also means p needs no alignment.
static uint32_t get32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Compares the low 16 bits of the CRC-32 with the block's first two bytes, which are left out of
// the sum. coveredEnd counts from the block start and must be at least 2, or the length wraps
// around; callers pass 7 or more.
static bool headerCrcMatches(const unsigned char* block, size_t coveredEnd)
{
    return (crc32Of(block + 2, coveredEnd - 2) & 0xFFFF) == get16(block);
}

// Picks the shortest form for the code point. U+00E9 takes the second branch: 0xC0 | 3 and 0x80 |
// 0x29, so the bytes C3 A9.
static void appendUtf8(std::string& s, uint32_t c)
{
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
}

// Name field with flag 0x200: UTF-8 when it holds no NUL, otherwise "8-bit name, NUL, packed
// UTF-16" where the packed part refers back to the 8-bit bytes.
static std::string decodeUnicodeName(const unsigned char* p, size_t n)
{
    const unsigned char* nul = static_cast<const unsigned char*>(std::memchr(p, 0, n));
    if (!nul) return std::string(reinterpret_cast<const char*>(p), n);
    size_t plainLen = size_t(nul - p);
    const unsigned char* enc = nul + 1;
    size_t encLen = n - plainLen - 1, e = 0;
    std::vector<uint32_t> units;
    // Bounds the result by the length of the field. The loop tests this between operations, and
    // the run operations stop at plainLen, which is smaller than n.
    const size_t maxUnits = n;
    if (encLen == 0) return std::string(reinterpret_cast<const char*>(p), plainLen);
    // One high byte serves the whole name and is used by operations 1 and 3. With high = 0x04,
    // operation 1 turns byte 0x10 into unit 0x0410.
    uint32_t high = enc[e++];
    unsigned flags = 0, flagBits = 0;
    while (e < encLen && units.size() < maxUnits) {
        // A flag byte holds four 2-bit operations, highest bits first: 0x1B (00 01 10 11) means
        // operations 0, 1, 2, 3. The next flag byte is fetched only when these are used up, so
        // flag bytes and operands are interleaved.
        if (flagBits == 0) {
            flags = enc[e++];
            flagBits = 8;
        }
        unsigned op = (flags >> 6) & 3;
        flags <<= 2;
        flagBits -= 2;
        if (op == 0) {
            if (e >= encLen) break;
            units.push_back(enc[e++]);
        } else if (op == 1) {
            if (e >= encLen) break;
            units.push_back(enc[e++] + (high << 8));
        } else if (op == 2) {
            if (e + 1 >= encLen) break;
            // A full 16-bit unit, low byte first, for characters outside the shared high byte.
            units.push_back(enc[e] | (uint32_t(enc[e + 1]) << 8));
            e += 2;
        } else {
            if (e >= encLen) break;
            // Operation 3 is a run taken from the 8-bit name at the same index as the output, so
            // units.size() serves as both positions and the run must stop at plainLen. The length
            // is stored minus 2: 0x03 copies 5 bytes unchanged, while 0x83 also makes 5 units but
            // adds k to each byte, modulo 256, and then the high byte.
            unsigned c = enc[e++];
            if (c & 0x80) {
                if (e >= encLen) break;
                unsigned k = enc[e++];
                for (unsigned i = 0; i < (c & 0x7F) + 2 && units.size() < plainLen; i++)
                    units.push_back(((p[units.size()] + k) & 0xFF) + (high << 8));
            } else {
                for (unsigned i = 0; i < c + 2 && units.size() < plainLen; i++)
                    units.push_back(p[units.size()]);
            }
        }
    }
    std::string s;
    for (size_t i = 0; i < units.size(); i++) {
        uint32_t c = units[i] & 0xFFFF;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && (units[i + 1] & 0xFC00) == 0xDC00) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The extra i++ skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + ((units[i + 1] & 0xFFFF) - 0xDC00);
            i++;
        }
        appendUtf8(s, c);
    }
    return s;
}

// Unpacks an old-style comment block (type 0x75) of `size` bytes at `block`. Empty on failure.
static std::string readOldComment(const unsigned char* block, size_t size)
{
    if (size < 13 || block[2] != 0x75) return {};
    size_t headSize = get16(block + 5);
    if (headSize < 13 || headSize > size) return {};
    // This CRC stops after the 13 header bytes. The text behind them has its own 16-bit CRC, which
    // is compared once it is unpacked.
    if (!headerCrcMatches(block, 13)) return {};
    uint32_t unpSize = get16(block + 7);
    uint8_t ver = block[9], method = block[10];
    uint16_t commentCrc = get16(block + 11);
    const unsigned char* data = block + 13;
    size_t packSize = headSize - 13;
    std::vector<unsigned char> out;
    if (method == 0x30) {
        if (unpSize > packSize) return {};
        out.assign(data, data + unpSize);
    } else if (method <= 0x35 && (ver == 15 || ver == 20 || ver == 26)) {
        std::vector<unsigned char> packed(data, data + packSize);
        // BitInput loads four bytes at a time and may start at packSize itself, so there must be
        // zeros behind the data.
        packed.resize(packSize + 8, 0);
        BitInput in{packed.data(), packSize, 0};
        // A fresh state on the heap: Unpack holds several Huffman tables and is large for a stack,
        // and a comment must not share state with the members.
        auto u = std::make_unique<Unpack>();
        bool ok = ver == 15 ? unpack15(*u, in, unpSize, false, out)
                            : unpack20(*u, in, unpSize, false, false, out);
        if (!ok) return {};
    } else {
        return {};
    }
    if ((crc32Of(out.data(), out.size()) & 0xFFFF) != commentCrc) return {};
    return std::string(out.begin(), out.end());
}

// Length of the extended-time field at p (at most `avail` bytes), or 0 when it does not fit.
static size_t extTimeLength(const unsigned char* p, size_t avail)
{
    // The flag word has one nibble for each of four times, the first in the top bits. Bit 8 marks
    // a time as present and the low two bits count its extra bytes; times after the first also
    // bring a 4-byte DOS time. For 0x9A00 that is 2 + 1 + (4 + 2) = 9. A valid field has at least
    // 2 bytes, so 0 is free to mean failure.
    if (avail < 2) return 0;
    unsigned flags = get16(p);
    size_t len = 2;
    for (int t = 0; t < 4; t++) {
        unsigned nib = (flags >> ((3 - t) * 4)) & 15;
        if (!(nib & 8)) continue;
        if (t != 0) len += 4;
        len += nib & 3;
    }
    return len <= avail ? len : 0;
}

// Returns false so that parseFileHeader can set the reason and leave in one statement;
// parseArchive turns that into Damaged.
static bool fail(RarArchive& a, const std::string& why)
{
    a.reason = why;
    return false;
}

// Parses one file header (type 0x74) at `block`; headSize is checked to lie in the archive.
// `earlierFile` says whether a file (not a directory) came before; it is updated here, so the
// walk stays linear however many headers the archive holds.
static bool parseFileHeader(RarArchive& a, const unsigned char* block, size_t headSize, size_t blockPos,
                            uint64_t& next, bool& earlierFile)
{
    const size_t size = a.bytes.size();
    uint16_t flags = get16(block + 3);
    // The fixed fields below reach up to byte 32, so this test has to come before they are read.
    if (headSize < 32) return fail(a, "file header too short");
    RarMember m;
    m.flags = flags;
    m.packSize = get32(block + 7);
    m.unpSize = get32(block + 11);
    m.hostOs = block[15];
    m.crc = get32(block + 16);
    m.dosTime = get32(block + 20);
    m.unpVer = block[24];
    m.method = block[25];
    size_t nameSize = get16(block + 26);
    m.attributes = get32(block + 28);
    size_t p = 32;
    // The high halves of both sizes sit between the fixed fields and the name, which moves the
    // name from offset 32 to 40. A high half of 1 with a low half of 0 means 4 GiB.
    if (flags & 0x100) {
        if (headSize < 40) return fail(a, "file header too short for 64-bit sizes");
        m.packSize |= uint64_t(get32(block + 32)) << 32;
        m.unpSize |= uint64_t(get32(block + 36)) << 32;
        p = 40;
    }
    if (p + nameSize > headSize) return fail(a, "file name runs past its header");
    const unsigned char* name = block + p;
    p += nameSize;
    // The salt is not kept. It is stepped over because p must end up behind all optional fields:
    // there the CRC coverage ends when a comment is embedded.
    if (flags & 0x400) {
        if (p + 8 > headSize) return fail(a, "salt runs past its header");
        p += 8;
    }
    if (flags & 0x1000) {
        size_t n = extTimeLength(block + p, headSize - p);
        if (!n) return fail(a, "extended time runs past its header");
        p += n;
    }
    // The header CRC covers everything but an embedded file comment.
    bool crcOk = headerCrcMatches(block, headSize) || ((flags & 0x08) && headerCrcMatches(block, p));
    // The CRC can only be tested after the optional fields are measured, since p may be the end of
    // the covered part. Nothing is added to a.members before this passes.
    if (!crcOk) return fail(a, "file header CRC mismatch");

    m.name = (flags & 0x200) ? decodeUnicodeName(name, nameSize)
                             : std::string(reinterpret_cast<const char*>(name), nameSize);
    // Names from host 3 keep their backslashes. For the others this makes '/' the separator that
    // rarFindMember has to be given.
    if (m.hostOs != 3) std::replace(m.name.begin(), m.name.end(), '\\', '/');
    m.encrypted = flags & 0x04;
    m.split = flags & 0x03;
    // All three bits of 0xE0 set mark a directory. Versions below 20 may mark it through DOS
    // attribute 0x10 instead.
    m.directory = (flags & 0xE0) == 0xE0 || (m.unpVer < 20 && (m.attributes & 0x10));
    m.dataOffset = blockPos + headSize;
    // parseArchive has made sure that headSize fits, so the subtraction cannot wrap. Adding
    // packSize to the offset could, because a 64-bit header may claim nearly 2^64 bytes.
    if (m.packSize > size - m.dataOffset) return fail(a, "member data runs past the end of the archive");
    // Version 1.5 headers carry no solid flag of their own: in a solid archive every file after
    // the first continues the one before.
    if (m.unpVer >= 20) m.solid = flags & 0x10;
    else m.solid = (a.mainFlags & 0x08) && earlierFile && !m.directory;
    // Must follow the solid test above, which asks about earlier files only; otherwise the first
    // file of a version 1.5 solid archive would count as solid.
    earlierFile |= !m.directory;
    next = m.dataOffset + m.packSize;
    a.members.push_back(std::move(m));
    return true;
}

// Makes one forward pass over the blocks. Members found before an error stay in a.members, so the
// returned status decides whether the list is complete.
static RarStatus parseArchive(RarArchive& a)
{
    const unsigned char* d = a.bytes.data();
    const size_t size = a.bytes.size();
    static const unsigned char marker[6] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07};
    static const unsigned char oldMarker[4] = {0x52, 0x45, 0x7E, 0x5E};
    if (size >= 4 && !std::memcmp(d, oldMarker, 4)) {
        a.reason = "RAR 1.4 archive (older format, not supported)";
        return RarStatus::Unsupported;
    }
    // Self-extracting archives carry a program first; the marker lies within the first 4 MiB.
    size_t scan = std::min<size_t>(size, 0x400000);
    size_t pos = size;
    // Seven bytes are required although the marker compares six, because the byte after it is read
    // below to tell the formats apart. It also keeps a found pos below size, so pos == size can
    // mean not found.
    for (size_t i = 0; i < scan && i + 7 <= size; i++) {
        if (d[i] == 0x52 && !std::memcmp(d + i, marker, 6)) {
            pos = i;
            break;
        }
    }
    if (pos == size) {
        a.reason = "no RAR marker";
        return RarStatus::NotArchive;
    }
    if (d[pos + 6] == 0x01) {
        a.reason = "RAR 5 archive (not supported)";
        return RarStatus::Unsupported;
    }
    if (d[pos + 6] != 0x00) {
        a.reason = "archive of a later RAR format (not supported)";
        return RarStatus::Unsupported;
    }
    pos += 7;
    bool sawMain = false, earlierFile = false;
    // An end block is not required: the walk also succeeds when the last block ends exactly at the
    // end of the archive.
    while (pos < size) {
        if (size - pos < 7) {
            a.reason = "truncated block header";
            return RarStatus::Damaged;
        }
        const unsigned char* block = d + pos;
        uint8_t type = block[2];
        uint16_t flags = get16(block + 3);
        size_t headSize = get16(block + 5);
        // The walk advances by at least headSize, so this minimum guarantees progress. A size of 0
        // would otherwise keep pos on the same block forever.
        if (headSize < 7) {
            a.reason = "block header size below 7";
            return RarStatus::Damaged;
        }
        if (headSize > size - pos) {
            a.reason = "truncated block header";
            return RarStatus::Damaged;
        }
        if (!sawMain && type != 0x73) {
            a.reason = "main header missing";
            return RarStatus::Damaged;
        }
        uint64_t next = uint64_t(pos) + headSize;
        if (type == 0x73) {
            if (sawMain) {
                a.reason = "second main header";
                return RarStatus::Damaged;
            }
            // Only 13 bytes are covered, because an old-style comment may be embedded behind them
            // and is counted in headSize.
            if (headSize < 13 || !headerCrcMatches(block, 13)) {
                a.reason = "main header CRC mismatch";
                return RarStatus::Damaged;
            }
            sawMain = true;
            a.mainFlags = flags;
            // Stops here because the blocks that follow could not be parsed as plain headers.
            if (flags & 0x80) {
                a.reason = "encrypted headers (RAR 2.9 or later, not supported)";
                return RarStatus::Unsupported;
            }
            // A comment that cannot be unpacked leaves the string empty and does not fail the
            // archive.
            if (flags & 0x02) a.comment = readOldComment(block + 13, headSize - 13);
        } else if (type == 0x74) {
            // `next` goes in by reference, so that the packed data is skipped along with the
            // header.
            if (!parseFileHeader(a, block, headSize, pos, next, earlierFile)) return RarStatus::Damaged;
        } else if (type == 0x7B) {
            if (!headerCrcMatches(block, headSize)) {
                a.reason = "end block CRC mismatch";
                return RarStatus::Damaged;
            }
            // Whatever follows the end block is ignored.
            break;
        } else {
            // Blocks this reader does not use: checked where their CRC is reliable, then skipped.
            uint64_t add = 0;
            // Flag 0x8000 announces data behind the header, with its size at offset 7. The three
            // listed types are taken to have that field even without the flag.
            bool sized = (flags & 0x8000) || type == 0x77 || type == 0x78 || type == 0x7A;
            if (sized) {
                if (headSize < 11) {
                    a.reason = "block header too short for its data size";
                    return RarStatus::Damaged;
                }
                add = get32(block + 7);
                if (type == 0x7A && (flags & 0x100) && headSize >= 36) add |= uint64_t(get32(block + 32)) << 32;
            }
            bool unreliable = type == 0x76 || type == 0x79 || (type == 0x77 && headSize >= 13 && get16(block + 11) == 0x101);
            // A comment block's CRC ends before its text, like the embedded ones.
            size_t covered = type == 0x75 ? std::min<size_t>(headSize, 13) : headSize;
            if (!unreliable && !headerCrcMatches(block, covered)) {
                a.reason = "block header CRC mismatch";
                return RarStatus::Damaged;
            }
            // `next` is at most `size` here, so the subtraction cannot wrap; next + add could for
            // a 64-bit size.
            if (add > size - next) {
                a.reason = "block data runs past the end of the archive";
                return RarStatus::Damaged;
            }
            next += add;
        }
        pos = size_t(next);
    }
    // Reached when nothing follows the marker and the loop never ran.
    if (!sawMain) {
        a.reason = "main header missing";
        return RarStatus::Damaged;
    }
    return RarStatus::Ok;
}

// `data` is copied, so the caller may free it afterwards. It must not point into archive.bytes,
// which the reset on the first line releases. It may be null when size is 0; the result is then
// NotArchive.
RarStatus rarOpenMemory(RarArchive& archive, const unsigned char* data, size_t size)
{
    archive = RarArchive{};
    if (size > rarArchiveSizeLimit) {
        archive.reason = "archive of " + std::to_string(size) + " bytes is over the size limit";
        return RarStatus::TooLarge;
    }
    try {
        if (size) archive.bytes.assign(data, data + size);
        return parseArchive(archive);
    } catch (const std::bad_alloc&) {
        archive = RarArchive{};
        archive.reason = "out of memory";
        return RarStatus::TooLarge;
    }
}

RarStatus rarOpenFile(RarArchive& archive, const char* path)
{
    archive = RarArchive{};
    // Non-blocking, so that a FIFO of that name cannot hold us up before it is refused.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        archive.reason = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return RarStatus::OpenFailed;
    }
    RarStatus st = rarOpenDescriptor(archive, fd, path);
    // Closed whatever the status; the archive has its own copy of the bytes by now.
    close(fd);
    return st;
}

// The descriptor stays the caller's. Reading uses pread with explicit offsets, so its file
// position is neither used nor moved.
RarStatus rarOpenDescriptor(RarArchive& archive, int fd, const char* path)
{
    archive = RarArchive{};
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        archive.reason = std::string(path) + " is not a regular file";
        return RarStatus::OpenFailed;
    }
    // The size is known before anything is allocated; the archive is read in one piece.
    if (uint64_t(st.st_size) > rarArchiveSizeLimit || uint64_t(st.st_size) > SIZE_MAX) {
        archive.reason = std::string(path) + " is larger than the archive size limit";
        return RarStatus::TooLarge;
    }
    const size_t size = size_t(st.st_size);
    try {
        archive.bytes.resize(size);
    } catch (const std::bad_alloc&) {
        archive = RarArchive{};
        archive.reason = std::string("out of memory for ") + path;
        return RarStatus::TooLarge;
    }
    size_t got = 0;
    while (got < size) {
        // A read may return less than asked, so the loop continues from `got`. An interrupted call
        // is repeated; end of file or another error leaves the loop and shows up as got != size.
        ssize_t n = pread(fd, archive.bytes.data() + got, size - got, off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    if (got != size) { // a read error, or the file shrank while we read it
        archive = RarArchive{};
        archive.reason = std::string("cannot read ") + path;
        return RarStatus::OpenFailed;
    }
    try {
        return parseArchive(archive);
    } catch (const std::bad_alloc&) {
        archive = RarArchive{};
        archive.reason = "out of memory";
        return RarStatus::TooLarge;
    }
}

// Takes the first match when a name occurs more than once, and passes over directories. The
// comparison is case-sensitive.
int rarFindMember(const RarArchive& archive, const char* name)
{
    for (size_t i = 0; i < archive.members.size(); i++)
        if (!archive.members[i].directory && archive.members[i].name == name) return int(i);
    return -1;
}

// ---- Extraction ----

static RarStatus checkSupported(const RarMember& m, std::string& why)
{
    bool known = m.unpVer == 15 || m.unpVer == 20 || m.unpVer == 26;
    if (m.split) {
        why = "member split across volumes (not supported)";
        return RarStatus::Unsupported;
    }
    if (m.method < 0x30 || m.method > 0x35) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", unsigned(m.method) & 0xffu);
        why = std::string("unknown method ") + hex;
        return RarStatus::Unsupported;
    }
    // A stored, unencrypted member passes whatever its version, since its bytes need no decoder:
    // version 29 with method 0x30 is accepted, with method 0x33 refused.
    if ((m.encrypted || m.method != 0x30) && !known) {
        why = "unpack version " + std::to_string(m.unpVer);
        if (m.unpVer >= 29) why += " (RAR 2.9 or later)";
        why += m.encrypted ? ", its cipher is not supported" : " is not supported";
        return RarStatus::Unsupported;
    }
    return RarStatus::Ok;
}

// Leaves `out` empty on every failure it returns. `u` is touched only by compressed members; for a
// solid one it must hold the state left by the members before it.
static RarStatus decodeMember(const RarArchive& a, const RarMember& m, const char* password, Unpack& u,
                              bool solidArchive, std::vector<unsigned char>& out, std::string& why)
{
    out.clear();
    RarStatus st = checkSupported(m, why);
    if (st != RarStatus::Ok) return st;
    // Tested before any buffer is sized from the header's claim.
    if (m.unpSize > rarMemberSizeLimit) {
        why = "member of " + std::to_string(m.unpSize) + " bytes is over the size limit";
        return RarStatus::TooLarge;
    }
    // Only the first 127 bytes of a password count, and an empty one is treated like none.
    size_t pwLen = password ? std::min<size_t>(std::strlen(password), 127) : 0;
    if (m.encrypted && pwLen == 0) {
        why = "member is encrypted";
        return RarStatus::NeedPassword;
    }
    const unsigned char* pw = reinterpret_cast<const unsigned char*>(password);
    const unsigned char* data = a.bytes.data() + m.dataOffset;
    if (m.method == 0x30) {
        if (m.unpSize > m.packSize) {
            why = "stored member shorter than its size";
            return RarStatus::BadData;
        }
        // Stored: copied once, straight into the output, and decrypted there. The 2.0 cipher
        // works on whole 16-byte blocks, so those are taken up to the block holding the last byte.
        size_t take = size_t(m.unpSize);
        // A member of 20 bytes with packSize 32 takes 32 bytes: both blocks are decrypted, then
        // the resize below cuts the output back to 20. The limit to packSize keeps the copy inside
        // the archive.
        if (m.encrypted && m.unpVer != 15) take = size_t(std::min<uint64_t>(m.packSize, (m.unpSize + 15) & ~uint64_t(15)));
        out.assign(data, data + take);
        if (m.encrypted) {
            // checkSupported lets encrypted members through only for versions 15, 20 and 26, so
            // the else branch means 20 or 26.
            if (m.unpVer == 15) {
                Cipher15 c;
                c.setKey(pw, pwLen);
                c.crypt(out.data(), take);
            } else {
                Cipher20 c;
                c.setKey(pw, pwLen);
                // Rounded down because decrypt needs a multiple of 16, while packSize may be any
                // number.
                c.decrypt(out.data(), take & ~size_t(15));
            }
        }
        out.resize(size_t(m.unpSize));
    } else {
        // Packed bytes plus zero padding, so the bit reader may look a few bytes ahead.
        std::vector<unsigned char> packed;
        // Reserving the padding too spares a second allocation and copy when the zeros are added.
        packed.reserve(size_t(m.packSize) + 8);
        packed.assign(data, data + m.packSize);
        packed.resize(packed.size() + 8, 0);
        if (m.encrypted) {
            if (m.unpVer == 15) {
                Cipher15 c;
                c.setKey(pw, pwLen);
                c.crypt(packed.data(), size_t(m.packSize));
            } else {
                Cipher20 c;
                c.setKey(pw, pwLen);
                c.decrypt(packed.data(), size_t(m.packSize) & ~size_t(15));
            }
        }
        // Only a first guess, so that a small member with a huge claimed size does not take the
        // memory at once: 100 packed bytes claiming 1 GiB reserve 1600 + 65536 = 67136 bytes. The
        // vector still grows if more is really decoded.
        out.reserve(size_t(std::min<uint64_t>(m.unpSize, m.packSize * 16 + 65536)));
        // The size leaves out the padding, so that overrun() notices when a decoder has used more
        // bits than the member has.
        BitInput in{packed.data(), size_t(m.packSize), 0};
        bool ok = m.unpVer == 15 ? unpack15(u, in, m.unpSize, m.solid, out)
                                 : unpack20(u, in, m.unpSize, m.solid, solidArchive, out);
        if (!ok) {
            out.clear();
            why = "corrupt compressed data";
            return RarStatus::BadData;
        }
    }
    // A wrong password is not detected separately: it shows up here, or earlier as corrupt
    // compressed data. The size is compared too, in case a decoder produced a different number of
    // bytes.
    if (out.size() != m.unpSize || crc32Of(out.data(), out.size()) != m.crc) {
        out.clear();
        why = "CRC mismatch";
        return RarStatus::BadData;
    }
    return RarStatus::Ok;
}

// Accepts the archive's flag or that of any single member. The answer goes only to unpack20.
static bool isSolidArchive(const RarArchive& a)
{
    if (a.mainFlags & 0x08) return true;
    for (const RarMember& m : a.members)
        if (m.solid) return true;
    return false;
}

static RarStatus extractMember(const RarArchive& archive, size_t index, const char* password,
                               std::vector<unsigned char>& out, std::string* reason)
{
    out.clear();
    std::string why;
    if (index >= archive.members.size()) {
        if (reason) *reason = "no member " + std::to_string(index);
        return RarStatus::NoMember;
    }
    // A directory has no bytes: the result is Ok with `out` empty, and `reason` is not written.
    if (archive.members[index].directory) return RarStatus::Ok;
    // A solid member needs the members of its run before it decoded first.
    size_t start = index;
    // Walks back to the start of the run, stepping over directories. With file 0 not solid, 1 a
    // directory, and 2 and 3 solid, index 3 goes to 2 and then to 0, so 0 and 2 are decoded before
    // 3.
    while (archive.members[start].solid && start > 0) {
        size_t j = start - 1;
        while (j > 0 && archive.members[j].directory) j--;
        // No file lies before this one, so decoding starts here although the member is marked
        // solid.
        if (archive.members[j].directory) break;
        start = j;
    }
    auto u = std::make_unique<Unpack>();
    bool solidArchive = isSolidArchive(archive);
    std::vector<unsigned char> scratch;
    // Each call repeats the run from its start, so fetching all members of a solid archive this
    // way takes quadratic time; rarExtractAll decodes each one once.
    for (size_t i = start; i < index; i++) {
        if (archive.members[i].directory) continue;
        RarStatus st = decodeMember(archive, archive.members[i], password, *u, solidArchive, scratch, why);
        if (st != RarStatus::Ok) {
            if (reason) *reason = "earlier solid member '" + archive.members[i].name + "': " + why;
            return st;
        }
    }
    RarStatus st = decodeMember(archive, archive.members[index], password, *u, solidArchive, out, why);
    // On success this clears the caller's string, because `why` is still empty.
    if (reason) *reason = why;
    return st;
}

RarStatus rarExtract(const RarArchive& archive, size_t index, const char* password,
                     std::vector<unsigned char>& out, std::string* reason)
{
    // Sizes are bounded by rarMemberSizeLimit, but the memory may still not be there.
    try {
        return extractMember(archive, index, password, out, reason);
    } catch (const std::bad_alloc&) {
        // Swapping gives the memory back, while clear() would keep the capacity.
        std::vector<unsigned char>().swap(out);
        if (reason) *reason = "out of memory";
        return RarStatus::TooLarge;
    }
}

// One Unpack serves all members, and visiting them in archive order is what lets solid ones
// continue. A failed member does not end the loop. `bytes` is reused for the next member, so a
// visitor must copy what it wants to keep.
void rarExtractAll(const RarArchive& archive, const char* password, const RarVisitor& visit)
{
    // If this allocation fails, `u` is null and each file member is still reported, as TooLarge,
    // instead of an exception leaving the function.
    std::unique_ptr<Unpack> u(new (std::nothrow) Unpack);
    bool solidArchive = isSolidArchive(archive);
    std::vector<unsigned char> bytes;
    std::string why;
    for (size_t i = 0; i < archive.members.size(); i++) {
        if (archive.members[i].directory) continue;
        RarStatus st = RarStatus::TooLarge;
        try {
            if (u) st = decodeMember(archive, archive.members[i], password, *u, solidArchive, bytes, why);
        } catch (const std::bad_alloc&) {
            std::vector<unsigned char>().swap(bytes);
        }
        // Called outside the try block, so an exception thrown by the visitor reaches the caller
        // and is not mistaken for a failed decode.
        if (!visit(i, st, bytes)) return;
    }
}
