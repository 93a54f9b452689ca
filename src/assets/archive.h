// Members of the data archive as files: the loaders read ordinary files, so each member they
// need is written to a file of its own name, read, and deleted by its caller.
//
// Members land in a private directory made for this run (mode 0700), never in the working
// directory, so a user's file of the same name is never overwritten or deleted. Member names
// must be plain file names; anything with a path part is refused. Main thread, start-up only.
#pragma once

#include <string>

extern std::string archivePassword;        // setting; default "mapletrunk42"; never printed
extern const char* const archiveFileName;  // "demo.dat", in the working directory

// 1 and a malloc'ed block (release with free) on success; 0, no block and size 0 on failure.
int readArchiveMember(unsigned char** block, unsigned int* size, const char* memberName,
                      const char* archiveName, const char* password);
// Writes the member to memberPath(memberName); shows "rar error!\n" when it cannot be read.
void extractMember(const char* memberName);
void writeMemberFile(const char* fileName, const unsigned char* block, unsigned int size);
// Where extractMember puts the file of a member.
std::string memberPath(const char* memberName);
// Removes the private directory and whatever is left in it (at exit).
void removeMemberDirectory();
