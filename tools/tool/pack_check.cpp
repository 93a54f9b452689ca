// pack's check of a show: an archive named like the show's (demo.dat), or one of any name that
// holds the timing script, must hold the whole show; one of another name that holds only scene
// files is a part of a show, whose members are checked as the show would read them, none counting
// as missing. Either is refused on errors.
#include "commands.h"

#include "check/show_check.h"
#include "director/running_order.h"
#include "state/show_files.h"

#include <cstdio>
#include <cstring>

bool packCheckRefused(const char* archivePath, const std::map<std::string, std::string>& members, const char* password)
{
    const char* slash = std::strrchr(archivePath, '/');
    const bool whole = !std::strcmp(slash ? slash + 1 : archivePath, archiveFileName) || members.count(timingScriptFileName);
    bool part = false;
    for (const auto& [name, path] : members) part = part || findSceneFile(name.c_str());
    if (!whole && !part) return false;
    ShowFiles files;
    files.partial = !whole;
    files.given = members;
    files.password = password ? password : "";
    files.description = "the files given to pack";
    Findings findings;
    if (!whole)
        std::fprintf(stderr,
                     "rovoza-tool: %s holds no %s, so it is checked as a part of a show; the show reads %s, which "
                     "must hold the whole show (pack into a file named %s to check it whole)\n",
                     archivePath, timingScriptFileName, archiveFileName, archiveFileName);
    checkShow(files, findings);
    // Findings name the files as they were given.
    for (Finding& f : findings)
        if (const auto it = members.find(f.file); it != members.end()) f.file = it->second;
    for (const Finding& f : findings) std::fprintf(stderr, "%s\n", formatFinding(f).c_str());
    if (!countFindings(findings, FindingLevel::error)) return false;
    std::fprintf(stderr,
                 "rovoza-tool: not packing %s: %s; mend them (rovoza-tool check DIR lists them) or pack anyway with "
                 "--no-check\n",
                 archivePath, findingSummary(findings).c_str());
    return true;
}
