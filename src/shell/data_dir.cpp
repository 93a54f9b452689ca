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

bool findDataDir(const std::vector<std::string>& candidates, std::string* dir, std::string* why)
{
    for (const std::string& candidate : candidates)
        if (holdsShowData(candidate)) {
            *dir = candidate;
            return true;
        }
    *dir = candidates.empty() ? "." : candidates.back();
    *why = std::string(archiveFileName) + " and " + soundtrackFileName + " not found in ";
    for (size_t i = 0; i < candidates.size(); ++i)
        *why += (i == 0 ? "" : i + 1 == candidates.size() ? " nor in " : ", ") + placeName(candidates[i]);
    return false;
}

std::string runningProgramDir()
{
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}
