// pack's check of a show: an archive named like the show's, or one holding its timing script or
// one of its scene files, is checked as the show would read it, and refused on errors.
#include "commands.h"

#include "check/show_check.h"
#include "director/running_order.h"
#include "state/show_files.h"

#include <cstdio>
#include <cstring>

bool packCheckRefused(const char* archivePath, const std::map<std::string, std::string>& members, const char* password)
{
    const char* slash = std::strrchr(archivePath, '/');
    bool show = !std::strcmp(slash ? slash + 1 : archivePath, archiveFileName);
    for (const auto& [name, path] : members) show = show || name == timingScriptFileName || findSceneFile(name.c_str());
    if (!show) return false;
    ShowFiles files;
    files.given = members;
    files.password = password ? password : "";
    files.description = "the files given to pack";
    Findings findings;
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
