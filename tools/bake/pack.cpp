// Packing the members into the show's archive: stored members, encrypted with the version-2.0
// cipher under the show's password, every member with the same fixed file time so that the
// archive's bytes depend on nothing but the members.
#include "bake.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "rar/rar.h"
#include "tool/file_io.h"

bool packArchive(const std::string& path, const std::vector<Member>& members)
{
    const uint32_t fixedTime = rarDosTime(2026, 1, 1, 12, 0, 0);
    std::vector<RarWriteMember> list;
    for (const Member& m : members) {
        RarWriteMember w;
        w.name = m.name;
        w.data = m.bytes.data();
        w.size = m.bytes.size();
        w.dosTime = fixedTime;
        list.push_back(w);
    }
    std::vector<unsigned char> archive;
    if (!rarWriteArchive(archive, list, defaultArchivePassword)) {
        std::fprintf(stderr, "rovoza-bake: the archive writer refused the members\n");
        return false;
    }
    std::string why;
    if (writeOutput(path.c_str(), archive.data(), archive.size(), why)) return true;
    std::fprintf(stderr, "rovoza-bake: cannot write %s: %s\n", path.c_str(), why.c_str());
    return false;
}
