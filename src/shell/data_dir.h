// Where the show's data (demo.dat and the soundtrack) is found when the show starts.
//
// In this order: --data DIR, else the ROVOZA_DATA environment variable, else the installed data
// directory found relative to the running program (its folder joined with dataDirFromProgram,
// so a moved or unpacked tree still finds its own data), else the working directory. A place
// named by --data or ROVOZA_DATA is used as given, with nothing after it; of the other two the
// first holding both files is taken.
#pragma once

#include <string>
#include <vector>

// The installed data directory relative to the folder of the installed program, set by the
// build from the install layout ("../share/games/rovoza").
extern const char* const dataDirFromProgram;

// The places to look in, in order, for a --data value (empty when not given), the value of
// ROVOZA_DATA (null or empty when not set) and the running program's folder (empty when unknown).
std::vector<std::string> dataDirCandidates(const std::string& dataOption, const char* dataEnvironment,
                                           const std::string& programDir);
// True when dir holds the archive and the soundtrack as regular files.
bool holdsShowData(const std::string& dir);
// The first candidate that holds the show's data. When none does: false, *dir is the last
// candidate (where the show then starts and reports what is missing) and *why names every place
// looked in with the files it lacks.
bool findDataDir(const std::vector<std::string>& candidates, std::string* dir, std::string* why);
// The folder of the running program (from /proc/self/exe); empty when it cannot be read.
std::string runningProgramDir();
