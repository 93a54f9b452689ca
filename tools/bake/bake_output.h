// Where rovoza-bake puts what it made: OUTDIR/demo.dat, the soundtrack, OUTDIR/members/ and the
// record of what it wrote, OUTDIR/baked.sha256 (sha256sum's format, so `sha256sum -c` checks a
// bake by hand).
//
// The bake deletes or replaces nothing it cannot prove it wrote. A file in members/ is removed
// (no longer baked) or replaced (baked anew) only when its SHA-256 is the one the record gives
// for it; a file that differs (the user changed it), that the record does not name (the user's
// own), or that is not a regular file stays as it is, and is reported when it stands in a baked
// member's place. demo.dat and the soundtrack are replaced, never through a link, and only
// when the record shows them as the last bake wrote them: anything else there is refused before
// the bake. The record is written again after each of them, so a bake killed in between finds
// them its own. Every file is written relative to the folder's descriptor, beside its
// target and then renamed; a symbolic link in place of members/ (or of any file the bake writes)
// is refused, so nothing outside OUTDIR is touched. OUTDIR itself may be a link to a folder.
//
// Who calls it: bake_main.cpp, opening before the slow baking so that an unusable OUTDIR fails
// at once. Threads: one.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bake.h"

inline constexpr const char* bakeRecordFileName = "baked.sha256";
inline constexpr const char* bakeMembersFolder = "members";

struct BakeOutput {
    std::string dir;                                    // OUTDIR as given, for messages
    int dirFd = -1;                                     // OUTDIR
    int membersFd = -1;                                 // OUTDIR/members
    std::map<std::string, std::string> recorded;        // path below OUTDIR -> SHA-256 (hex), last bake
    std::vector<std::pair<std::string, std::string>> written; // path -> SHA-256, this bake
    int kept = 0;                                       // files left in a baked member's place
};

// Makes OUTDIR and OUTDIR/members when missing, opens them (members/ never through a link) and
// reads the last bake's record. False, with the reason on standard error, when any of it fails.
bool openBakeOutput(const std::string& dir, BakeOutput& out);

// Makes OUTDIR/members hold the bake's members: each written unless an equal file is there,
// files of the last bake that are no longer members removed, both only as described above.
// False when a file cannot be written (reported); a file kept is reported and counted, not a
// failure.
bool writeBakeMembers(BakeOutput& out, const std::vector<Member>& members);

// Writes OUTDIR/NAME (demo.dat, the soundtrack), replacing a regular file of that name.
bool writeBakeFile(BakeOutput& out, const std::string& name, const std::vector<unsigned char>& bytes);

// Writes the record of this bake: every file written or found equal. Closes the folders.
bool finishBakeOutput(BakeOutput& out);
void closeBakeOutput(BakeOutput& out);

// The record's lines: "HEX  PATH", HEX 64 lowercase hex digits, PATH a plain file name or
// "members/" and one. Other lines are not the bake's and prove nothing: they are skipped. A path
// named twice takes its last line. (bake_record.cpp: no file access, so it can be fuzzed alone.)
void parseBakeRecord(const std::string& text, std::map<std::string, std::string>& recorded);

// SHA-256 of bytes, as 64 lowercase hex digits.
std::string sha256Hex(const unsigned char* data, size_t size);
