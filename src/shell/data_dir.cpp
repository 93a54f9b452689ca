/*
 * Picks the directory the show reads its data from. dataDirCandidates turns the option, the
 * environment value and the program's folder into an ordered list; findDataDir takes the first
 * entry that passes holdsShowData or, when none does, builds a sentence from what each place
 * lacks. The files are only looked at with stat, so an answer holds for the moment of the call.
 */
#include "shell/data_dir.h"

#include "state/show_files.h"

#include <filesystem>
#include <sys/stat.h>

#ifndef ROVOZA_DATA_FROM_PROGRAM
#define ROVOZA_DATA_FROM_PROGRAM "../share/games/rovoza"
#endif
const char* const dataDirFromProgram = ROVOZA_DATA_FROM_PROGRAM;

std::vector<std::string> dataDirCandidates(const std::string& dataOption, const char* dataEnvironment,
                                           const std::string& programDir)
{
    if (!dataOption.empty()) return {dataOption};
    if (dataEnvironment && *dataEnvironment) return {dataEnvironment};
    std::vector<std::string> places;
    // An unknown folder is left out, since joining an empty path would give one relative to the
    // working directory. Otherwise the ".." is folded as text: /opt/x/bin becomes
    // /opt/x/share/games/rovoza.
    if (!programDir.empty())
        places.push_back((std::filesystem::path(programDir) / dataDirFromProgram).lexically_normal().string());
    places.push_back(".");
    return places;
}

static bool isRegularFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool holdsShowData(const std::string& dir)
{
    return isRegularFile(dir + "/" + archiveFileName) && isRegularFile(dir + "/" + soundtrackFileName);
}

// "the current directory (/home/me)" for ".", the folder itself otherwise.
static std::string placeName(const std::string& dir)
{
    if (dir != ".") return dir;
    std::error_code error;
    std::string cwd = std::filesystem::current_path(error).string();
    return error ? "the current directory" : "the current directory (" + cwd + ")";
}

// What dir lacks of the show's data: "demo.dat", the soundtrack's name, or both joined by "and".
static std::string missingShowData(const std::string& dir)
{
    // Relies on dir having failed holdsShowData: with both files present the soundtrack would
    // still be named.
    const bool archive = isRegularFile(dir + "/" + archiveFileName);
    const bool soundtrack = isRegularFile(dir + "/" + soundtrackFileName);
    if (!archive && !soundtrack) return std::string(archiveFileName) + " and " + soundtrackFileName;
    return archive ? soundtrackFileName : archiveFileName;
}

bool findDataDir(const std::vector<std::string>& candidates, std::string* dir, std::string* why)
{
    for (const std::string& candidate : candidates)
        if (holdsShowData(candidate)) {
            *dir = candidate;
            return true;
        }
    *dir = candidates.empty() ? "." : candidates.back();
    // Places lacking the same files share one clause: "X not found in A nor in B; Y not found in C".
    why->clear();
    // Only neighbours are grouped, as the run from first up to end. Three in a run read "A, B nor
    // in C".
    for (size_t first = 0; first < candidates.size();) {
        const std::string missing = missingShowData(candidates[first]);
        size_t end = first + 1;
        while (end < candidates.size() && missingShowData(candidates[end]) == missing) ++end;
        *why += (first == 0 ? "" : "; ") + missing + " not found in ";
        for (size_t i = first; i < end; ++i)
            *why += (i == first ? "" : i + 1 == end ? " nor in " : ", ") + placeName(candidates[i]);
        first = end;
    }
    return false;
}

std::string runningProgramDir()
{
    std::error_code error;
    // The link names the real executable, even when the program was started through a symbolic
    // link.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}
