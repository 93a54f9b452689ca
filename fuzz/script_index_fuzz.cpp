// Fuzz target for the rehearsal panel's index of a timing script (its object names and the lines
// of its displays), read from whatever timing.txt the folder holds.
#include "shell/rehearsal/rehearsal_script_index.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ScriptIndex index = indexScript(std::string(reinterpret_cast<const char*>(data), size));
    if (index.objectPictures.empty()) __builtin_trap(); // the default object is always there
    for (const ScriptIndex::Display& d : index.displays)
        if (d.line <= 0 || (std::isfinite(d.start) && displayLine(index, d.object, d.start) <= 0)) __builtin_trap();
    return 0;
}
