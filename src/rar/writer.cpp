// Writing side of the RAR library: version-2.0 archives of stored members, optionally
// encrypted with the 2.0 cipher. Output depends only on the input (no clock, no randomness).
#include "rar/rar.h"
#include "rar/rar_internal.h"

#include <algorithm>

using namespace rarimpl;

static void put16(std::vector<unsigned char>& v, uint32_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

static void put32(std::vector<unsigned char>& v, uint32_t x)
{
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

// Fills in HEAD_CRC of the block header that starts at `start` and spans `size` bytes.
static void sealHeader(std::vector<unsigned char>& v, size_t start, size_t size)
{
    uint32_t crc = crc32Of(v.data() + start + 2, size - 2) & 0xFFFF;
    v[start] = uint8_t(crc);
    v[start + 1] = uint8_t(crc >> 8);
}

uint32_t rarDosTime(int year, int month, int day, int hour, int minute, int second)
{
    year = std::clamp(year, 1980, 2107);
    return (uint32_t(year - 1980) << 25) | (uint32_t(month & 15) << 21) | (uint32_t(day & 31) << 16) |
           (uint32_t(hour & 31) << 11) | (uint32_t(minute & 63) << 5) | uint32_t((second / 2) & 31);
}

bool rarWriteArchive(std::vector<unsigned char>& out, const std::vector<RarWriteMember>& members,
                     const char* password)
{
    for (const RarWriteMember& m : members)
        if (m.name.empty() || m.name.size() > 1000 || m.size >= (uint64_t(1) << 32) || (m.size && !m.data))
            return false;
    size_t pwLen = password ? std::min<size_t>(std::strlen(password), 127) : 0;
    std::vector<unsigned char> v;
    static const unsigned char marker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
    v.insert(v.end(), marker, marker + 7);

    size_t start = v.size(); // main header: no flags, reserved fields zero
    put16(v, 0);
    v.push_back(0x73);
    put16(v, 0);
    put16(v, 13);
    put16(v, 0);
    put32(v, 0);
    sealHeader(v, start, 13);

    for (const RarWriteMember& m : members) {
        bool encrypt = pwLen > 0;
        uint32_t size = uint32_t(m.size);
        uint32_t packSize = encrypt ? (size + 15) & ~15u : size;
        if (packSize < size) return false; // sizes near 4 GiB do not fit once padded
        bool utf8 = std::any_of(m.name.begin(), m.name.end(), [](char c) { return (unsigned char)c >= 0x80; });
        uint16_t flags = uint16_t(0x8000 | (encrypt ? 0x04 : 0) | (utf8 ? 0x200 : 0));
        size_t headSize = 32 + m.name.size();
        start = v.size();
        put16(v, 0);
        v.push_back(0x74);
        put16(v, flags);
        put16(v, uint32_t(headSize));
        put32(v, packSize);
        put32(v, size);
        v.push_back(0); // host OS: MS-DOS, with DOS attributes
        put32(v, m.data ? crc32Of(m.data, m.size) : 0);
        put32(v, m.dosTime);
        v.push_back(20);   // unpack version 2.0, which also selects the 2.0 cipher
        v.push_back(0x30); // stored
        put16(v, uint32_t(m.name.size()));
        put32(v, m.attributes);
        v.insert(v.end(), m.name.begin(), m.name.end());
        sealHeader(v, start, headSize);
        size_t dataStart = v.size();
        if (size) v.insert(v.end(), m.data, m.data + size);
        v.resize(dataStart + packSize, 0);
        if (encrypt) {
            Cipher20 c;
            c.setKey(reinterpret_cast<const unsigned char*>(password), pwLen);
            c.encrypt(v.data() + dataStart, packSize);
        }
    }

    start = v.size(); // end of archive
    put16(v, 0);
    v.push_back(0x7B);
    put16(v, 0x4000);
    put16(v, 7);
    sealHeader(v, start, 7);
    out.insert(out.end(), v.begin(), v.end());
    return true;
}
