// The unpack version 15 decoder (RAR 1.5): fixed prefix codes pick ranks in adaptive,
// frequency-ordered lists of literals, distances and flag bytes; a flag stream chooses between
// literals, short matches and long matches.
#include "rar/rar_internal.h"

namespace rarimpl {

// Counts of codes per bit length (index = length) of the fixed codes.
struct FixedCodes {
    HuffCode l1, l2, hf[5];
    // Lengths go out in symbol order, shortest first, so low symbols get the short codes: cL1
    // gives symbols 0 and 1 two bits, symbol 2 three bits, symbols 3 and 4 four bits.
    static void make(HuffCode& code, const uint16_t* countByLength, int symbols)
    {
        unsigned char lengths[257] = {};
        int s = 0;
        for (int l = 1; l <= 15; l++)
            for (int c = 0; c < countByLength[l] && s < symbols; c++) lengths[s++] = uint8_t(l);
        code.build(lengths, symbols);
    }
    FixedCodes()
    {
        static const uint16_t cL1[16] = {0, 0, 2, 1, 2, 2, 4, 5, 4, 4, 8, 0, 224};
        static const uint16_t cL2[16] = {0, 0, 0, 5, 2, 2, 4, 5, 4, 4, 8, 2, 220};
        static const uint16_t cH0[16] = {0, 0, 0, 0, 8, 8, 8, 9, 0, 0, 0, 0, 224};
        static const uint16_t cH1[16] = {0, 0, 0, 0, 0, 4, 40, 16, 16, 4, 0, 47, 130};
        static const uint16_t cH2[16] = {0, 0, 0, 0, 0, 2, 5, 46, 64, 116, 24};
        static const uint16_t cH3[16] = {0, 0, 0, 0, 0, 0, 2, 14, 202, 33, 6};
        static const uint16_t cH4[16] = {0, 0, 0, 0, 0, 0, 0, 0, 255, 2};
        make(l1, cL1, 256);
        make(l2, cL2, 256);
        make(hf[0], cH0, 257);
        make(hf[1], cH1, 257);
        make(hf[2], cH2, 257);
        make(hf[3], cH3, 257);
        make(hf[4], cH4, 257);
    }
};
static const FixedCodes fixed;

// Flattens the use counts in the low bytes without moving an entry: the first 32 places get count
// 7, the next 32 count 6, the last 32 count 0. nt[c] then holds the first place of class c, so
// nt[6] is 32, nt[0] is 224, and nt[7] stays 0 from the memset.
static void rescale(uint16_t* list, unsigned char* nt)
{
    for (int i = 0; i < 256; i++) list[i] = uint16_t((list[i] & 0xFF00) | (7 - (i >> 5)));
    std::memset(nt, 0, 256);
    for (int c = 0; c < 7; c++) nt[c] = uint8_t((7 - c) * 32);
}

// Takes the entry at place p, counts one more use of it and moves it forward to the first place
// of its count class. Returns the entry as it was read (symbol in the high byte).
static uint16_t use(uint16_t* list, unsigned char* nt, int p, bool literalList)
{
    for (;;) {
        uint16_t v = list[p];
        uint16_t next = uint16_t(v + 1);
        // The count has to be stopped in time: in the other lists, adding one to 0xFF would carry
        // into the symbol byte. After a rescale the counts are at most 7, so the second pass
        // rereads the entry and gets through.
        bool trip = literalList ? (next & 0xFF) > 0xA1 : (next & 0xFF) == 0;
        if (trip) {
            rescale(list, nt);
            continue;
        }
        // Swapping with the first entry of the class and raising nt keeps the list ordered without
        // a sort. Right after a rescale, using place 40 (count 6) moves its entry to place 32 with
        // count 7 and sets nt[6] to 33.
        unsigned q = nt[v & 0xFF]++;
        list[p] = list[q];
        list[q] = next;
        return v;
    }
}

static void init15(Unpack& u)
{
    for (int i = 0; i < 256; i++) {
        u.chSet[i] = u.chSetB[i] = uint16_t(i << 8);
        // This list has no use counts, so the symbol sits in the low byte; shortLz reorders it by
        // single swaps.
        u.chSetA[i] = uint16_t(i);
        u.chSetC[i] = uint16_t(((256 - i) & 0xFF) << 8);
    }
    std::memset(u.ntOne, 0, sizeof u.ntOne);
    std::memset(u.ntB, 0, sizeof u.ntB);
    std::memset(u.ntC, 0, sizeof u.ntC);
    // Must follow the fill above, because it keeps the symbol bytes and sets just the counts and
    // class starts.
    rescale(u.chSetB, u.ntB);
    u.avrPlc = 0x3500;
    u.avrPlcB = u.avrLn1 = u.avrLn2 = u.avrLn3 = 0;
    u.maxDist3 = 0x2001;
    u.nhfb = u.nlzb = 0x80;
    u.numHuf = 0;
    u.buf60 = 0;
    u.init15 = true;
}

// A match cut to the bytes still missing from the member.
static bool copyMatch(Unpack& u, uint32_t length, uint32_t dist, uint64_t room)
{
    return copyString(u, length > room ? uint32_t(room) : length, dist);
}

static void getFlags(Unpack& u, BitInput& in)
{
    int place = fixed.hf[2].decode(in);
    // The code has 257 symbols for a list of 256 entries. Rank 256, like a failed decode, leaves
    // flagBuf as it was.
    if (place < 0 || place >= 256) return;
    u.flagBuf = use(u.chSetC, u.ntC, place, false) >> 8;
}

static int flagBit(Unpack& u, BitInput& in)
{
    if (--u.flagsCnt < 0) {
        getFlags(u, in);
        // Seven, because one bit of the new byte is taken right below. unpack15 sets 8 after its
        // own getFlags, where no bit is taken yet. A count of 0 thus means the byte is used up.
        u.flagsCnt = 7;
    }
    int bit = (u.flagBuf & 0x80) ? 1 : 0;
    u.flagBuf = (u.flagBuf << 1) & 0xFF;
    return bit;
}

// Literal, or in the "stream mode" an escape to a short match. False on corrupt data.
static bool literal(Unpack& u, BitInput& in, uint64_t room)
{
    // avrPlc tends towards 256 times the recent average rank, so the code follows how far down the
    // list the literals are found. The starting value 0x3500, an average of 53, selects hf[1].
    int code = u.avrPlc > 0x75FF ? 4 : u.avrPlc > 0x5DFF ? 3 : u.avrPlc > 0x35FF ? 2 : u.avrPlc > 0x0DFF ? 1 : 0;
    int s = fixed.hf[code].decode(in);
    if (s < 0) return false;
    int p;
    if (u.stMode) {
        // Symbol 0 is the escape here, so ranks are shifted by one and symbols 1 to 256 reach all
        // 256 places.
        p = s - 1;
        if (p < 0) {
            if (in.bits(1)) {
                u.stMode = 0;
                u.numHuf = 0;
                return true;
            }
            uint32_t length = in.bits(1) ? 4 : 3;
            int h = fixed.hf[2].decode(in);
            if (h < 0) return false;
            uint32_t dist = (uint32_t(h) << 5) | in.bits(5);
            return copyMatch(u, length, dist, room);
        }
    } else {
        p = s & 0xFF;
        // The old value is tested, so the 17th literal without a match between is the first that
        // can switch. It must also find the flag byte used up, since stream mode reads no flags
        // and would leave pending bits behind.
        if (u.numHuf++ >= 16 && u.flagsCnt == 0) u.stMode = 1;
    }
    u.avrPlc += uint32_t(p);
    u.avrPlc -= u.avrPlc >> 8;
    u.nhfb += 16;
    // From the start values, the eighth literal takes nhfb to 0x100; it drops to 0x90 and nlzb
    // halves to 0x40. longLz does the reverse, and unpack15 compares the two to give the heavier
    // kind the one-bit flag.
    if (u.nhfb > 0xFF) {
        u.nhfb = 0x90;
        u.nlzb >>= 1;
    }
    putByte(u, uint8_t(use(u.chSet, u.ntOne, p, true) >> 8));
    return true;
}

struct ShortCode {
    uint8_t code, length;
};
// Bit patterns of the short-match index, left-aligned in 8 bits. Index 1 (table 1) or 3
// (table 2) takes one more bit (a trailing 0) while buf60 is set, which frees 1011 for index 14.
static const ShortCode shortTable1[15] = {
    {0x00, 1}, {0xA0, 3}, {0xD0, 4}, {0xE0, 4}, {0xF0, 5}, {0xF8, 6}, {0xFC, 7}, {0xFE, 8},
    {0xFF, 8}, {0xC0, 4}, {0x80, 4}, {0x90, 5}, {0x98, 6}, {0x9C, 6}, {0xB0, 4}};
static const ShortCode shortTable2[15] = {
    {0x00, 2}, {0x40, 3}, {0x60, 3}, {0xA0, 3}, {0xD0, 4}, {0xE0, 4}, {0xF0, 5}, {0xF8, 6},
    {0xFC, 6}, {0xC0, 4}, {0x80, 4}, {0x90, 5}, {0x98, 6}, {0x9C, 6}, {0xB0, 4}};

static bool shortLz(Unpack& u, BitInput& in, uint64_t room)
{
    u.numHuf = 0;
    // Two index 9 repeats with no other short match between them lead here. A 1 bit repeats once
    // more and leaves lCount at 2, so the next short match asks again.
    if (u.lCount == 2) {
        if (in.bits(1)) return copyMatch(u, u.lastLength, u.lastDist, room);
        u.lCount = 0;
    }
    const ShortCode* table = u.avrLn1 < 37 ? shortTable1 : shortTable2;
    int longerIndex = u.avrLn1 < 37 ? 1 : 3;
    uint32_t top = in.peek16() >> 8;
    int idx = -1;
    for (int i = 0; i < 15; i++) {
        unsigned length = table[i].length + ((u.buf60 && i == longerIndex) ? 1 : 0);
        // Length 3 gives mask 0xE0, so top 0xB5 becomes 0xA0 and matches index 1 of table 1. With
        // buf60 set the length is 4 and the mask 0xF0, which gives 0xB0 and goes on to index 14.
        // The longer index must therefore stay ahead of 14 in the tables.
        unsigned mask = (0xFF00u >> length) & 0xFF;
        if ((top & mask) == table[i].code) {
            idx = i;
            in.skip(length);
            break;
        }
    }
    if (idx < 0) return false;
    if (idx <= 8) {
        u.lCount = 0;
        u.avrLn1 += uint32_t(idx);
        u.avrLn1 -= u.avrLn1 >> 4;
        int h = fixed.hf[2].decode(in);
        if (h < 0) return false;
        int p = h & 0xFF;
        uint32_t d = u.chSetA[p];
        // A used distance climbs one place per use, instead of jumping to the front of a count
        // class.
        if (p > 0) {
            uint16_t x = u.chSetA[p];
            u.chSetA[p] = u.chSetA[p - 1];
            u.chSetA[p - 1] = x;
        }
        uint32_t length = uint32_t(idx) + 2, dist = d + 1;
        pushMatch(u, length, dist);
        return copyMatch(u, length, dist, room);
    }
    if (idx == 9) {
        u.lCount++;
        return copyMatch(u, u.lastLength, u.lastDist, room);
    }
    if (idx == 14) {
        u.lCount = 0;
        int l = fixed.l2.decode(in);
        if (l < 0) return false;
        uint32_t length = uint32_t(l) + 5;
        uint32_t dist = 0x8000 | in.bits(15);
        u.lastLength = length;
        u.lastDist = dist;
        return copyMatch(u, length, dist, room);
    }
    u.lCount = 0;
    // Index 10 takes the slot just before oldDistPtr, index 13 the slot at oldDistPtr itself. The
    // unsigned subtraction may wrap; the mask still gives the right slot.
    uint32_t dist = u.oldDist[(u.oldDistPtr - uint32_t(idx - 9)) & 3];
    int l = fixed.l1.decode(in);
    if (l < 0) return false;
    uint32_t length = uint32_t(l) + 2;
    // The last l1 symbol with index 10 is a switch and not a match: it toggles the longer pattern
    // and writes nothing. The test must come before the length corrections below.
    if (length == 0x101 && idx == 10) {
        u.buf60 ^= 1;
        return true;
    }
    if (dist > 256) length++;
    if (dist >= u.maxDist3) length++;
    pushMatch(u, length, dist);
    return copyMatch(u, length, dist, room);
}

static bool longLz(Unpack& u, BitInput& in, uint64_t room)
{
    u.numHuf = 0;
    u.nlzb += 16;
    if (u.nlzb > 0xFF) {
        u.nlzb = 0x90;
        u.nhfb >>= 1;
    }
    uint32_t oldAvr2 = u.avrLn2;
    uint32_t length;
    if (u.avrLn2 >= 122 || u.avrLn2 >= 64) {
        int l = (u.avrLn2 >= 122 ? fixed.l2 : fixed.l1).decode(in);
        if (l < 0) return false;
        length = uint32_t(l);
    } else {
        uint32_t bf = in.peek16();
        // Eight or more leading zeros mean the 16 bits hold the length itself. Otherwise the
        // length is the number of zeros before the first 1: 0001 gives 3 and takes 4 bits.
        if (bf < 0x100) {
            length = bf;
            in.skip(16);
        } else {
            length = 0;
            while (!(bf & 0x8000)) {
                length++;
                bf <<= 1;
            }
            in.skip(length + 1);
        }
    }
    u.avrLn2 += length;
    u.avrLn2 -= u.avrLn2 >> 5;
    int code = u.avrPlcB > 0x28FF ? 2 : u.avrPlcB > 0x06FF ? 1 : 0;
    int p = fixed.hf[code].decode(in);
    if (p < 0) return false;
    u.avrPlcB += uint32_t(p);
    u.avrPlcB -= u.avrPlcB >> 8;
    uint32_t high = use(u.chSetB, u.ntB, p & 0xFF, false) >> 8;
    uint32_t dist = (high << 7) | in.bits(7);
    uint32_t oldAvr3 = u.avrLn3;
    // Works on the raw length, before the corrections. Lengths 1 and 4 leave avrLn3 alone.
    if (length != 1 && length != 4) {
        if (length == 0 && dist <= u.maxDist3) {
            u.avrLn3++;
            u.avrLn3 -= u.avrLn3 >> 8;
        } else if (u.avrLn3 > 0) {
            u.avrLn3--;
        }
    }
    length += 3;
    if (dist >= u.maxDist3) length++;
    // Near matches thus start at length 11; shortLz codes lengths 2 to 10 for distances up to 256.
    if (dist <= 256) length += 8;
    // Set after its last use here, so it applies from the next match on, and judged by avrLn2 and
    // avrLn3 as they were before this match.
    u.maxDist3 = (oldAvr3 > 0xB0 || (u.avrPlc >= 0x2A00 && oldAvr2 < 0x40)) ? 0x7F00 : 0x2001;
    pushMatch(u, length, dist);
    return copyMatch(u, length, dist, room);
}

bool unpack15(Unpack& u, BitInput& in, uint64_t unpSize, bool solid, std::vector<unsigned char>& out)
{
    if (!solid || !u.window) u.reset();
    if (!u.init15) {
        init15(u);
    }
    // Flag and stream state start afresh in each member, even a solid one; the adaptive lists and
    // averages carry over.
    u.flagsCnt = 0;
    u.flagBuf = 0;
    u.stMode = 0;
    u.lCount = 0;
    const uint64_t start = u.written, end = start + unpSize;
    uint64_t flushed = start;
    if (unpSize > 0) {
        getFlags(u, in);
        u.flagsCnt = 8;
    }
    while (u.written < end) {
        if (in.overrun()) return false;
        if (u.written - flushed >= FlushSize) {
            flushWindow(u, flushed, out);
            flushed = u.written;
        }
        uint64_t room = end - u.written;
        bool ok;
        if (u.stMode) {
            ok = literal(u, in, room);
        } else if (flagBit(u, in)) {
            ok = u.nlzb > u.nhfb ? longLz(u, in, room) : literal(u, in, room);
        } else if (flagBit(u, in)) {
            ok = u.nlzb > u.nhfb ? literal(u, in, room) : longLz(u, in, room);
        } else {
            ok = shortLz(u, in, room);
        }
        if (!ok) return false;
    }
    // The last symbol may have read past the input after the check at the top of the loop.
    if (in.overrun()) return false;
    flushWindow(u, flushed, out);
    return true;
}

} // namespace rarimpl
