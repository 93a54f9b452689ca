// The baker's record of what it wrote (OUTDIR/baked.sha256), which anyone may edit: every path it
// yields is a plain name or members/ and one, with 64 hex digits.
#include "bake/bake_output.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::map<std::string, std::string> recorded;
    parseBakeRecord(std::string(reinterpret_cast<const char*>(data), size), recorded);
    for (const auto& [path, hex] : recorded) {
        if (hex.size() != 64 || path.empty() || path[0] == '/') std::abort();
        const std::string name = path.compare(0, 8, "members/") == 0 ? path.substr(8) : path;
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") std::abort();
    }
    return 0;
}
