// Data archive access: turns one member of the show's password-protected archive demo.dat into
// a file that the loaders (scenes, textures, timing script) open like any other file.
//
// Members are written into a private directory of this run (mode 0700, made on first use, under
// $TMPDIR or /tmp), never into the working directory, so no file of the user's is overwritten or
// deleted. memberPath tells where a member went; the caller reads and deletes that file.
// removeMemberDirectory removes the directory with whatever is left in it; the asset stage calls
// it when it ends, and it is registered with atexit and run on SIGHUP and SIGQUIT (while their
// default action is in place) so an early end cleans up too.
//
// The archive is read (a regular file only, at most archiveSizeLimit bytes) and parsed once and
// kept while the file is unchanged; releaseArchiveCache lets it go. Members larger than
// memberSizeLimit are refused before they are decoded.
//
// Owns: the private directory and the kept archive. Writes the globals archivePassword (a
// setting, never printed). Failures: "rar error!\n" in the common message box, followed by a
// line naming the member and the reason, or a line on standard output when the file cannot be
// written. Main thread only, start-up only. Sizes in bytes.
#pragma once

#include "state/show_files.h" // archiveFileName, defaultArchivePassword, the size limits

#include <cstdint>
#include <string>
#include <vector>

extern std::string archivePassword;        // password of the archive's members; default defaultArchivePassword
// When not empty, a member that lies as a plain regular file in this directory (an unpacked
// archive, as rehearsals use) is copied from there instead of being decoded from demo.dat; the
// others still come from the archive.
extern std::string memberSourceDirectory;
// Leaves out the "o writing" line of each member written (the rehearsal and --batch runs, unless
// --verbose). Failures are printed all the same.
extern bool memberLogQuiet;

// Reads one member of a RAR archive. On success returns 1, *block is a malloc'ed copy of the
// member's bytes (release with free) and *size its length. On failure (no archive, not a regular
// file, archive or member over its limit, no member, wrong password, damaged data, unsupported
// version, out of memory) returns 0 with *block null and *size 0.
int readArchiveMember(unsigned char** block, unsigned int* size, const char* memberName,
                      const char* archiveName, const char* password);

// Extracts a member of demo.dat (or its plain file in memberSourceDirectory) to
// memberPath(memberName). On any failure, including a member
// name that is not a plain file name, shows one box "rar error!\n'NAME': REASON\n" and writes no
// file. In memberSourceDirectory, a file of that name that is no regular file (a folder, a FIFO,
// a device, a link loop) or is too large is the reason, and the archive is not asked; a missing
// one gives "no such file in the folder; " followed by the archive's reason.
void extractMember(const char* memberName);

// Writes a block to memberPath(fileName) and reports on standard output:
// "  o writing N bytes to 'NAME'...OK.\n\n", or "  o Error creating binary output file!\n\n".
void writeMemberFile(const char* fileName, const unsigned char* block, unsigned int size);

// Where extractMember puts (or put) the member of this name; empty if the private directory
// cannot be created or the name is not a plain file name.
std::string memberPath(const char* memberName);

// Removes the private directory and everything in it. Safe to call more than once; a later
// extraction makes a new one.
void removeMemberDirectory();

// Forgets the kept archive and its memory; the next extraction reads the file again.
void releaseArchiveCache();

// Reads a regular file of at most `limit` bytes whole, opened without blocking so that a FIFO is
// refused rather than waited on. False when it cannot be opened, is not a regular file or is
// larger than limit; *size (when given) receives the size of a regular file either way.
bool readRegularFile(const char* path, uint64_t limit, std::vector<unsigned char>& bytes, uint64_t* size = nullptr);

// True for a plain file name: not empty, not "." or "..", no '/', '\' or "..".
bool isPlainMemberName(const char* name);
