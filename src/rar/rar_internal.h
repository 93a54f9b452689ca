// Internals of the RAR library shared by its source files: CRC helpers, the two ciphers, the
// MSB-first bit reader, canonical Huffman decoding and the unpack state of versions 15 and 20.
// Not part of the public interface; only src/rar/*.cpp include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace rarimpl {

// ---- CRC ----
const uint32_t* crcTable();                       // the 256-entry table of polynomial 0xEDB88320
uint32_t crc32Of(const unsigned char* data, size_t size, uint32_t crc = 0); // zlib semantics

// ---- Ciphers (encrypt and decrypt in place) ----
struct Cipher15 {
    uint16_t k[4];
    void setKey(const unsigned char* password, size_t length);
    void crypt(unsigned char* data, size_t size);  // the same for both directions
};

struct Cipher20 {
    uint32_t w[4];
    unsigned char sub[256];
    void setKey(const unsigned char* password, size_t length);
    void encryptBlock(unsigned char* block);       // 16 bytes
    void decryptBlock(unsigned char* block);
    void decrypt(unsigned char* data, size_t size); // size a multiple of 16
    void encrypt(unsigned char* data, size_t size);
};

// ---- Bit input (most significant bit first) ----
// The buffer must have at least 4 readable bytes past `size` (zeros), so peeking near the end is
// safe; reading past `size` is noticed through overrun().
struct BitInput {
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t bitPos = 0;

    uint32_t peek16() const
    {
        size_t p = bitPos >> 3;
        if (p > size) return 0;
        uint32_t v;
        std::memcpy(&v, data + p, 4);
        return ((__builtin_bswap32(v) << (bitPos & 7)) >> 16) & 0xFFFF;
    }
    void skip(unsigned n) { bitPos += n; }
    uint32_t bits(unsigned n) // n <= 16
    {
        uint32_t v = n ? peek16() >> (16 - n) : 0;
        bitPos += n;
        return v;
    }
    bool overrun() const { return bitPos > size * 8; }
};

// ---- Canonical Huffman code, lengths 0..15 ----
struct HuffCode {
    static constexpr int QuickBits = 10;
    static constexpr int MaxSymbols = 1028;
    uint32_t limit[17];      // left-justified end of the codes of length <= L
    uint32_t firstCode[17];  // first code of length L (L bits)
    uint32_t offset[17];     // index in `symbols` of the first code of length L
    uint16_t quick[1 << QuickBits]; // (length << 11) | symbol, 0 when longer than QuickBits
    uint16_t symbols[MaxSymbols];
    int count = 0;

    bool build(const unsigned char* lengths, int n); // false for an over-full code
    int decode(BitInput& in) const                   // -1 for bits that are no code
    {
        uint32_t bitsv = in.peek16();
        uint16_t q = quick[bitsv >> (16 - QuickBits)];
        if (q) {
            in.skip(q >> 11);
            return q & 0x7FF;
        }
        return decodeSlow(in, bitsv);
    }
    int decodeSlow(BitInput& in, uint32_t bitsv) const;
};

// ---- Decoder state carried through a solid run ----
// Ring window. The farthest distance is exactly 1 MiB; decoded bytes move out to the member's
// output every FlushSize bytes, so a ring of twice the distance never overwrites unmoved bytes.
constexpr uint32_t WindowSize = 1u << 21;
constexpr uint32_t WindowMask = WindowSize - 1;
constexpr uint32_t FlushSize = 1u << 18;

struct AudioVar {
    int k[5];
    int d[4];
    int lastDelta;
    int lastChar;
    uint32_t dif[11];
    uint32_t byteCount;
};

struct Unpack {
    // Not zeroed: only bytes already written are ever read (distances are checked against
    // `written`).
    std::unique_ptr<unsigned char[]> window;
    uint32_t pos = 0;         // write position in the ring
    uint64_t written = 0;     // bytes produced by the whole solid run
    uint32_t oldDist[4] = {}; // distance ring
    uint32_t oldDistPtr = 0;
    uint32_t lastDist = 0, lastLength = 0;

    // version 20
    bool tablesRead = false;
    bool audioMode = false;
    int channels = 1, curChannel = 0;
    int channelDelta = 0;
    AudioVar audio[4];
    unsigned char oldLengths[1028];
    HuffCode mainCode, distCode, repCode, audioCode[4];

    // version 15
    bool init15 = false;
    uint16_t chSet[256], chSetA[256], chSetB[256], chSetC[256];
    unsigned char ntOne[256], ntB[256], ntC[256];
    uint32_t avrPlc, avrPlcB, avrLn1, avrLn2, avrLn3;
    uint32_t maxDist3, nhfb, nlzb, numHuf, buf60;
    int flagsCnt;
    uint32_t flagBuf, stMode, lCount;

    void reset(); // state of a non-solid start
};

// ---- Window helpers shared by both decoders ----

inline void putByte(Unpack& u, unsigned char b)
{
    u.window[u.pos] = b;
    u.pos = (u.pos + 1) & WindowMask;
    u.written++;
}

// Copies `length` bytes from `dist` back; overlapping copies repeat the pattern. False for a
// distance that reaches before the first byte of the run.
inline bool copyString(Unpack& u, uint32_t length, uint32_t dist)
{
    if (!length) return true;
    if (dist == 0 || dist > u.written || dist > WindowSize) return false;
    uint32_t src = (u.pos - dist) & WindowMask;
    unsigned char* w = u.window.get();
    if (src + length <= WindowSize && u.pos + length <= WindowSize && dist >= length) {
        std::memcpy(w + u.pos, w + src, length);
        u.pos = (u.pos + length) & WindowMask;
    } else {
        uint32_t p = u.pos;
        for (uint32_t i = 0; i < length; i++) {
            w[p] = w[src];
            p = (p + 1) & WindowMask;
            src = (src + 1) & WindowMask;
        }
        u.pos = p;
    }
    u.written += length;
    return true;
}

// Records a match in the distance ring and as the last match.
inline void pushMatch(Unpack& u, uint32_t length, uint32_t dist)
{
    u.oldDist[u.oldDistPtr] = dist;
    u.oldDistPtr = (u.oldDistPtr + 1) & 3;
    u.lastDist = dist;
    u.lastLength = length;
}

// Appends the bytes written since run position `from` to `out`.
inline void flushWindow(const Unpack& u, uint64_t from, std::vector<unsigned char>& out)
{
    uint64_t n = u.written - from;
    if (!n) return;
    uint32_t start = uint32_t((u.pos - n) & WindowMask);
    const unsigned char* w = u.window.get();
    if (start + n <= WindowSize) {
        out.insert(out.end(), w + start, w + start + n);
    } else {
        out.insert(out.end(), w + start, w + WindowSize);
        out.insert(out.end(), w, w + (n - (WindowSize - start)));
    }
}

// Decodes `unpSize` bytes from the packed stream `in` (already decrypted) into `out`.
// `solid` keeps the state of the member before. Returns false on corrupt data.
bool unpack20(Unpack& u, BitInput& in, uint64_t unpSize, bool solid, bool solidArchive,
              std::vector<unsigned char>& out);
bool unpack15(Unpack& u, BitInput& in, uint64_t unpSize, bool solid,
              std::vector<unsigned char>& out);

} // namespace rarimpl
