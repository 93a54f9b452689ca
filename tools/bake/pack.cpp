// Packing the members into the show's archive.
#include "bake.h"

#include <cstdio>

bool packArchive(const std::string& path, const std::vector<Member>& members)
{
    (void)members;
    std::fprintf(stderr, "rovoza-bake: cannot write %s: no archive writer is built in yet\n", path.c_str());
    return false;
}
