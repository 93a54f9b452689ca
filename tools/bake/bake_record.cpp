// The record of what a bake wrote, read back: see parseBakeRecord in bake_output.h.
#include "bake_output.h"

namespace {

// A plain file name, as the members are: not empty, no '/', not "." or "..".
bool plainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

void parseBakeRecord(const std::string& text, std::map<std::string, std::string>& recorded)
{
    const std::string membersPrefix = std::string(bakeMembersFolder) + "/";
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.size() < 67 || line.compare(64, 2, "  ") != 0) continue;
        const std::string hex = line.substr(0, 64);
        if (hex.find_first_not_of("0123456789abcdef") != std::string::npos) continue;
        const std::string path = line.substr(66);
        const bool member = path.compare(0, membersPrefix.size(), membersPrefix) == 0;
        if (plainName(member ? path.substr(membersPrefix.size()) : path)) recorded[path] = hex;
    }
}
