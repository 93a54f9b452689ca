// CRC-32 helpers and the two member ciphers of RAR 1.5 (16-bit keystream) and RAR 2.0
// (16-byte blocks, 32 rounds, key words updated from each ciphertext block).
#include "rar/rar_internal.h"

#include <zlib.h>

namespace rarimpl {

const uint32_t* crcTable()
{
    // zlib's table has exactly the entries of the reflected polynomial 0xEDB88320.
    static const uint32_t* table = reinterpret_cast<const uint32_t*>(get_crc_table());
    return table;
}

// Passing an earlier result as crc continues it, and a size of 0 returns crc unchanged. 3 GiB and
// 5 bytes take three pieces of 2^30 bytes and one of 5.
uint32_t crc32Of(const unsigned char* data, size_t size, uint32_t crc)
{
    // zlib takes 32-bit lengths; feed large buffers in pieces.
    while (size > 0) {
        uInt n = size > (1u << 30) ? (1u << 30) : uInt(size);
        crc = uint32_t(crc32(crc, data, n));
        data += n;
        size -= n;
    }
    return crc;
}

// ---- RAR 1.5 ----

static uint16_t ror16(uint16_t v, int n) { return uint16_t((v >> n) | (v << (16 - n))); }

// k[0] and k[1] are the halves of the CRC and depend on the order of the password's bytes; k[2]
// and k[3] gather table entries by XOR and addition and do not. For the single byte 1, t[1] is
// 0x77073096, so k[2] is 0x3097 and k[3] is 0x7708.
void Cipher15::setKey(const unsigned char* password, size_t length)
{
    const uint32_t* t = crcTable();
    uint32_t c = ~crc32Of(password, length); // the register without the final inversion
    k[0] = uint16_t(c);
    k[1] = uint16_t(c >> 16);
    k[2] = k[3] = 0;
    for (size_t i = 0; i < length; i++) {
        unsigned char b = password[i];
        k[2] = uint16_t(k[2] ^ b ^ uint16_t(t[b]));
        k[3] = uint16_t(k[3] + b + (t[b] >> 16));
    }
}

// XORs in a keystream that does not depend on the data, so the same call encrypts and decrypts.
// The state is stored back: consecutive calls continue one stream, and starting over needs setKey.
void Cipher15::crypt(unsigned char* data, size_t size)
{
    const uint32_t* t = crcTable();
    uint16_t k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3];
    for (size_t i = 0; i < size; i++) {
        k0 = uint16_t(k0 + 0x1234);
        uint32_t v = t[(k0 >> 1) & 0xFF];
        k1 ^= uint16_t(v);
        k2 = uint16_t(k2 - (v >> 16));
        k0 ^= k2;
        k3 = uint16_t(ror16(k3, 1) ^ k1);
        k3 = ror16(k3, 1);
        k0 ^= k3;
        data[i] ^= uint8_t(k0 >> 8);
    }
    k[0] = k0, k[1] = k1, k[2] = k2, k[3] = k3;
}

// ---- RAR 2.0 ----

static const unsigned char initialSub[256] = {
    0xd7, 0x13, 0x95, 0x23, 0x49, 0xc5, 0xc0, 0xcd, 0xf9, 0x1c, 0x10, 0x77, 0x30, 0xdd, 0x02, 0x2a,
    0xe8, 0x01, 0xb1, 0xe9, 0x0e, 0x58, 0xdb, 0x19, 0xdf, 0xc3, 0xf4, 0x5a, 0x57, 0xef, 0x99, 0x89,
    0xff, 0xc7, 0x93, 0x46, 0x5c, 0x42, 0xf6, 0x0d, 0xd8, 0x28, 0x3e, 0x1d, 0xd9, 0xe6, 0x56, 0x06,
    0x47, 0x18, 0xab, 0xc4, 0x65, 0x71, 0xda, 0x7b, 0x5d, 0x5b, 0xa3, 0xb2, 0xca, 0x43, 0x2c, 0xeb,
    0x6b, 0xfa, 0x4b, 0xea, 0x31, 0xa7, 0x7d, 0xd3, 0x53, 0x72, 0x9d, 0x90, 0x20, 0xc1, 0x8f, 0x24,
    0x9e, 0x7c, 0xf7, 0xbb, 0x59, 0xd6, 0x8d, 0x2f, 0x79, 0xe4, 0x3d, 0x82, 0xd5, 0xc2, 0xae, 0xfb,
    0x61, 0x6e, 0x36, 0xe5, 0x73, 0x39, 0x98, 0x5e, 0x69, 0xf3, 0xd4, 0x37, 0xd1, 0xf5, 0x3f, 0x0b,
    0xa4, 0xc8, 0x1f, 0x9c, 0x51, 0xb0, 0xe3, 0x15, 0x4c, 0x63, 0x8b, 0xbc, 0x7f, 0x11, 0xf8, 0x33,
    0xcf, 0x78, 0xbd, 0xd2, 0x08, 0xe2, 0x29, 0x48, 0xb7, 0xcb, 0x87, 0xa5, 0xa6, 0x3c, 0x62, 0x07,
    0x7a, 0x26, 0x9b, 0xaa, 0x45, 0xac, 0xfc, 0xee, 0x27, 0x86, 0x3b, 0x80, 0xec, 0x1b, 0xf0, 0x50,
    0x83, 0x03, 0x55, 0xce, 0x91, 0x4f, 0x9a, 0x8e, 0x9f, 0xdc, 0xc9, 0x85, 0x4a, 0x40, 0x14, 0x81,
    0xe0, 0xb9, 0x8a, 0x67, 0xad, 0xb6, 0x2b, 0x22, 0xfe, 0x52, 0xc6, 0x97, 0xe7, 0xb4, 0x3a, 0x0a,
    0x76, 0x1a, 0x66, 0x0c, 0x32, 0x84, 0x16, 0xbf, 0x88, 0x6f, 0xa2, 0xb3, 0x2d, 0x04, 0x94, 0x6c,
    0xa1, 0x38, 0x4e, 0x7e, 0xf2, 0xde, 0x0f, 0xaf, 0x92, 0x17, 0x21, 0xf1, 0xb5, 0xbe, 0x4d, 0xe1,
    0x00, 0x2e, 0xa9, 0xba, 0x44, 0x5f, 0xed, 0x41, 0x35, 0xd0, 0xfd, 0xa8, 0x09, 0x12, 0x64, 0x34,
    0x74, 0xb8, 0xa0, 0x60, 0x6d, 0x25, 0x1e, 0x6a, 0x8c, 0x68, 0x96, 0x05, 0xcc, 0x75, 0x70, 0x54,
};

static uint32_t rotl32(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// Low byte first whatever the host's byte order: 01 02 03 04 loads as 0x04030201.
static uint32_t load32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

static void store32(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

static uint32_t substitute(const unsigned char* s, uint32_t v)
{
    return uint32_t(s[v & 0xFF]) | (uint32_t(s[(v >> 8) & 0xFF]) << 8) |
           (uint32_t(s[(v >> 16) & 0xFF]) << 16) | (uint32_t(s[v >> 24]) << 24);
}

void Cipher20::setKey(const unsigned char* password, size_t length)
{
    const uint32_t* t = crcTable();
    w[0] = 0xD3A3B879u, w[1] = 0x3F6D12F7u, w[2] = 0x7515A235u, w[3] = 0xA4E7F123u;
    std::memcpy(sub, initialSub, sizeof sub);
    // The password with one zero byte after its end (read by odd lengths), zero-padded to 16.
    std::vector<unsigned char> p(((length + 1 + 15) / 16) * 16, 0);
    if (length) std::memcpy(p.data(), password, length);
    for (int j = 0; j < 256; j++) {
        for (size_t i = 0; i < length; i += 2) {
            unsigned a = t[(p[i] - j) & 0xFF] & 0xFF;
            unsigned b = t[(p[i + 1] + j) & 0xFF] & 0xFF;
            // Walks a up to b, wrapping at 256, and only swaps, so sub stays a reordering of
            // initialSub. With i = 0, a = 254 and b = 1 it swaps 254 with 255, 255 with 1 and 0
            // with 3; equal a and b swap nothing.
            for (unsigned k = 1; a != b; a = (a + 1) & 0xFF, k++) {
                unsigned c = (a + unsigned(i) + k) & 0xFF;
                unsigned char x = sub[a];
                sub[a] = sub[c];
                sub[c] = x;
            }
        }
    }
    size_t padded = ((length + 15) / 16) * 16;
    // The encrypted password is thrown away: what counts is that encryptBlock changes w. An empty
    // password runs no block, and one of 16 bytes runs one, although p holds 32.
    for (size_t i = 0; i < padded; i += 16) encryptBlock(p.data() + i);
}

// The 32 rounds of the 2.0 block cipher on one 16-byte block, in place: forward to encrypt,
// backward to decrypt. The key update that follows each block is the caller's (it hashes the
// ciphertext, which is the output when encrypting and the input when decrypting).
static void cipher20Rounds(const uint32_t* w, const unsigned char* sub, unsigned char* block, bool forward)
{
    uint32_t a = load32(block) ^ w[0], b = load32(block + 4) ^ w[1];
    uint32_t c = load32(block + 8) ^ w[2], d = load32(block + 12) ^ w[3];
    for (int i = 0; i < 32; i++) {
        // The key words run 0, 1, 2, 3 and repeat when encrypting, and 3, 2, 1, 0 when decrypting.
        uint32_t k = w[(forward ? i : 31 - i) & 3];
        // c and d pass through the round unchanged and, with k, are all that masks a and b, so
        // decrypting can rebuild the same masks.
        uint32_t ta = a ^ substitute(sub, (c + rotl32(d, 11)) ^ k);
        uint32_t tb = b ^ substitute(sub, (d ^ rotl32(c, 17)) + k);
        a = c, b = d, c = ta, d = tb;
    }
    // The halves are written swapped, which undoes the last round's exchange and lets the same
    // loop run backward.
    store32(block, c ^ w[0]);
    store32(block + 4, d ^ w[1]);
    store32(block + 8, a ^ w[2]);
    store32(block + 12, b ^ w[3]);
}

void Cipher20::encryptBlock(unsigned char* block)
{
    cipher20Rounds(w, sub, block, true);
    const uint32_t* t = crcTable();
    for (int q = 0; q < 16; q++) w[q & 3] ^= t[block[q]];
}

void Cipher20::decryptBlock(unsigned char* block)
{
    // The rounds overwrite the ciphertext in place, but the key update needs it, so that w changes
    // just as it did in encryptBlock.
    unsigned char saved[16];
    std::memcpy(saved, block, 16);
    cipher20Rounds(w, sub, block, false);
    const uint32_t* t = crcTable();
    for (int q = 0; q < 16; q++) w[q & 3] ^= t[saved[q]];
}

// Bytes past the last whole block stay as they are: 40 bytes give two blocks and 8 untouched. Each
// block's key words depend on the ciphertext before it, so blocks must come in order from setKey
// on.
void Cipher20::decrypt(unsigned char* data, size_t size)
{
    for (size_t i = 0; i + 16 <= size; i += 16) decryptBlock(data + i);
}

// Encrypting moves w on as well, so decrypting the result with the same object needs setKey again
// first.
void Cipher20::encrypt(unsigned char* data, size_t size)
{
    for (size_t i = 0; i + 16 <= size; i += 16) encryptBlock(data + i);
}

} // namespace rarimpl
