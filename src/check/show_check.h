// One check of a whole show: its timing script, every scene file of the running order, every
// picture the show loads (the fixed ones, the scenes' textures and the script's), and the
// soundtrack beside it, wherever the files come from: a folder (its files first, then a demo.dat
// in it, as the rehearsal reads them), an archive (with its password), or the files `pack` is
// given. `rovoza-tool check`, `pack` and the rehearsal all run this.
#pragma once

#include "check/finding.h"
#include "check/timing_check.h"

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct RarArchive;

struct ShowFiles {
    std::string folder;     // read first when not empty; "" for none
    std::string archive;    // asked for members the folder lacks; "" for none
    std::string password;   // of the archive's members
    std::map<std::string, std::string> given; // member name -> path: these files and nothing else
    // Only the members there are checked, and none counts as missing: a part of a show packed
    // into an archive other than the show's own.
    bool partial = false;
    std::string soundtrack; // the soundtrack's path; "" when it is not looked at
    // Names in findings: `prefix` + member name ("myshow/timing.txt", "demo.dat:timing.txt").
    std::string prefix;
    std::string description; // where members are looked for, for messages ("the folder myshow or its demo.dat")

    std::shared_ptr<RarArchive> opened; // the archive once read
    std::string archiveProblem;         // why it cannot be read, when it cannot
    // The archive's members that would not unpack (a wrong password or a damaged archive), and why
    // the first would not.
    std::set<std::string> unreadableMembers;
    std::string unpackProblem;
};

// A folder as the rehearsal plays it: its files, then its demo.dat; the soundtrack in it.
ShowFiles showFolder(const std::string& folder, const std::string& password);
// An archive as the show plays it, with the soundtrack beside it.
ShowFiles showArchive(const std::string& path, const std::string& password);

enum class MemberStatus { ok, missing, unreadable };

// One member's bytes (at most memberSizeLimit); `why` says what is wrong otherwise.
MemberStatus readShowMember(ShowFiles& files, const std::string& name, std::vector<unsigned char>& bytes,
                            std::string& why);

// The length of an MP3 soundtrack in seconds; 0 when it does not decode.
double soundtrackSeconds(const unsigned char* data, size_t size);

// Checks the whole show. When the timing script could be read and `facts` is given, what the
// script walk found is left there (the script is read once for both).
void checkShow(ShowFiles& files, Findings& out, TimingFacts* facts = nullptr);

// Checks only the timing script (text in memory), its pictures read from `files` and its times
// against the soundtrack there: what the rehearsal does when the script changes.
void checkShowScript(ShowFiles& files, const std::string& text, Findings& out);
// One scene file of the running order (bytes in memory), its textures looked for in `files`.
void checkShowScene(ShowFiles& files, const char* sceneFileName, const std::vector<unsigned char>& bytes,
                    Findings& out);
// One picture (bytes in memory) as the show uses it: by the script (tiles) or as a texture.
void checkShowPicture(ShowFiles& files, const std::string& name, const std::vector<unsigned char>& bytes,
                      Findings& out);
