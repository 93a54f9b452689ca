// Placeholder until the archive reader lands: every member is missing.
#include "assets/archive.h"

#include "platform/message.h"

std::string archivePassword = "mapletrunk42";
const char* const archiveFileName = "demo.dat";

// Every request takes the failure path: the block is null and the size 0, so a caller that passes
// the block to free regardless does no harm.
int readArchiveMember(unsigned char** block, unsigned int* size, const char*, const char*, const char*)
{
    *block = nullptr;
    *size = 0;
    return 0;
}
void extractMember(const char*) { showMessage("rar error!\n"); }
void writeMemberFile(const char*, const unsigned char*, unsigned int) {}
// memberName must not be null, since the concatenation reads it as a C string.
std::string memberPath(const char* memberName) { return std::string("/nonexistent/") + memberName; }
void removeMemberDirectory() {}
