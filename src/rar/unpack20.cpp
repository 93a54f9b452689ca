// Canonical Huffman decoding and the unpack version 20/26 decoder: LZ with a 1 MiB reach,
// 298-symbol main code, distance and repeat-length codes, and the multimedia (audio) mode, which
// predicts each byte from the bytes before it in its channel and decodes the difference.
#include "rar/rar_internal.h"

#include <algorithm>
#include <cstdlib>

namespace rarimpl {

// ---- Huffman ----

bool HuffCode::build(const unsigned char* lengths, int n)
{
    // Fails on too many symbols or an over-full set of lengths. Incomplete sets, even one with no
    // codes at all, are accepted; bit patterns without a code then make decodeSlow return -1.
    if (n > MaxSymbols) return false;
    uint32_t counts[17] = {};
    for (int i = 0; i < n; i++) counts[lengths[i] & 15]++;
    counts[0] = 0;
    int32_t left = 1;
    for (int l = 1; l <= 15; l++) {
        // left counts the free codes at this length: each one left over from the length before
        // splits into two.
        left = left * 2 - int32_t(counts[l]);
        if (left < 0) return false; // over-full
    }
    uint32_t code = 0, index = 0;
    limit[0] = 0;
    firstCode[0] = 0;
    offset[0] = 0;
    for (int l = 1; l <= 15; l++) {
        firstCode[l] = code;
        offset[l] = index;
        // First 16-bit value beyond the codes of length l, left-aligned. Lengths {1, 2, 2} give
        // limit[1] = 0x8000, firstCode[2] = 2, offset[2] = 1 and limit[2] = 0x10000.
        limit[l] = (code + counts[l]) << (16 - l);
        index += counts[l];
        code = (code + counts[l]) << 1;
    }
    limit[16] = 1u << 16;
    firstCode[16] = 0;
    offset[16] = index;
    uint32_t next[17];
    std::memcpy(next, offset, sizeof next);
    uint32_t nextCode[17];
    std::memcpy(nextCode, firstCode, sizeof nextCode);
    std::memset(quick, 0, sizeof quick);
    for (int s = 0; s < n; s++) {
        int l = lengths[s] & 15;
        if (!l) continue;
        // Symbols are stored by length, then by value, the same order in which the codes are
        // numbered, so a code's distance from firstCode is also its distance from offset.
        symbols[next[l]++] = uint16_t(s);
        uint32_t c = nextCode[l]++;
        if (l <= QuickBits) {
            // A short code fills every slot that begins with its bits, whatever follows them. The
            // entry packs the length above the low 11 bits and the symbol below; slots without a
            // short code stay 0.
            uint32_t first = c << (QuickBits - l), span = 1u << (QuickBits - l);
            for (uint32_t k = 0; k < span; k++) quick[first + k] = uint16_t((l << 11) | s);
        }
    }
    count = int(index);
    return true;
}

// bitsv holds the next 16 bits, first bit on top. With lengths {1, 2, 2}, 0xC000 is not below
// limit[1] but is below limit[2], so the index is 1 + (3 - 2) = 2. On failure no bits are taken.
int HuffCode::decodeSlow(BitInput& in, uint32_t bitsv) const
{
    for (int l = 1; l <= 15; l++) {
        if (bitsv < limit[l]) {
            uint32_t idx = offset[l] + ((bitsv >> (16 - l)) - firstCode[l]);
            in.skip(unsigned(l));
            return symbols[idx];
        }
    }
    return -1;
}

// Starts a new history. The window is allocated once and its old bytes stay, but written = 0 makes
// unpack20 reject distances that reach back to them. Clearing tablesRead and init15 makes either
// decoder set up its own state again.
void Unpack::reset()
{
    if (!window) window.reset(new unsigned char[WindowSize]);
    pos = 0;
    written = 0;
    std::memset(oldDist, 0, sizeof oldDist);
    oldDistPtr = 0;
    lastDist = lastLength = 0;
    tablesRead = false;
    audioMode = false;
    channels = 1;
    curChannel = 0;
    channelDelta = 0;
    std::memset(audio, 0, sizeof audio);
    std::memset(oldLengths, 0, sizeof oldLengths);
    init15 = false;
}

// ---- Version 20 ----

static const uint8_t lengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                       2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
// Bases and extra bits of the distances for length 2 matches; with the 1 added in unpack20 they
// cover 1 to 256 without gaps.
static const uint8_t shortBases[8] = {0, 4, 8, 16, 32, 64, 128, 192};
static const uint8_t shortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

struct Tables20 {
    uint32_t lengthBase[28];
    uint32_t distBase[48];
    uint8_t distBits[48];
    Tables20()
    {
        uint32_t base = 0;
        for (int i = 0; i < 28; i++) {
            lengthBase[i] = base;
            base += 1u << lengthBits[i];
        }
        base = 0;
        for (int i = 0; i < 48; i++) {
            // Two codes for each number of bits from 1 to 15, then fourteen codes of 16 bits. The
            // running sum ends at 1048576, the farthest distance once 1 is added.
            distBits[i] = uint8_t(i < 4 ? 0 : i < 34 ? (i - 2) / 2 : 16);
            distBase[i] = base;
            base += 1u << distBits[i];
        }
    }
};
static const Tables20 tables20;

static constexpr int MainSymbols = 298, DistSymbols = 48, RepSymbols = 28;
static constexpr int TableSize = MainSymbols + DistSymbols + RepSymbols; // 374

static bool readTables20(Unpack& u, BitInput& in)
{
    uint32_t head = in.peek16();
    bool audio = head & 0x8000;
    // Lengths are sent as differences from the previous table; without this bit they count from
    // zero.
    if (!(head & 0x4000)) std::memset(u.oldLengths, 0, sizeof u.oldLengths);
    in.skip(2);
    int n;
    if (audio) {
        u.channels = int(in.bits(2)) + 1;
        // A table with fewer channels could leave curChannel past the last one.
        if (u.curChannel >= u.channels) u.curChannel = 0;
        n = 257 * u.channels;
    } else {
        n = TableSize;
    }
    unsigned char levelLengths[19];
    for (int i = 0; i < 19; i++) levelLengths[i] = uint8_t(in.bits(4));
    HuffCode level;
    if (!level.build(levelLengths, 19)) return false;
    unsigned char lengths[1028];
    for (int i = 0; i < n;) {
        if (in.overrun()) return false;
        int s = level.decode(in);
        if (s < 0) return false;
        if (s < 16) {
            // The sum wraps modulo 16, so a length can also shrink: old length 5 with symbol 14
            // gives 3.
            lengths[i] = uint8_t((s + u.oldLengths[i]) & 15);
            i++;
        } else if (s == 16) {
            // There is no length before the first one to repeat. Runs that pass the end of the
            // table are cut at n.
            if (i == 0) return false;
            int count = 3 + int(in.bits(2));
            for (; count > 0 && i < n; count--, i++) lengths[i] = lengths[i - 1];
        } else {
            int count = s == 17 ? 3 + int(in.bits(3)) : 11 + int(in.bits(7));
            for (; count > 0 && i < n; count--, i++) lengths[i] = 0;
        }
    }
    if (in.overrun()) return false;
    u.audioMode = audio;
    if (audio) {
        for (int c = 0; c < u.channels; c++)
            if (!u.audioCode[c].build(lengths + 257 * c, 257)) return false;
    } else {
        if (!u.mainCode.build(lengths, MainSymbols) ||
            !u.distCode.build(lengths + MainSymbols, DistSymbols) ||
            !u.repCode.build(lengths + MainSymbols + DistSymbols, RepSymbols))
            return false;
    }
    // Kept only once all codes are built, as the base for the next table's differences. Entries
    // from n on keep their older values.
    std::memcpy(u.oldLengths, lengths, size_t(n));
    u.tablesRead = true;
    return true;
}

static unsigned char decodeAudio(Unpack& u, int delta)
{
    AudioVar& v = u.audio[u.curChannel];
    v.byteCount++;
    // The shift runs from the oldest value down. Afterwards d[0] is the last change of the sample,
    // d[1] the change of that change, and d[2] and d[3] are earlier values of d[1].
    v.d[3] = v.d[2];
    v.d[2] = v.d[1];
    v.d[1] = v.lastDelta - v.d[0];
    v.d[0] = v.lastDelta;
    int predicted = 8 * v.lastChar + v.k[0] * v.d[0] + v.k[1] * v.d[1] + v.k[2] * v.d[2] +
                    v.k[3] * v.d[3] + v.k[4] * u.channelDelta;
    // The sum is in eighths: lastChar counts 8 and a weight of 8 adds a full difference.
    predicted = (predicted >> 3) & 0xFF;
    unsigned ch = unsigned(predicted - delta) & 0xFF;
    int e = int(int8_t(uint8_t(delta))) * 8;
    v.dif[0] += uint32_t(std::abs(e));
    // Adds up the error each weight would have given if it were one lower (odd slots) or one
    // higher (even slots). dif[0] is the error with the weights as they are.
    for (int q = 0; q < 4; q++) {
        v.dif[1 + 2 * q] += uint32_t(std::abs(e - v.d[q]));
        v.dif[2 + 2 * q] += uint32_t(std::abs(e + v.d[q]));
    }
    v.dif[9] += uint32_t(std::abs(e - u.channelDelta));
    v.dif[10] += uint32_t(std::abs(e + u.channelDelta));
    // Must come before lastChar changes. channelDelta passes this change on to the byte decoded
    // next, which belongs to the next channel if there are several.
    v.lastDelta = u.channelDelta = int8_t(uint8_t(ch - unsigned(v.lastChar)));
    v.lastChar = int(ch);
    if ((v.byteCount & 0x1F) == 0) {
        uint32_t least = v.dif[0];
        int m = 0;
        v.dif[0] = 0;
        for (int i = 1; i < 11; i++) {
            // A tie keeps the earlier slot, so the weights stay put unless a change would have
            // been strictly better.
            if (v.dif[i] < least) least = v.dif[i], m = i;
            v.dif[i] = 0;
        }
        if (m) {
            // Slots 3 and 4 both give q = 1: slot 3 lowers k[1], slot 4 raises it. The tests keep
            // the weights between -17 and 16.
            int q = (m - 1) / 2;
            if (m & 1) {
                if (v.k[q] >= -16) v.k[q]--;
            } else {
                if (v.k[q] < 16) v.k[q]++;
            }
        }
    }
    return uint8_t(ch);
}

bool unpack20(Unpack& u, BitInput& in, uint64_t unpSize, bool solid, bool solidArchive,
              std::vector<unsigned char>& out)
{
    if (!solid || !u.window) u.reset();
    if (!u.tablesRead && !readTables20(u, in)) return false;
    const uint64_t start = u.written, end = start + unpSize;
    uint64_t flushed = start;
    const Tables20& t = tables20;
    // The hot loop works on local copies of the window position and the bit reader: stores into
    // the window (unsigned char) would otherwise force the compiler to reload them every byte.
    unsigned char* const w = u.window.get();
    uint32_t pos = u.pos;
    uint64_t written = u.written;
    BitInput bits = in;
    // Needed before flushWindow and readTables20, which work on u and in; after a table read,
    // reload fetches the moved reader back.
    auto sync = [&] {
        u.pos = pos;
        u.written = written;
        in = bits;
    };
    auto reload = [&] {
        pos = u.pos;
        written = u.written;
        bits = in;
    };
    while (written < end) {
        if (bits.overrun()) return false;
        if (written - flushed >= FlushSize) {
            sync();
            flushWindow(u, flushed, out);
            flushed = written;
        }
        if (u.audioMode) {
            int s = u.audioCode[u.curChannel].decode(bits);
            if (s < 0) return false;
            if (s == 256) {
                sync();
                if (!readTables20(u, in)) return false;
                reload();
                continue;
            }
            w[pos] = decodeAudio(u, s);
            pos = (pos + 1) & WindowMask;
            written++;
            if (++u.curChannel == u.channels) u.curChannel = 0;
            continue;
        }
        int s = u.mainCode.decode(bits);
        if (s < 256) {
            if (s < 0) return false;
            w[pos] = uint8_t(s);
            pos = (pos + 1) & WindowMask;
            written++;
            continue;
        }
        uint32_t length, dist;
        // Symbol 279 gives j = 9, base 10 and one extra bit, so length 13 or 14 before the
        // additions for far distances.
        if (s > 269) {
            int j = s - 270;
            length = t.lengthBase[j] + 3 + bits.bits(lengthBits[j]);
            int d = u.distCode.decode(bits);
            if (d < 0) return false;
            dist = t.distBase[d] + 1 + bits.bits(t.distBits[d]);
            if (dist >= 0x2000) length++;
            if (dist >= 0x40000) length++;
        } else if (s == 269) {
            sync();
            if (!readTables20(u, in)) return false;
            reload();
            continue;
        } else if (s == 256) {
            length = u.lastLength;
            dist = u.lastDist;
        } else if (s < 261) {
            // Symbol 257 takes the slot just before oldDistPtr, 260 the slot at oldDistPtr. It has
            // to be read before pushMatch below.
            dist = u.oldDist[(u.oldDistPtr - uint32_t(s - 256)) & 3];
            int r = u.repCode.decode(bits);
            if (r < 0) return false;
            length = t.lengthBase[r] + 2 + bits.bits(lengthBits[r]);
            if (dist >= 0x101) length++;
            if (dist >= 0x2000) length++;
            if (dist >= 0x40000) length++;
        } else {
            int j = s - 261;
            dist = shortBases[j] + 1 + bits.bits(shortBits[j]);
            length = 2;
        }
        // Gets the full length, before the cut to the member's end, so a repeat in a following
        // solid member is not shortened.
        pushMatch(u, length, dist);
        // Symbol 256 before any match repeats a match of length 0: nothing to copy, as in
        // version 15.
        if (length == 0) continue;
        uint64_t room = end - written;
        if (length > room) length = uint32_t(room);
        if (dist == 0 || dist > written) return false;
        uint32_t src = (pos - dist) & WindowMask;
        // A copy that wraps round the window or has dist below length goes byte by byte: distance
        // 1 with length 5 must repeat a byte it has just written.
        if (src + length <= WindowSize && pos + length <= WindowSize && dist >= length) {
            std::memcpy(w + pos, w + src, length);
            pos += length;
        } else {
            for (uint32_t i = 0; i < length; i++) {
                w[pos] = w[src];
                pos = (pos + 1) & WindowMask;
                src = (src + 1) & WindowMask;
            }
        }
        pos &= WindowMask;
        written += length;
    }
    sync();
    if (in.overrun()) return false;
    flushWindow(u, flushed, out);
    // In a solid archive the packer may end a member with a table switch that belongs to the
    // next member; it is only there when a few bytes of this member's data are left.
    if (solidArchive && in.bitPos + 5 * 8 <= in.size * 8) {
        // Decoding from a copy leaves the reader in place when no table switch follows. A table
        // read here stays in u with tablesRead set, so the next solid member starts without
        // reading one.
        BitInput probe = in;
        int s = u.audioMode ? u.audioCode[u.curChannel].decode(probe) : u.mainCode.decode(probe);
        if (s == (u.audioMode ? 256 : 269)) {
            // A broken trailing table is left for the next member to trip over.
            if (!readTables20(u, probe) || probe.overrun()) u.tablesRead = false;
        }
    }
    return true;
}

} // namespace rarimpl
