// Packing the members into the show's archive: stored members, encrypted with the version-2.0
// cipher under the show's password, every member with the same fixed file time so that the
// archive's bytes depend on nothing but the members.
#include "bake.h"

#include <cstdio>

#include "rar/rar.h"

bool packArchive(const std::vector<Member>& members, std::vector<unsigned char>& archive)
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
    if (rarWriteArchive(archive, list, defaultArchivePassword)) return true;
    std::fprintf(stderr, "rovoza-bake: the archive writer refused the members\n");
    return false;
}
