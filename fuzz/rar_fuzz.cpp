// Fuzz target of the archive reader. Input starting with "Rar!" is a whole archive: parsed, then
// every member extracted with the password "password". Any other input drives a decoder
// directly, past the header CRCs that would stop most mutations early:
//   byte 0: bit 0 selects unpack 15 / 20, bit 1 a second, solid member after the first;
//   bytes 1-3: unpacked size (at most 1 MiB); the rest: the packed stream.
#include "rar/rar.h"
#include "rar/rar_internal.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rarMemberSizeLimit = 4u << 20;
    if (size >= 4 && !std::memcmp(data, "Rar!", 4)) {
        RarArchive archive;
        if (rarOpenMemory(archive, data, size) != RarStatus::Ok) return 0;
        std::vector<unsigned char> out;
        for (size_t i = 0; i < archive.members.size() && i < 64; i++) rarExtract(archive, i, "password", out);
        return 0;
    }
    if (size < 4) return 0;
    bool v15 = data[0] & 1, twice = data[0] & 2;
    uint64_t unpSize = data[1] | (data[2] << 8) | (uint32_t(data[3] & 0x0F) << 16);
    std::vector<unsigned char> packed(data + 4, data + size);
    size_t n = packed.size();
    packed.resize(n + 8, 0);
    auto u = std::make_unique<rarimpl::Unpack>();
    std::vector<unsigned char> out;
    for (int member = 0; member < (twice ? 2 : 1); member++) {
        rarimpl::BitInput in{packed.data(), n, 0};
        bool ok = v15 ? rarimpl::unpack15(*u, in, unpSize, member > 0, out)
                      : rarimpl::unpack20(*u, in, unpSize, member > 0, true, out);
        if (!ok) break;
        if (out.size() != unpSize * (member + 1)) __builtin_trap();
    }
    return 0;
}
